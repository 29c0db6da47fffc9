/*
 * Builds a real project window for tests and gives them ways to drive it and read it back. The rig
 * first rewrites the message files of its install tree so that texts become numbers, then loads
 * the globals, makes the main window and the project, saves the project if asked, and opens the
 * project window last. The remaining helpers make pictures, run shell commands, list folders and
 * look up images through that window's project. Much of the state is global to the process (the
 * main form, the project form, the image window maker), so the order of making and deleting
 * matters, and the scopes here put back what they replace.
 */
#include "TProjectFormFixtures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "DialogTestShell.h"
#include "dialogs/ProjectFormMessages.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/PixoraTypes.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProject.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorImageRecords.h"
#include "shell/AppMessageIds.h"
#include "TQuietRctfdToolOwner.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "dialogs/TProgressWaitDialog.h"
#include "dialogs/TRectificationSetupDlg.h"
#include "shell/TMainForm.h"
#include "shell/VantorGlobals.h"

namespace VantorTesting {

// The values stand in the order of TSeen's fields, as the braces fill them by position. The window
// must have a child named "CancelButton" and the main form must exist, since both are dereferenced
// unchecked.
TProgressClock::TSeen TProgressClock::SeenOn(const Vantor::TProgressWaitDialog& window) {
  return {window.windowTitle().toStdString(),
          window.StatusLabel()->text().toStdString(),
          window.ProgressBar()->value(),
          window.ProgressBar()->maximum(),
          window.findChild<QPushButton*>("CancelButton")->isEnabled(),
          window.isVisible(),
          Vantor::MainForm->isEnabled()};
}

// The time moves on before it is returned, so a clock with a step of 300 reads 300, 600, 900 and
// never 0. With a step of 0 time stands still, yet the window is still noted at each reading.
uint32_t TProgressClock::NowMs() {
  if (Vantor::TProgressWaitDialog* window = windowOf_()) {
    seen.push_back(SeenOn(*window));
    // A reading in another phase does not reach the counter, because the phase is tested first.
    // The counter is at least 1 when compared, so a `cancelAt_` of 0 matches nothing, and equality
    // makes the press happen once. The state was noted before the click, so the last entry shows
    // the window as it was when pressed.
    if ((cancelIn_.empty() || seen.back().phase == cancelIn_) && ++inPhase_ == cancelAt_)
      QTest::mouseClick(window->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
  }
  return now_ += stepMs_;
}

namespace {

// NumberedMessages asks this twice: to drop a shipped line and to write its numbered one. An id
// accepted here but absent from kAppMessageUses therefore ends up with no text at all, while an id
// refused here keeps its shipped text.
bool IsProjectWindowMessage(uint32_t id) {
  return (id >= 4451 && id <= 4571) || (id >= 4600 && id <= 4649) || (id >= 11000 && id <= 11002) ||
         (id >= 10000 && id <= 10153) || (id >= 7600 && id <= 7649) || // 46xx saving, 76xx printing
         (id >= 8300 && id <= 8399) || // what commands and runs that end without doing what was asked say
         (id >= 8500 && id <= 8599) || // 85xx adding images
         (id >= 21304 && id <= 21306) || // a mosaic's shared codes that fix no placement
         (id >= 22100 && id <= 22107) || (id >= 22120 && id <= 22127) || // how a mosaic's images are placed
         (id >= 22750 && id <= 22753) || (id >= 22757 && id <= 22759) || id == 22810 ||
         id == 22820 || id == 22821 || (id >= 23300 && id <= 23303) || // three codes, a reach that is a bound
         id == 23310 || // one code alone turning and scaling, the others too close to check it
         (id >= 21700 && id <= 21799) || // adding, loading and saving
         (id >= 22300 && id <= 22399);   // the opening's note and search, the save's backup copy
}

// The shipped message file with the project window's texts numbered.
std::string NumberedMessages(const std::string& shipped) {
  std::istringstream lines(shipped);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    uint32_t id = 0;
    // A line is dropped only if it has a tab and starts with a number of the project window;
    // others, such as blank lines, pass through unchanged.
    if (tab != std::string::npos && std::sscanf(line.c_str(), "%u", &id) == 1 && IsProjectWindowMessage(id)) continue;
    out += line + "\n";
  }
  for (const Vantor::TAppMessageUse& use : Vantor::kAppMessageUses) {
    if (!IsProjectWindowMessage(use.id)) continue;
    out += std::to_string(use.id) + "\t#" + std::to_string(use.id);
    // Each letter of `arguments` becomes one conversion: "dd" for id 4521 gives "4521", a tab and
    // "#4521 %d %d", which a box then shows as "#4521 60000 60000".
    for (const char* arg = use.arguments; *arg != '\0'; ++arg) out += std::string(" %") + *arg;
    out += "\n";
  }
  return out;
}

} // namespace

void AcceptRectificationSetup(Vantor::TRectificationSetupDlg& shown) {
  // The choice comes from the global RectificationSetupDlgLP, so a test sets its calcMode before
  // the dialog is shown.
  SelectItem(shown, "CalcModeCB", Vantor::RectificationSetupDlgLP.calcMode);
  Click(shown, "OkBtn");
}

// CheckModified answers by result code: kOk means modified. A failure code therefore reads as "not
// modified" here.
bool Modified(VantorLib::IVantorProject& project) { return project.CheckModified() == Fundal::kOk; }

// Paths are relative so that the maps of two different folders can be compared. Directories have
// no entry, so an empty one that appears or goes is not noticed.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), folder).string()] = OrtivexTest::ReadBytes(entry.path().string());
  return files;
}

