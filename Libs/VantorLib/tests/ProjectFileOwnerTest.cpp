// Whose a file in a project's folder is: the project's own only where no other project file there names
// it (a variant saved beside the original names the same computed files); a deletion through either
// project leaves every file the other names, byte for byte.
#include "Fundal/testing/PlainUserScope.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/ProjectFileOwner.h"
#include "VantorProjectFixtures.h"
#include "Vcl/tests/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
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
    const TFileOwnership answer = FileOwnership(c.file.c_str(), c.project.c_str(), TFileOrigin::kMade);
    EXPECT_EQ(answer.owner, c.owner);
    EXPECT_EQ(answer.otherProject, c.other);
  }
  EXPECT_EQ(FileOwnership(nullptr, variant.c_str(), TFileOrigin::kMade).owner, TFileOwner::kElsewhere);
}

// A variant saved under the program's extension beside a project of an earlier one (".prj") shares its
// files all the same: a project is told by its header, not by its extension.
TEST(FileOwnership, AProjectBesideIsOneWhateverItsExtension) {
  TVariantRig r;
  const std::string original = r.site + "site.prj", variant = r.site + "site_v2.vpj";
  fs::rename(r.site + "site.vpj", original);
  const TFileOwnership answer =
      FileOwnership((r.site + "a.bmp").c_str(), variant.c_str(), TFileOrigin::kMade);
  EXPECT_EQ(answer.owner, TFileOwner::kOtherProject);
  EXPECT_EQ(answer.otherProject, original);
  EXPECT_EQ(FileOwnership((r.site + "c.bmp").c_str(), variant.c_str(), TFileOrigin::kMade).owner,
            TFileOwner::kProject);
  EXPECT_EQ(FileOwnership((r.site + "c.bmp").c_str(), original.c_str(), TFileOrigin::kMade).owner,
            TFileOwner::kOtherProject);
}

// A file the project found where it lies (a photo added without its copy) is the user's: never its own to
// rewrite or delete, whatever names it; one it copied or made is its own where no other project names it.
TEST(FileOwnership, AFileTheProjectFoundWhereItLiesIsTheUsers) {
  TVariantRig r;
  const std::string variant = r.site + "site_v2.vpj";
  fs::create_directory(r.folder.File("elsewhere"));
  struct Case {
    std::string file;
    TFileOrigin origin;
    TFileOwner owner;
  };
  const Case kCases[] = {
      {r.site + "c.bmp", TFileOrigin::kFound, TFileOwner::kUsers},
      {r.site + "c.bmp", TFileOrigin::kCopied, TFileOwner::kProject},
      {r.site + "c.bmp", TFileOrigin::kMade, TFileOwner::kProject},
      {r.site + "a.bmp", TFileOrigin::kFound, TFileOwner::kUsers},
      {r.site + "a.bmp", TFileOrigin::kCopied, TFileOwner::kOtherProject},
      {r.folder.File("elsewhere/c.bmp"), TFileOrigin::kFound, TFileOwner::kElsewhere},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file + " of origin " + std::to_string(int(c.origin)));
    EXPECT_EQ(FileOwnership(c.file.c_str(), variant.c_str(), c.origin).owner, c.owner);
  }
}

