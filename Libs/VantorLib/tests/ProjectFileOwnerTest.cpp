// Whose a file in a project's folder is: the project's own only where no other project file there names
// it (a variant saved beside the original names the same computed files); a deletion through either
// project leaves every file the other names, byte for byte.
#include "VantorLib/ProjectFileOwner.h"

#include "VantorLib/IVantorProjectImp.h"
#include "VantorProjectFixtures.h"
#include "Vcl/tests/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace VantorLib {
namespace {

namespace fs = std::filesystem;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Testing::AddComputed;
using Testing::AddSource;
using Testing::MakeProject;
using Testing::SourceAt;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every file of `folder` with its bytes.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = Bytes(entry.path().string());
  return files;
}

// site/site.vpj names the photo and the computed images a.bmp and b.bmp; `project` (unsaved) names the
// same files, as a variant saved beside it does, and c.bmp of its own.
struct TVariantRig {
  OrtivexTest::TTempFolder folder;
  Testing::ProjectPtr project = MakeProject();
  std::string site = folder.File("site") + "/";

  TVariantRig() {
    fs::create_directory(site);
    for (const char* name : {"p.jpg", "a.bmp", "b.bmp", "c.bmp"}) Write(site + name, std::string("picture ") + name);
    AddSource(*project, (site + "p.jpg").c_str());
    const Testing::SrcImageRef source = SourceAt(*project, 0);
    AddComputed(*source, kCmpKindRectified, (site + "a.bmp").c_str());
    AddComputed(*source, kCmpKindMosaic, (site + "b.bmp").c_str());
    EXPECT_EQ(project->SaveToFile((site + "site.vpj").c_str(), 0x30000), kOk);
    AddComputed(*source, kCmpKindRectified, (site + "c.bmp").c_str());
    EXPECT_EQ(project->SaveToFile((site + "site_v2.vpj").c_str(), 0x30000), kOk);
  }
};

TEST(ReadRecordedImageFiles, ReadsTheImageListsOnly) {
  TVariantRig r;
  std::vector<std::string> files;
  EXPECT_EQ(ReadRecordedImageFiles((r.site + "site_v2.vpj").c_str(), files), kOk);
  EXPECT_EQ(files, (std::vector<std::string>{r.site + "p.jpg", r.site + "a.bmp", r.site + "b.bmp", r.site + "c.bmp"}));
  // Not a project file, a file cut inside its image list, no file: refused, the names before a cut kept.
  Write(r.site + "junk.vpj", "not a project");
  const std::string whole = Bytes(r.site + "site.vpj");
  // Cut within the second computed image: after the list's head and its first element.
  Write(r.site + "cut.vpj", whole.substr(0, whole.find("CImL") + 4 + 8 + 12 + 1616 + 96 + 20));
  struct Case { const char* file; int32_t code; size_t names; };
  for (const Case& c : {Case{"junk.vpj", kFailed, 0}, Case{"cut.vpj", kFailed, 2}, Case{"gone.vpj", kFailed, 0}}) {
    SCOPED_TRACE(c.file);
    files.clear();
    EXPECT_EQ(ReadRecordedImageFiles((r.site + c.file).c_str(), files), c.code);
    EXPECT_EQ(files.size(), c.names);
  }
  EXPECT_EQ(ReadRecordedImageFiles(nullptr, files), kFailed);
}

TEST(FileOwnership, AFileIsTheProjectsOnlyWhereNoOtherProjectBesideNamesIt) {
  TVariantRig r;
  fs::create_directory(r.folder.File("elsewhere"));
  const std::string variant = r.site + "site_v2.vpj", original = r.site + "site.vpj";
  // A backup names files too, but it is no project of its own; a file with the extension that is no
  // project names nothing.
  fs::copy_file(variant, r.site + "site_v2.~vpj");
  fs::copy_file(variant, r.site + "old.~VPJ");
  Write(r.site + "notes.vpj", "not a project");
  struct Case { std::string file; std::string project; TFileOwner owner; std::string other; };
  const Case kCases[] = {
      {r.site + "a.bmp", variant, TFileOwner::kOtherProject, original},
      {r.site + "a.bmp", original, TFileOwner::kOtherProject, variant},
      {r.site + "c.bmp", variant, TFileOwner::kProject, ""},
      {r.site + "c.bmp", original, TFileOwner::kOtherProject, variant},
      {r.site + "new.bmp", variant, TFileOwner::kProject, ""},
      {r.site + "./a.bmp", variant, TFileOwner::kOtherProject, original},
      {r.folder.File("elsewhere/a.bmp"), variant, TFileOwner::kElsewhere, ""},
      {r.site + "a.bmp", "", TFileOwner::kElsewhere, ""},
      {"", variant, TFileOwner::kElsewhere, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file + " for " + c.project);
    const TFileOwnership answer = FileOwnership(c.file.c_str(), c.project.c_str());
    EXPECT_EQ(answer.owner, c.owner);
    EXPECT_EQ(answer.otherProject, c.other);
  }
  EXPECT_EQ(FileOwnership(nullptr, variant.c_str()).owner, TFileOwner::kElsewhere);
}

