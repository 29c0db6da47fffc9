// The project window: the tree of the project's source images with their computed images under them,
// the same items as a list of thumbnails, the list of image windows it opened, and the project
// commands (open, add, acquire, remove, save, save an image under another name).
//
// Nodes and list items carry the source identifier (kSrcIdRole, -1 for the project) and the computed
// identifier (kCmpIdRole, -1 for none) as two values: identifiers are never reused, so they can grow
// past 16 bits, and a packed value would then name another image.
#pragma once

#include <cstdint>
#include <optional>
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QPointer>

#include "Fundal/TRefPtr.h"
#include "VantorLib/ProjectFileOwner.h"
#include "VantorLib/VantorCameraJudge.h"
#include "dialogs/ProjectFileStamp.h"
#include "dialogs/RectificationFigure.h"
#include "shell/TProjectForm.h"

class QButtonGroup;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace Contara {
class ITaggedValSet;
}
namespace Pixora {
class IBaseImage;
class IImgSaver;
class IRasterImage;
struct IIL_IMGINFO;
}
namespace VantorLib {
class IVantorCmpImage;
class IVantorImage;
class IVantorMosaicator;
class IVantorSrcImage;
struct VantorImageInfo;
} // namespace VantorLib

namespace Vantor {

class TAddImagesProgress;
class TClaimedFile;
class TSaveProjectProgress;

inline constexpr int kSrcIdRole = Qt::UserRole;
inline constexpr int kCmpIdRole = Qt::UserRole + 1;

// The image a node or list item names: the project (src -1), a source image (cmp -1) or a computed
// image.
struct TPrjItemIds {
  int64_t src = -1;
  int64_t cmp = -1;
  bool operator==(const TPrjItemIds&) const = default;
};

// A project holds at most this many source images when images are added here.
inline constexpr uint32_t kMaxSourceImages = 2000;

// The EXIF values of `set` and its sub-sets into the image record: a field is written only while it
// is empty (the date while its year is unset), so the first value met wins; texts are cut on a UTF-8
// character boundary. The focal length becomes the focal distance in the units of `photo` (its size and
// density) by ExifFocalDistance, and stays unset where that leaves it free. Sub-sets are released after use.
void ExifToImageInfo(Contara::ITaggedValSet* set, const Pixora::IIL_IMGINFO& photo, VantorLib::VantorImageInfo& info);

// The file of a computed image that a deletion removes, how it came to the project, and whose it is
// when the question is asked (judged again right before the file is deleted).
struct TDeletedImageFile {
  std::string path;
  VantorLib::TFileOrigin origin = VantorLib::TFileOrigin::kFound;
  VantorLib::TFileOwnership ownership;
};

class TProjectFormImp : public TProjectForm {
public:
  TProjectFormImp(QWidget* owner, VantorLib::IVantorProject* project);
  ~TProjectFormImp() override;

  // -- What the shell reaches --
  int SavePrj(bool saveAs) override;
  void DoCmd_AddSrcImage(const std::string& path) override;
  bool CloseAllImgForms() override;
  bool FormCloseQuery() override;
  void LocalizeTexts() override;
  void UpdateSets(TDKGUICmdSet& enabled, TDKGUICmdSet& checked) override;
  bool ProcessOnClick(uint16_t cmdId) override;

  // -- Image windows --
  void AddImgForm(QWidget* window, uint32_t srcId, int64_t cmpId);
  void RemoveImgForm(QWidget* window) override;
  QWidget* GetSrcImageForm(uint32_t srcId) const;
  QWidget* GetCmpImageForm(uint32_t srcId, uint32_t cmpId) const;
  QWidget* OpenSrcImageForm(uint32_t srcId);
  QWidget* OpenCmpImageForm(uint32_t srcId, uint32_t cmpId);
  void CloseAllCmpImgForms(uint32_t srcId);
  // Destroys the window at once (no waiting on the event loop for it to go).
  void CloseThisForm(QWidget* window);
  std::size_t ImgFormCount() const { return imgForms_.size(); }