// Looks at the folder's own level only, and a directory whose name starts with a dot is listed
// too. The order is whatever the file system gives.
std::vector<std::string> HiddenFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path().filename());
  return names;
}

std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return output;
  }
  char chunk[512];
  // Reads until the pipe ends, before pclose waits for the command; a command with much output
  // could otherwise block on a full pipe. Output of 1,300 bytes arrives as at most 512 bytes a
  // turn, and the length is passed on because the bytes may include zeros.
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
  // pclose gives the wait status, which is 0 only for a normal exit with code 0. The check is not
  // fatal, so the caller still gets what was printed.
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return output;
}

TProjectWindowRig::TProjectWindowRig(bool withFile, const TProjectMaker& maker) {
  for (const char* code : {"ENG", "ITA"}) {
    const std::string name = std::string("Vantor2002.") + code;
    // Done before LoadGlobals is given the tree, so that the texts loaded from it are the numbered
    // ones.
    tree.Write(name, NumberedMessages(tree.Read(name)));
  }
  Vantor::LoadGlobals(tree.ExePath());
  main_ = new Vantor::TMainForm;
  VantorLib::IVantorProject* project =
      maker ? maker(Vantor::AppImgIOExpert) : Vantor::NewAppProject(Vantor::AppImgIOExpert);
  // Made even without a project file, since tests put their images here.
  std::filesystem::create_directories(PrjFolder());
  if (withFile) {
    // EXPECT and not ASSERT: a fatal assertion returns from the function, which a constructor does
    // not allow.
    EXPECT_EQ(project->SaveToFile((PrjFolder() + "site.vpj").c_str(), 0x30000), Fundal::kOk);
  }
  window_ = static_cast<Vantor::TProjectFormImp*>(Vantor::CreateProjectForm(main_, project));
}

TProjectWindowRig::~TProjectWindowRig() {
  // Deletes the project window open now, which need not be the one the constructor made, and does
  // so before its main window goes. Either pointer may be null by then, and deleting null does
  // nothing.
  delete Vantor::ProjectForm.data();
  delete main_;
}

std::string TProjectWindowRig::CopiesQuestion() const {
  using Vantor::ProjectFormText::Msg;
  return Msg(4551) + "\n\n" + Msg(Vantor::ProjectFormText::kMsgNoKeepsOriginalsFiles, {PrjFolder()});
}

// References taken from Window() or Project() before this call are stale after it. `window_` is
// read anew from the global, and is null if the opening failed.
void TProjectWindowRig::ReopenThroughMainWindow() {
  // The open command keeps a project that is open already.
  ASSERT_TRUE(main_->CloseAllWindows(/*askUser=*/false));
  main_->DoCmd_FileOpen(PrjFolder() + "site.vpj", -1);
  window_ = dynamic_cast<Vantor::TProjectFormImp*>(Vantor::ProjectForm.data());
  ASSERT_NE(window_, nullptr);
}

void TProjectWindowRig::DeleteMainWindow() {
  // `main_` is null before the deletion starts, so the rig's destructor does not delete the window
  // again. Main(), Window() and Project() must not be called after this.
  delete std::exchange(main_, nullptr);
  window_ = nullptr;
}