// A variant saved under the program's extension beside a project of an earlier one (".prj") shares its
// files all the same: a project is told by its header, not by its extension.
TEST(FileOwnership, AProjectBesideIsOneWhateverItsExtension) {
  TVariantRig r;
  const std::string original = r.site + "site.prj", variant = r.site + "site_v2.vpj";
  fs::rename(r.site + "site.vpj", original);
  const TFileOwnership answer = FileOwnership((r.site + "a.bmp").c_str(), variant.c_str());
  EXPECT_EQ(answer.owner, TFileOwner::kOtherProject);
  EXPECT_EQ(answer.otherProject, original);
  EXPECT_EQ(FileOwnership((r.site + "c.bmp").c_str(), variant.c_str()).owner, TFileOwner::kProject);
  EXPECT_EQ(FileOwnership((r.site + "c.bmp").c_str(), original.c_str()).owner, TFileOwner::kOtherProject);
}

// A file claimed in a folder passes over every name another project there records, also for a file that
// is gone: a variant's new file took such a name, and the other project then showed the variant's
// picture under its own drawing. A backup is no project; the project itself is left out.
TEST(AddNamesRecordedIn, GivesTheNamesEveryOtherProjectOfTheFolderRecords) {
  TVariantRig r;
  fs::copy_file(r.site + "site_v2.vpj", r.site + "old.~vpj");
  fs::remove(r.site + "c.bmp");
  const auto names = [&](const char* project) {
    std::vector<std::string> out;
    EXPECT_EQ(AddNamesRecordedIn(r.site.c_str(), project, out), kOk);
    std::sort(out.begin(), out.end());
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names((r.site + "site.vpj").c_str()), (Names{"a.bmp", "b.bmp", "c.bmp", "p.jpg"}));
  EXPECT_EQ(names((r.site + "site_v2.vpj").c_str()), (Names{"a.bmp", "b.bmp", "p.jpg"}));
  EXPECT_EQ(names(nullptr).size(), 7u);
  std::vector<std::string> out;
  EXPECT_EQ(AddNamesRecordedIn(nullptr, nullptr, out), kInvalidArg);
}

// A project moved with its folder still records the old folder: a name whose file is gone names the
// file of that name beside the project, where the project looks for it.
TEST(FileOwnership, AMovedProjectNamesTheFilesBesideItByTheirNames) {
  TVariantRig r;
  fs::rename(r.site, r.folder.File("moved"));
  const std::string moved = r.folder.File("moved") + "/";
  EXPECT_EQ(FileOwnership((moved + "a.bmp").c_str(), (moved + "site_v2.vpj").c_str()).owner, TFileOwner::kOtherProject);
  EXPECT_EQ(FileOwnership((moved + "c.bmp").c_str(), (moved + "site_v2.vpj").c_str()).owner, TFileOwner::kProject);
}

// Deleting images through the variant, and then through the original, deletes only the files no other
// project beside names: every other file of the folder stays byte for byte.
TEST(IVantorProjectRemove, ADeletionLeavesEveryFileAnotherProjectBesideNames) {
  TVariantRig r;
  const auto before = FolderFiles(r.site);
  const Testing::SrcImageRef source = SourceAt(*r.project, 0);
  ASSERT_EQ(source->RemoveComputedImage(0, 1), kOk); // a.bmp, the original's too
  ASSERT_EQ(r.project->RemoveSourceImage(0, 1), kOk); // b.bmp (the original's) and c.bmp (its own)
  auto after = before;
  after.erase("c.bmp");
  EXPECT_EQ(FolderFiles(r.site), after);

  // The original, reopened, finds every file it names; deleting its images now deletes them, as the
  // variant, saved, names none of them any more.
  ASSERT_EQ(r.project->SaveToFile((r.site + "site_v2.vpj").c_str(), 0x30000), kOk);
  auto original = MakeProject();
  ASSERT_EQ(original->LoadFromFile((r.site + "site.vpj").c_str(), nullptr), kOk);
  ASSERT_EQ(original->RemoveSourceImage(0, 1), kOk);
  after = FolderFiles(r.site);
  EXPECT_EQ(after.count("a.bmp") + after.count("b.bmp"), 0u);
  EXPECT_EQ(after.at("p.jpg"), before.at("p.jpg")) << "a photograph is never deleted";
}

// A name through a link and ".." is the file the system opened: the folder above the link's target,
// where the project's new files go and where they are its own.
TEST(IVantorProjectFile, ANameThroughALinkAndDotDotIsTheFileTheSystemOpened) {
  const OrtivexTest::TTempFolder folder;
  fs::create_directories(folder.File("real/deep"));
  fs::create_directory_symlink(folder.File("real/deep"), folder.File("link"));
  const std::string opened = fs::canonical(folder.File("real")).string() + "/site.vpj";
  auto project = MakeProject();
  AddSource(*project);
  const std::string given = folder.File("link/../site.vpj");
  ASSERT_EQ(project->SaveToFile(given.c_str(), 0x30000), kOk);
  ASSERT_TRUE(fs::exists(opened));
  EXPECT_FALSE(fs::exists(folder.File("site.vpj"))) << "the name taken apart as text is another file";
  char name[kPrjFileNameRoom] = {};
  ASSERT_EQ(project->GetFileName(name, nullptr), kOk);
  EXPECT_EQ(std::string(name), opened);
  auto reopened = MakeProject();
  ASSERT_EQ(reopened->LoadFromFile(given.c_str(), nullptr), kOk);
  ASSERT_EQ(reopened->GetFileName(name, nullptr), kOk);
  EXPECT_EQ(std::string(name), opened);
  // Its files are those beside the file it opened.
  Write(folder.File("real/r.bmp"), "picture");
  EXPECT_EQ(FileOwnership(folder.File("real/r.bmp").c_str(), name).owner, TFileOwner::kProject);
}

}  // namespace
}  // namespace VantorLib