  // -- Tree and list --
  void FillPrjTree();
  void UpdatePrjTVRoot();
  void UpdateCaption();
  void UpdatePrjTVItemCaptions();
  void UpdatePrjTV_SrcImageAdded(uint32_t index);
  void UpdatePrjTV_CmpImageAdded(uint32_t srcId, uint32_t index);
  QTreeWidgetItem* GetSrcImageNode(uint32_t srcId) const;
  // The first node in the tree's flat order naming `ids`.
  QTreeWidgetItem* FindPrjTVNodeByData(const TPrjItemIds& ids) const;
  QTreeWidget& PrjTV() const { return *prjTV_; }
  QListWidget& PrjImgList() const { return *prjImgList_; }
  // The list's item height for the size button that is down: 40, 80, 120 or 160 pixels.
  int ListItemHeight() const;
  // Draws list item `row` into `target` within `rect`.
  void PrjImgListDrawItem(QImage& target, const QRect& rect, int row, bool selected);

  // -- Adding, removing, acquiring --
  int32_t AddSourceImgToPrj(const std::string& path, uint32_t* id);
  int32_t LoadImageFromFile(const std::string& path, Pixora::IRasterImage** out);
  void DoCmd_OpenSelPrjItem();
  void DoCmd_DelSelPrjItem();
  void DoCmd_TWAINAcquireImage(int32_t unused);
  void DoCmd_TWAINSelectSource();

  // -- Computed images --
  // Writes `raster` (it stays the caller's) as a bitmap beside the project file under the first free
  // name "<source stem>_R<n>.bmp" (ComputedImagePrefix) and records it as a rectified image of
  // `source`, with a thumbnail, in the project, the tree and the list (selected). A null argument
  // answers kInvalidArg; a missing or failing saver, or the source refusing the image, answers that
  // code and leaves no file behind. Otherwise the answer is the fetch of the new image (kOk), the tree
  // updated either way; an exception answers kFailed after its box.
  int32_t AddRectifiedImgToPrj(VantorLib::IVantorSrcImage* source, Pixora::IRasterImage* raster, uint32_t* cmpId);
  // Writes `raster` as "<project stem>_M<n>.bmp" beside the project file and adds it as the project's
  // last source image (thumbnail, tree, list). The raster is never freed here. Codes as above; a file
  // the project refused is removed.
  int32_t AddMosaicizedImgToPrj(Pixora::IRasterImage* raster, uint32_t* srcId);
  // Command 903: the mosaic wizard, then the mosaic computed under its progress window, stored and
  // opened. A cancelled or failed computation ends without a message.
  void DoCmd_Mosaicize();
  // Computes the mosaic under its progress window and stores it in the project: its source image's
  // identifier, or nothing (cancelled, or refused with its reason shown).
  std::optional<uint32_t> MakeMosaic(VantorLib::IVantorMosaicator& mosaicator, int32_t mosaicType);
  // What the control points a computed image was rectified by fixed of it (RectificationFigureOf), from
  // the verdict the rectification kept with the image; nothing is read but the project. In the language
  // in force when asked; empty where there is none.
  TRectificationFigure RectificationFigure(int64_t srcId, int64_t cmpId);

  // -- Saving --
  // What CopyPrjImagesToFolder did besides the copies it made: a line for each copy that took a numbered
  // name (ShowRenamedCopies), and for each image it could not copy, naming the cause (ShowCopiesNotMade).
  struct TCopiesMade {
    std::vector<std::string> renamed, notCopied;
  };
  // Copies the image files that lie elsewhere into `folder` (ending with '/'); a copy whose name another
  // image already uses or this run already copied to takes a numbered name. An image whose copy fails
  // (its file missing, the folder protected, missing or full, a path longer than a record holds) keeps
  // its file, and no file is left of the copy.
  TCopiesMade CopyPrjImagesToFolder(const std::string& folder);
  // Saves the image under a new name (a copy with `copy`); srcId -1: the selected node's image.
  void DoCmd_SaveSelImg(bool copy, int64_t srcId, int64_t cmpId);
  // The one guard of every write to a file the user named (a vector export, a print to a file, "Save
  // image as", "Save as"), asked before anything is written: true, after one box naming it, where
  // `target` is the project's own file or a file an image of the project records (its file there or
  // gone). "Save as" (`saveAs`) may name the project's own file: that saves the project itself.
  bool RefusedAsProjectsFile(const std::string& target, bool saveAs = false);
  // A claim for this project (the claim of its copies) of a new file named after `file` in the
  // project's folder: where a turn or crop writes an image whose file another project names too. A
  // path longer than an image's record holds is not claimed (last error ERROR_FILENAME_EXCED_RANGE).
  bool ClaimChangedImageFile(const std::string& file, TClaimedFile& claimed) const;

