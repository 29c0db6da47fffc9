// Everything the program knows about one image of the project, on four pages: the editable
// descriptive data (code, subject, description, author, date and time of the shot, focal and shooting
// distance), the file's format, the EXIF data of the file as a tree, and for a computed image the
// processing that made it. The dialog edits its own copy of the image's information record; OK checks
// the general page and only then writes the record into the image. Results: 1 OK, 2 Cancel (also
// Escape and closing the window). Controls carry their names as object names.
#pragma once

#include <cstdint>
#include <string>

#include "VantorLib/VantorImageRecords.h"
#include "dialogs/TVantorDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;

namespace Contara {
class ITaggedValSet;
}
namespace Pixora {
class IRasterImage;
}
namespace VantorLib {
class IVantorImage;
class IVantorProject;
} // namespace VantorLib

namespace Vantor {

// The record's code and description hold this many bytes besides their terminator (as the subject
// 119 and the author 79).
inline constexpr int kImgCodeBytes = 79;
inline constexpr int kImgDescriptionBytes = 1023;

// The memo's text as the record keeps a description: line breaks as CR LF, at most
// kImgDescriptionBytes bytes, without the line breaks at its end (a first character stays).
std::string DescriptionOfMemo(const QString& memoText);

class TImgInfoDialog : public TVantorDialog {
public:
  // Keeps the objects without adding references: they must outlive the dialog. `raster` is the image
  // a window has loaded (null from the project window); `sourceId` names the source image a computed
  // image was made from.
  TImgInfoDialog(QWidget* owner, VantorLib::IVantorProject* project, VantorLib::IVantorImage* image,
                 Pixora::IRasterImage* raster, uint32_t sourceId);
  ~TImgInfoDialog() override;

  // The record as the dialog holds it (after OK: as written into the image).
  const VantorLib::VantorImageInfo& Info() const { return info_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void BuildControls();
  void SetCaptions();
  void LoadExifInfo();
  void AllPagesSetup();
  void PgSetup_General();
  void PgSetup_Formato();
  void PgSetup_EXIF();
  void PgSetup_Elab();
  void OkBtnClick();
  // Reads the general page into `info`; false, with the stop box shown and the focus on the edit,
  // at the first refused entry.
  bool ReadGeneralPage(VantorLib::VantorImageInfo& info);
  std::string ImageFileName() const;
  // The focal distance's unit with the photograph's dpi, and its 35-mm equivalent as typed.
  void ShowFocalUnits();
  void ShowFocalEquivalent();

  VantorLib::IVantorProject* project_;
  VantorLib::IVantorImage* image_;
  Pixora::IRasterImage* raster_;
  uint32_t sourceId_;
  VantorLib::VantorImageInfo info_{};
  Contara::ITaggedValSet* exif_ = nullptr; // owned
  bool busy_ = false;
  // The photograph whose pixels the focal distance counts (the source image's file): its dots per
  // inch as the orientation counts them, and its size; no size when the file cannot be read.
  double photoDpiX_ = 0, photoDpiY_ = 0;
  uint32_t photoWidth_ = 0, photoHeight_ = 0;

  QTabWidget* pages_ = nullptr;
  QLineEdit* codeEdit_ = nullptr;
  QLineEdit* subjectEdit_ = nullptr;
  QPlainTextEdit* descriptionMemo_ = nullptr;
  QLineEdit* authorEdit_ = nullptr;
  QLineEdit* dayEdit_ = nullptr;
  QLineEdit* monthEdit_ = nullptr;
  QLineEdit* yearEdit_ = nullptr;
  QLineEdit* hourEdit_ = nullptr;
  QLineEdit* minuteEdit_ = nullptr;
  QLineEdit* secondEdit_ = nullptr;
  QLineEdit* focalEdit_ = nullptr;
  QLabel* focalEquivalent_ = nullptr;
  QLineEdit* objDistEdit_ = nullptr;
  QTreeWidget* exifTree_ = nullptr;
  QCheckBox* showAll_ = nullptr;
};

// Shows the dialog modally through the dialog service and answers whether it ended with OK.
bool ShowImgInfoDialog(QWidget* owner, VantorLib::IVantorProject* project, VantorLib::IVantorImage* image,
                       Pixora::IRasterImage* raster, uint32_t sourceId);

} // namespace Vantor