// A file beside that may be a project but cannot be read whole may name any file of the folder: each is
// kept, naming that file and why. A project that names the file in what it holds is named first; a cut
// after both image lists (in the thumbnails) has lost no name; a file of another extension that cannot be
// opened is no project; a killed save's hidden temporary (a whole project inside) is none either. What
// used to go wrong: each of these counted as naming nothing, and the variant deleted or turned the file.
TEST(FileOwnership, AFileBesideThatCannotBeReadWholeKeepsEveryFileAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<std::string(TVariantRig&)>
        make;  // makes the file beside; answers the file named as the cause
    TFileOwner owner;
    TNotKnownCause cause;
  };
  const auto cutAt = [](TVariantRig& r, const char* name, size_t size) {
    const std::string whole = Bytes(r.site + "site.vpj");
    Write(r.site + name, whole.substr(0, size));
    return r.site + name;
  };
  const Case kCases[] = {
      {"a project cut in its computed images' list",
       [&](TVariantRig& r) {
         return cutAt(r, "cut.vpj", Bytes(r.site + "site.vpj").find("CImL") + 4 + 8 + 12 + 100);
       },
       TFileOwner::kNotKnown, TNotKnownCause::kCut},
      {"a project cut before its computed images' list",
       [&](TVariantRig& r) { return cutAt(r, "cut.vpj", Bytes(r.site + "site.vpj").find("CImL") - 8); },
       TFileOwner::kNotKnown, TNotKnownCause::kCut},
      {"a project cut in its thumbnails",
       [&](TVariantRig& r) {
         cutAt(r, "cut.vpj", Bytes(r.site + "site.vpj").find("SThL") + 20);
         return std::string();
       },
       TFileOwner::kProject, TNotKnownCause::kNone},
      {"a project file that cannot be opened",
       [](TVariantRig& r) {
         fs::copy_file(r.site + "site.vpj", r.site + "theirs.VPJ");
         fs::permissions(r.site + "theirs.VPJ", fs::perms::none);
         return r.site + "theirs.VPJ";
       },
       TFileOwner::kNotKnown, TNotKnownCause::kUnreadable},
      {"another file that cannot be opened",
       [](TVariantRig& r) {
         Write(r.site + "notes.txt", "private");
         fs::permissions(r.site + "notes.txt", fs::perms::none);
         return std::string();
       },
       TFileOwner::kProject, TNotKnownCause::kNone},
      {"a killed save's temporary",
       [](TVariantRig& r) {
         fs::copy_file(r.site + "site_v2.vpj", r.site + ".~0123456789abcdef-Ab12Cd");
         return std::string();
       },
       TFileOwner::kProject, TNotKnownCause::kNone},
      {"a folder that cannot be listed",
       [](TVariantRig& r) {
         fs::permissions(r.site, fs::perms::owner_write | fs::perms::owner_exec);
         return r.site.substr(0, r.site.size() - 1);
       },
       TFileOwner::kNotKnown, TNotKnownCause::kFolderUnlisted},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TVariantRig r;
    // c.bmp: only the variant names it, its own; a.bmp: the original names it too.
    const std::string variant = r.site + "site_v2.vpj", own = r.site + "c.bmp", shared = r.site + "a.bmp";
    const std::string cause = c.make(r);
    const auto judge = [&](const std::string& file) {
      const Fundal::Testing::TPlainUserScope plain;
      return FileOwnership(file.c_str(), variant.c_str(), TFileOrigin::kMade);
    };
    const TFileOwnership answer = judge(own);
    EXPECT_EQ(answer.owner, c.owner);
    EXPECT_EQ(answer.cause, c.cause);
    EXPECT_EQ(answer.otherProject, cause);
    if (c.cause == TNotKnownCause::kUnreadable || c.cause == TNotKnownCause::kFolderUnlisted) {
      EXPECT_EQ(answer.error, std::errc::permission_denied);
    }
    if (c.cause != TNotKnownCause::kFolderUnlisted) {
      EXPECT_EQ(judge(shared).owner, TFileOwner::kOtherProject) << "a project that names it is named first";
    }
    fs::permissions(r.site, fs::perms::owner_all);
  }
}

// A project beside whose records hold Windows paths (a drive and backslashes) names the files lying
// beside it by their file names, as it finds them when opened; a claim passes over those names.
TEST(FileOwnership, AProjectBesideNamesAFileRecordedOnWindowsByItsName) {
  TVariantRig r;
  auto windows = MakeProject();
  AddSource(*windows, "C:\\Rilievi\\p.jpg");
  AddComputed(*SourceAt(*windows, 0), kCmpKindRectified, "C:\\Rilievi\\c.bmp");
  ASSERT_EQ(windows->SaveToFile((r.site + "rilievo.vpj").c_str(), 0x30000), kOk);
  const TFileOwnership answer =
      FileOwnership((r.site + "c.bmp").c_str(), (r.site + "site_v2.vpj").c_str(), TFileOrigin::kMade);
  EXPECT_EQ(answer.owner, TFileOwner::kOtherProject);
  EXPECT_EQ(answer.otherProject, r.site + "rilievo.vpj");
  std::vector<std::string> names;
  ASSERT_EQ(AddNamesRecordedIn(r.site.c_str(), (r.site + "site_v2.vpj").c_str(), names), kOk);
  EXPECT_NE(std::find(names.begin(), names.end(), "c.bmp"), names.end());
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
  EXPECT_EQ(
      FileOwnership((moved + "a.bmp").c_str(), (moved + "site_v2.vpj").c_str(), TFileOrigin::kMade).owner,
      TFileOwner::kOtherProject);
  EXPECT_EQ(
      FileOwnership((moved + "c.bmp").c_str(), (moved + "site_v2.vpj").c_str(), TFileOrigin::kMade).owner,
      TFileOwner::kProject);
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
  EXPECT_EQ(FileOwnership(folder.File("real/r.bmp").c_str(), name, TFileOrigin::kMade).owner,
            TFileOwner::kProject);
}

}  // namespace
}  // namespace VantorLib