  // -- Vector export and image information --
  // Writes the vectors of the computed image (srcId, cmpId) to the file and type the user chooses
  // (both -1: the selected computed image); a failure shows one box, cancelling none.
  void DoCmd_ExportVectors(int64_t srcId, int64_t cmpId);
  // Shows the information dialog over `image` with `raster` (the image a window has loaded, or null)
  // and the identifier of its source image; a null image: the selected node's image with its source
  // identifier (nothing for the project node). True when the dialog ended with OK.
  bool ShowImageInfo(VantorLib::IVantorImage* image, Pixora::IRasterImage* raster, int64_t srcId);

  // -- Printing --
  void DoCmd_Print(int64_t srcId, int64_t cmpId) override;
  // Prints the image (cmpId -1: the source image) with the current print choices, without asking.
  // Ids that name no image print nothing.
  void PrintImage(int64_t srcId, int64_t cmpId);

protected:
  void closeEvent(QCloseEvent* event) override;
  void customEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // A source image and, unless the source image itself is meant, one of its computed images, held,
  // with the file name of the one meant.
  struct THeldImage {
    Fundal::TRefPtr<VantorLib::IVantorSrcImage> source;
    Fundal::TRefPtr<VantorLib::IVantorCmpImage> computed;
    std::string file;
  };

  struct TImgForm {
    QPointer<QWidget> window;
    uint32_t srcId;
    int64_t cmpId;
  };