namespace {

// The pictures `gm` made in this run, by its arguments and the file's extension (which chooses the
// format). Starting `gm` costs more than most tests that call for a picture, so each is made once and
// copied after. The folder belongs to the process that made it: a forked test's child leaves it.
class TMadePictures {
public:
  TMadePictures() : owner_(::getpid()) {}
  ~TMadePictures() {
    // Releasing the pointer gives up the folder object without running its destructor, so a forked
    // child that exits does not remove the files its parent still copies from.
    if (::getpid() == owner_) folder_.reset();
    else static_cast<void>(folder_.release());
  }
  TMadePictures(const TMadePictures&) = delete;
  TMadePictures& operator=(const TMadePictures&) = delete;

  void Make(const std::string& gmArguments, const std::string& path) {
    if (!folder_) folder_ = std::make_unique<OrtivexTest::TTempFolder>();
    // The extension is part of the key because it picks the format: the same arguments for ".tif"
    // and ".bmp" are two pictures.
    const std::string key = gmArguments + " " + std::filesystem::path(path).extension().string();
    // The count is taken before the insertion, so the first picture is "0.tif" and the next
    // "1.tif". For a known key the new name is discarded and the stored one used.
    auto [made, first] = made_.try_emplace(key, folder_->File(std::to_string(made_.size()) +
                                                              std::filesystem::path(path).extension().string()));
    std::error_code error;
    // The second test makes a picture again when an earlier command left no file under its name.
    if (first || !std::filesystem::exists(made->second)) {
      CommandOutput("gm convert " + gmArguments + " '" + made->second + "'");
    }
    // The error code overload keeps a failed copy from throwing; it becomes a test failure that
    // names both paths.
    std::filesystem::copy_file(made->second, path, std::filesystem::copy_options::overwrite_existing, error);
    if (error) ADD_FAILURE() << "copying the picture " << made->second << " to " << path << ": " << error.message();
  }

private:
  pid_t owner_;
  std::unique_ptr<OrtivexTest::TTempFolder> folder_;
  std::map<std::string, std::string> made_;
};

// The colours the tests name, with the values `gm` gives them (its gray is not Qt's).
struct TNamedColour {
  const char* name;
  int red, green, blue;
};
constexpr TNamedColour kNamedColours[] = {{"red", 255, 0, 0},     {"green", 0, 128, 0},   {"blue", 0, 0, 255},
                                          {"yellow", 255, 255, 0}, {"navy", 0, 0, 128},    {"olive", 128, 128, 0},
                                          {"maroon", 128, 0, 0},   {"gray", 126, 126, 126}};

// A picture of one colour as `gm convert -size WxH xc:<colour>` writes it, made in the process: a BMP
// (the same bytes) or a PNG of one bit a pixel with the colour and black in its palette, a JPEG of
// quality 75 at 72 dots an inch. Written by bytes, as a path need not be UTF-8. False for a format or a
// colour it does not make.
bool SavePictureOfOneColour(const std::string& path, int width, int height, const std::string& colour) {
  const auto named =
      std::find_if(std::begin(kNamedColours), std::end(kNamedColours), [&](const TNamedColour& c) { return colour == c.name; });
  if (named == std::end(kNamedColours)) return false;
  const QRgb rgb = qRgb(named->red, named->green, named->blue);
  std::string extension = std::filesystem::path(path).extension().string();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be in a plain char.
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  bool made = false;
  if (extension == ".jpg") {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(rgb);
    // Qt counts dots per metre: 72 / 0.0254 is 2834.6, rounded to 2835.
    picture.setDotsPerMeterX(2835), picture.setDotsPerMeterY(2835);
    made = picture.save(&buffer, "JPG", 75);
  } else if (extension == ".bmp" || extension == ".png") {
    QImage picture(width, height, QImage::Format_Mono);
    picture.setColorTable({rgb, qRgb(0, 0, 0)});
    // Pixels of this format are indices into the colour table, so filling with 0 gives entry 0,
    // the named colour, and not black.
    picture.fill(0);
    picture.setDotsPerMeterX(2925), picture.setDotsPerMeterY(2925);
    made = picture.save(&buffer, extension == ".bmp" ? "BMP" : "PNG");
  }
  std::ofstream file;
  if (made) file.open(path, std::ios::binary | std::ios::trunc);
  // The file is opened only once the picture is encoded, so an unsupported format leaves no empty
  // file. Closing comes before the last check because buffered bytes may fail to be written only
  // then.
  return made && file.write(bytes.constData(), bytes.size()) && (file.close(), !file.fail());
}

} // namespace

