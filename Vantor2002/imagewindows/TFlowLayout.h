// A layout that places its items side by side in their preferred sizes and starts a new line where
// the next one would not fit, so that a row of read-outs stays readable in a narrow window: its height
// follows the width it is given (height for width).
#pragma once

#include <vector>

#include <QLayout>

namespace Vantor {

class TFlowLayout : public QLayout {
public:
  // `spacing`: pixels between two items of a line and between two lines.
  TFlowLayout(QWidget* parent, int spacing);
  ~TFlowLayout() override;
  TFlowLayout(const TFlowLayout&) = delete;
  TFlowLayout& operator=(const TFlowLayout&) = delete;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

private:
  // Places the items in `rect` (only measures when `apply` is false) and answers the height used.
  int Arrange(const QRect& rect, bool apply) const;

  std::vector<QLayoutItem*> items_;
  int spacing_;
};

} // namespace Vantor