  TPrjItemIds SelectedIds() const;
  int SelectedLevel() const; // -1 none, 0 root, 1 source, 2 computed
  bool IsActive() const;
  QListWidgetItem* NewListItem(const QString& text, const TPrjItemIds& ids);
  void RemoveListItem(const TPrjItemIds& ids);
  // The text of a node of the tree and of the list's item of the same image.
  void SetItemText(QTreeWidgetItem& node, const QString& text);
  QWidget* OpenImageForm(uint32_t srcId, int64_t cmpId);
  // The source image `srcId` and, unless `cmpId` is negative, its computed image `cmpId`, with the
  // file of the last; false when an id is out of range or either image is missing.
  bool HoldImage(int64_t srcId, int64_t cmpId, THeldImage& out) const;
  // A rectified image of a project file that kept no verdict, carrying the points of a rectification by
  // them: the verdict judged again from the photo, once, behind the opening's progress window (the photo
  // is read), and kept with the image, the project marked changed. Cancelled or unreadable: nothing kept.
  void JudgeRectificationOnce(const THeldImage& held);
  // PrintImage's work; exceptions reach the caller.
  void PrintImageNow(int64_t srcId, int64_t cmpId);
  void ShowLoadFailure(const std::string& path, int32_t code);
  // The box of an image file the project refused (AddSourceImage's `code`): no memory, a path that
  // is not UTF-8, or a project full.
  void ShowAddFailure(const std::string& path, int32_t code);
  void OnTreeSelectionChanged();
  void OnListClicked();
  void OnSizeButton();
  bool HandleKey(QKeyEvent& key);
  // The files of an add-images command, copied into the project folder when asked to.
  void AddChosenFiles(const std::vector<std::string>& files);
  // One file of an addition, read before the project takes anything.
  struct TImageToAdd;
  // Reads `files` under one progress window (with `copy`, each that lies outside the project folder is
  // copied there first), then adds those read in order; `limited`: no more than the project's
  // limit. A cancel adds nothing (kNo); the boxes of the files that could not be read come after the
  // reading, and one box names the files added from where they lie because their copy failed, with its
  // cause. The answer of the last file, and its identifier in `id` (unless null) when it was added.
  int32_t AddImageFiles(const std::vector<std::string>& files, bool copy, bool limited, uint32_t* id);
  // The file `index` of an addition into `item`: copied (see AddImageFiles), its information, EXIF
  // values and thumbnail; a file that cannot be read gets its box text in `refusals`. kNo when cancelled.
  // A copy that could not keep its own name adds its line to `renamings`.
  int32_t ReadImageToAdd(TImageToAdd& item, std::size_t index, bool copy, std::vector<std::string>& renamings,
                         TAddImagesProgress& progress, std::vector<std::string>& refusals);
  // The project takes the image read: its copy takes its name (else the chosen file is added), then the
  // image, its EXIF values and thumbnail go into the project, the tree and the list.
  int32_t AddReadImage(TImageToAdd& item, uint32_t* id);
  std::string SourceFileName(uint32_t srcId) const;
  // Every image of the project, source images in order each followed by its computed images: kOk, or
  // the first code the project failed to give an image or a count with (the walk goes on past it).
  int32_t ForEachImage(const std::function<void(VantorLib::IVantorImage&)>& visit) const;
  // The file names (without folder) a new file claimed in `folder` passes over: the project's own
  // file's and every image's (looked for in the project's folder when its path holds no file), and
  // those every other project file in `folder` records (VantorLib::AddNamesRecordedIn). ForEachImage's
  // code, else that one's.
  int32_t RecordedFileNames(const std::string& folder, std::vector<std::string>& names) const;
  // Whether an image of the project refers to the file `path`.
  bool ImageFileInUse(const std::string& path) const;
  // Claims `name` in `folder` for a file of the project that keeps its own name (a copy), passing over
  // every name a file there has or the project records (Toolra::ClaimFileNamed): false when none could
  // be made.
  bool ClaimProjectFile(const std::string& folder, const std::string& name, TClaimedFile& claimed, bool* renamed) const;
  // The files of the computed images `ids` and whose each is (VantorLib::FileOwnership): a deletion
  // deletes the project's own and leaves the others, and its question says which.
  std::vector<TDeletedImageFile> FilesOfDeletion(const std::vector<TPrjItemIds>& ids) const;
  // One note listing the copies that took a numbered name (kMsgCopyRenamed lines); none when empty.
  void ShowRenamedCopies(const std::vector<std::string>& lines);
  // One box under `heading` (kMsgCopiesNotMade, kMsgPhotoCopiesNotMade) listing the copies into `folder`
  // that could not be made, each with its cause (kMsgCopyNotMadeLine lines); none when empty.
  void ShowCopiesNotMade(uint32_t heading, const std::string& folder, const std::vector<std::string>& lines);
  // Every open image window's caption made again (UpdateImageWindowCaption): the project's or an image's
  // file name changed.
  void UpdateImageWindowCaptions();
  // The image windows' captions, the tree's texts and the list's made again: the images' file names changed.
  void ShowImageFileNames();
  bool AskSaveFolderCopy() const;
  // The image I/O expert's saver into `out`: its code (kFailed without an expert or a saver).
  static int32_t BitmapSaver(Fundal::TRefPtr<Pixora::IImgSaver>& out);
  // Writes `raster` with `saver` as a bitmap under the first name made of the project's folder,
  // `prefix`, a number and ".bmp" that no file has and the project records for none of its files (a
  // file deleted outside the program keeps its name from the next image), into `path`: the saver's code,
  // the walk's code when the project's names cannot all be read, kFailed without a name. The name is
  // taken by creating the file, so another program on the folder cannot take it too; a failed write
  // leaves no file.
  int32_t WriteNewBitmap(Pixora::IImgSaver& saver, Pixora::IRasterImage& raster, const std::string& prefix,
                         std::string& path);
  // WriteNewBitmap with BitmapSaver's saver; its code when it gives none.
  int32_t WriteComputedBitmap(Pixora::IRasterImage& raster, const std::string& prefix, std::string& path);
  // The image's thumbnail made from `path` (160 x 128, 24 bits, quality 100); none when it fails.
  void StoreThumbnail(VantorLib::IVantorImage& image, const std::string& path);
  // That thumbnail into `out`: the maker's code (kNo when its reading was cancelled).
  static int32_t NewThumbnail(const std::string& path, Fundal::TRefPtr<Pixora::IBaseImage>& out);
  bool BuildImageSaveFilter();

