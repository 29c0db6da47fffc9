// The base of the program's modal dialogs and the pieces they share: captions from application
// messages, locale-free number texts and the unit conversions, all in one place so every dialog shows
// and reads numbers alike (the input-error box is the shell's: shell/DialogService.h).
//
// Results: OK ends a dialog with kModalOk; Cancel, Escape and the close box with kModalCancel.
#pragma once

#include "dialogs/TShownControls.h"
#include "shell/TypedNumbers.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace Vantor {

inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;

// Message ids every dialog uses.
inline constexpr uint32_t kMsgOk = 500;
inline constexpr uint32_t kMsgCancel = 501;
// The wizards' back and next buttons.
inline constexpr uint32_t kMsgBack = 502;
inline constexpr uint32_t kMsgNext = 503;
inline constexpr uint32_t kMsgUnitPixels = 600;
inline constexpr uint32_t kMsgUnitDegrees = 601;
inline constexpr uint32_t kMsgUnitMetres = 603;
inline constexpr uint32_t kMsgUnitMillimetres = 605;

class TVantorDialog : public QDialog {
  Q_OBJECT
public:
  explicit TVantorDialog(QWidget* owner);

  // Cancel, Escape and the close box all end the run with kModalCancel.
  void reject() override;

protected:
  // Sets the texts and values each time the dialog is shown; an exception is shown as this class's.
  virtual void FormShow() {}
  // FormShow, then FitToTexts and TabInLayoutOrder.
  void showEvent(QShowEvent* event) override;
  // Every line edit at least as wide as the value it shows, and the dialog sized again to its
  // contents: Qt sizes a window before its show event, when the texts FormShow sets are not there yet
  // (a wrapped note then got no height). A dialog the program or the user sized keeps its size, grown
  // where the contents need more. A class that fills its controls after the base's show event calls it
  // again.
  void FitToTexts();
  // The size at which every page of a wizard (every page of the stacked notebook it holds) shows whole
  // with the rest of the dialog: as wide as the widest page and the whole title, as high as the tallest
  // page at that width; where the screen is too low for that, wider, up to the screen's width, so that
  // wrapped texts take fewer lines. A wizard takes the largest of these sizes over the texts its pages
  // may show and keeps it from page to page, so that its buttons stay where they are.
  QSize EveryPageSize();
  // Placed again as Qt places a dialog (over its owner, within the screen), now at the size it took in
  // its show event: Qt placed it before, at a size its texts were not in yet, and a dialog grown
  // afterwards reached past the screen's lower edge on a small screen. A dialog the program or the user
  // placed stays where it is.
  void PlaceAtItsSize();

  // Tab goes from field to field in the order the layouts show them, into group boxes, pages and tabs:
  // Qt goes in the order the fields were made, and a field made before the others' boxes (a record's
  // code) was passed over or reached last.
  void TabInLayoutOrder();

  // Shows `value` in `edit` with `decimals` and remembers the text: a field whose text is still the one
  // shown keeps its value itself on OK, since the text only rounds it and an OK that changed another
  // field, or nothing, must change nothing else (a length of 0.00001 shows as "0.0000").
  void ShowNumber(QLineEdit& edit, double value, int decimals);
  // Shows `text` in `edit` and remembers it as ShowNumber does (an empty field for a value not given).
  void ShowText(QLineEdit& edit, const QString& text);
  // Remembers what `control` (a slider, a spin box, a list) shows once the dialog has set it to a
  // stored value, as ShowNumber does for a number field: the rule is the same (TShownControls).
  void Remember(const QWidget& control) { shown_.Remember(control); }
  // Whether `control` still shows what the dialog put there.
  bool Unedited(const QWidget& control) const { return shown_.Unedited(control); }
  // Whether OK keeps `value` for `control` without reading it: the control shows what the dialog put
  // there and the value lies in `range` (a record's value the field would refuse, a new measure's
  // length of 0, is read from the text and refused there).
  bool KeepsShown(const QWidget& control, double value, const TNumberRange& range) const {
    return shown_.KeepsShown(control, value, range);
  }

private:
  // The layout's geometry now, and the dialog's size from its contents (or grown to them), at least
  // `leastWidth` wide.
  void FitToContents(int leastWidth);
  // The width the title bar needs (TitleBarWidth, shell/TQtDialogService.h) where the screen has the room, for the dialog to take;
  // a title wider than the screen (a photo's long name in it) is shown whole inside the dialog too,
  // wrapped above its controls, as the title bar cuts it, and the answer is 0.
  int FitTitle();

  TShownControls shown_;

protected:

  // The OK button (the default one) and the Cancel button at the right of a new row: OK runs `okClick`
  // as the handler "<okName>Click" (an exception shown as this class's), Cancel rejects. Further
  // buttons go in at the row's left.
  QHBoxLayout* MakeOkCancelRow(const char* okName, const char* cancelName, std::function<void()> okClick);

  // `T` made as a child named `name` (its objectName, by which tests and styles find it).
  template <class T>
  T* Make(const char* name) {
    auto* widget = new T(this);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  }
};

// Each of `buttons` as wide as the widest of the message texts `captions` needs on it: a caption that
// changes from page to page (a wizard's Next that becomes Apply) moves no button.
void WidenForCaptions(std::initializer_list<QPushButton*> buttons, std::initializer_list<uint32_t> captions);

// The OK and Cancel messages on the dialog's buttons named `okName` and `cancelName`.
void SetOkCancelTexts(const QWidget& dialog, const char* okName, const char* cancelName);

// The text of application message `id` (empty when there is none).
QString Msg(uint32_t id);
// A group box caption: the message with one blank before and after it.
QString GroupCaption(uint32_t id);
// A unit label: the message between square brackets.
QString UnitCaption(uint32_t id);

// Messages `first` and `second` joined by `separator` (the dialogs join them without one, with a
// line feed or with two).
std::string JoinedMessages(uint32_t first, uint32_t second, const char* separator);

// `value` with `decimals` digits after the point, as "%.<decimals>f" makes it in the C locale.
QString FixedText(double value, int decimals);
// The class library's fixed format: `precision` significant digits, then `decimals` decimals.
QString FixedText(double value, int precision, int decimals);
// The class library's general format with 4 significant digits: "30", "0.5", "1.235E4".
QString GeneralText(double value);
// The edit's text without leading and trailing blanks and control characters, as UTF-8.
std::string TrimmedText(const QLineEdit& edit);

// Unit conversions, formed in extended precision and rounded once to double.
double RadiansFromDegrees(long double degrees);
double DegreesFromRadians(long double radians);
double MetresFromMillimetres(long double millimetres);
double MillimetresFromMetres(long double metres);

} // namespace Vantor