std::string TProjectWindowRig::MakeImage(const std::string& path, int width, int height, const std::string& colour) {
  // One store for the whole process, so that tests with separate rigs share the pictures made.
  static TMadePictures pictures;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Qt writes no TIFF: those come from `gm`.
  if (std::filesystem::path(path).extension() == ".tif") {
    pictures.Make("-size " + std::to_string(width) + "x" + std::to_string(height) + " xc:" + colour, path);
  } else if (!SavePictureOfOneColour(path, width, height, colour)) {
    ADD_FAILURE() << "cannot make the picture " << path << " of " << colour;
  }
  return path;
}

void TProjectWindowRig::Select(const Vantor::TPrjItemIds& ids) const {
  QTreeWidgetItem* node = window_->FindPrjTVNodeByData(ids);
  // A fatal failure leaves only this function; the calling test goes on with the old selection.
  ASSERT_NE(node, nullptr);
  window_->PrjTV().setCurrentItem(node);
}

std::string TProjectWindowRig::ImageFile(uint32_t srcId, int64_t cmpId) const {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  if (Project().GetSourceImageByID(srcId, &heldSource) != Fundal::kOk) return "<none>";
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  char name[256] = {};
  if (cmpId < 0) {
    source->GetFileName(name, nullptr);
    return name;
  }
  VantorLib::IVantorCmpImage* heldComputed = nullptr;
  if (source->GetComputedImageByID(static_cast<uint32_t>(cmpId), &heldComputed) != Fundal::kOk) return "<none>";
  const auto computed = Fundal::TRefPtr<VantorLib::IVantorCmpImage>::Adopt(heldComputed);
  computed->GetFileName(name, nullptr);
  return name;
}

uint32_t TProjectWindowRig::AddComputed(uint32_t srcId, const std::string& file) const {
  VantorLib::IVantorSrcImage* heldSource = nullptr;
  EXPECT_EQ(Project().GetSourceImageByID(srcId, &heldSource), Fundal::kOk);
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(heldSource);
  Pixora::IIL_IMGINFO info{};
  info.size = sizeof info;
  std::snprintf(info.fileName, sizeof info.fileName, "%s", file.c_str());
  // The size recorded is 8 x 8 whatever the file holds, as the file is not opened here.
  info.width = info.height = 8;
  uint32_t id = 0, count = 0;
  EXPECT_EQ(source->AddComputedImage(VantorLib::kCmpKindRectified, &info, &id), Fundal::kOk);
  source->GetComputedImageCount(&count);
  // The tree is told the position, not the identifier: the image just added is the last, so with 3
  // computed images it is 2.
  window_->UpdatePrjTV_CmpImageAdded(srcId, count - 1);
  return id;
}

// The qualification is needed: inside the class the plain name finds this member, which hides the
// free function.
std::vector<std::string> TProjectWindowRig::BoxTexts() const { return VantorTesting::BoxTexts(dialogs); }

namespace {

// Has the signature of an image window maker, so the project window can call it through
// NewProjectImageWindow. A null answer means that the project has no such source image.
QWidget* NewRectifiedWindow(QWidget*, const Vantor::TImageWindowSubject& subject, Pixora::IRasterImage* raster) {
  VantorLib::IVantorSrcImage* held = nullptr;
  if (subject.project->GetSourceImageByID(subject.srcId, &held) != Fundal::kOk) return nullptr;
  const auto source = Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
  auto* window =
      new Vantor::TRectifiedImageForm(raster, static_cast<uint32_t>(subject.cmpId), source.get(), subject.project);
  Vantor::ShowInMDIArea(*window);
  return window;
}

} // namespace

// The maker in use is saved before the body replaces it, and the destructor puts it back. The tool
// owner factory is not saved: it goes back to null.
TRectifiedWindows::TRectifiedWindows() : saved_(Vantor::NewProjectImageWindow) {
  Vantor::NewProjectImageWindow = &NewRectifiedWindow;
  Vantor::SetRctfdToolOwnerFactory([](Vantor::TRectifiedImageForm&) { return new Vantor::TQuietRctfdToolOwner(); });
}

TRectifiedWindows::~TRectifiedWindows() {
  Vantor::NewProjectImageWindow = saved_;
  Vantor::SetRctfdToolOwnerFactory(nullptr);
}

Fundal::TRefPtr<VantorLib::IVantorSrcImage> Source(const TProjectWindowRig& rig, uint32_t srcId) {
  VantorLib::IVantorSrcImage* held = nullptr;
  // Not fatal, as this function returns a value; `held` starts as null, so a failed lookup that
  // leaves it alone gives a null pointer.
  EXPECT_EQ(rig.Project().GetSourceImageByID(srcId, &held), Fundal::kOk);
  return Fundal::TRefPtr<VantorLib::IVantorSrcImage>::Adopt(held);
}

} // namespace VantorTesting