  // -- Saving the project: SavePrj's steps, whose exceptions reach it --
  enum class TChangedFileAnswer { kReplace, kSaveElsewhere, kDontSave };
  bool SavePrjNow(bool saveAs);
  // The file dialog until it gives a name the project file may have (into `file`); false: cancelled.
  bool AskPrjFileName(const std::string& old, bool saveAs, std::string& file);
  // The user asked whether to replace `file` (the project's own), which holds other contents than this
  // window last read or wrote there: `now` is its stamp, whose time of last write the question names.
  TChangedFileAnswer AskAboutChangedFile(const std::string& file, const TFileStamp& now) const;
  // The project saved to `file`, its progress shown by `progress`; when the save succeeded, the stamp
  // becomes that of what it wrote. A file written without figures it could not hold counts as saved and
  // sets leftOut_.
  int32_t SaveAndStamp(const std::string& file, TSaveProjectProgress& progress);
  // On opening: the temporary files that a killed save of the project (or of its backup) left are
  // removed, and the file's stamp taken.
  void NoteFileOpened();
  // On opening: one box naming each part of an image the project file held with numbers the model
  // cannot use, and so was left out by the reader: a line for each, naming its image by its whole path,
  // under one heading and above one remedy; then, under a heading of their own, the images whose files
  // were not where the project names them (RelocateMovedImages).
  void ReportLoadOmissions();
  // After a project file cut short in its thumbnails (IVantorProjectImp::kOmittedThumbnails): every image
  // without a thumbnail gets one made from its file (StoreThumbnail), and the list shows them. The note's
  // lines: how many were made, and how many could not be (their file not read).
  std::vector<std::string> RemakeLostThumbnails();
  // RelocateImage for every image of the project whose file is not at its path, under a progress window
  // (TFindMovedImagesProgress; its cancel leaves the rest as they are, each named as not looked for);
  // a line for each. `missing` is set when an image is left without its file.
  std::vector<std::string> RelocateMovedImages(bool& missing);
  // An image whose file is not at its path: the same picture in the project's folder becomes its file
  // (MovedImageFile.h), which modifies the project, so that a save keeps it. The line saying which file
  // was taken, that the file there is another picture and not taken, or that none is there; empty only
  // for an image whose file is at its path. A path recorded on Windows adds that it was looked for by
  // its file name.
  std::string RelocateImage(VantorLib::IVantorImage& image);
  // RelocateImage's work, its line without the Windows path's.
  std::string RelocationLine(VantorLib::IVantorImage& image);
  // A line for each image whose file lies in another folder while a file of its name lies beside the
  // project (a project folder copied whole still names its original's files).
  std::vector<std::string> ImagesReadFromElsewhere() const;
  // The thumbnails the project could hold of the file at `path`: as made (NewThumbnail), and as the
  // project file codes it, read back. The maker's code when the first cannot be made.
  // The coded one is coded and read in memory: no folder is written.
  int32_t ThumbnailsOfFile(const std::string& path, std::vector<Fundal::TRefPtr<Pixora::IBaseImage>>& out) const;
  // The whole path of an image's file (cmpId IVantorProjectImp::kNoCmpImageID: the source image's);
  // empty when the project has no such image.
  std::string ImagePath(uint32_t srcId, uint32_t cmpId) const;
  // Deletes the panel, wherever it lives, once nothing in it can reach this window any more.
  void DeletePanel();

  QTabWidget* pageControl_;
  // The page tabs, taken at construction: the page control cannot be asked for them while it is
  // going. Only compared, so held untyped: a typed pointer would be cast while the tabs are going.
  QPointer<QObject> tabBar_;
  QTreeWidget* prjTV_;
  QListWidget* prjImgList_;
  QButtonGroup* sizeButtons_;
  std::vector<TImgForm> imgForms_;
  std::string saveImgFilter_;
  std::string saveImgDefExt_;
  // The project file as this window last read or wrote it.
  TFileStamp fileStamp_;
  bool leftOut_ = false;  // the last save left figures out of the file (SaveAndStamp)
  bool closing_ = false;
};

// The mosaicking component's progress callback: the phase's text and `value` percent in the open
// progress window (MosaicizingWaitDialog), pending input handled; 0 to stop once the window's cancel
// flag is set (or on an exception, after its box), else 1.
int32_t VantorImgMosCB(uint32_t phase, uint32_t value, void* user);

// The program's maker of project windows (NewAppProjectForm).
TProjectForm* NewProjectFormImp(QWidget* owner, VantorLib::IVantorProject* project);

} // namespace Vantor
