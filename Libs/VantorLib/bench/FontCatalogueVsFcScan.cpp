// The TrueType catalogue against fontconfig's own scan of the same files (FcFileScan, what fc-scan
// runs): the whole catalogue of the installed fonts against a scan of the installed TrueType files,
// then the catalogue's font-file map (each registered file's naming table read for its full name)
// over those files and 1,000 more names of them (symbolic links in the bench folder, so that the
// copies cost no memory; both sides open the same files through them).
#include "Fundal/testing/TComparison.h"
#include "SysFonts/IFontSystem.h"
#include "VantorLib/TTTFontList.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kCopies = 1000;
constexpr int kRepetitions = 5;

class TFixedFiles final : public SysFonts::IFontSystem {
public:
  explicit TFixedFiles(std::vector<SysFonts::TRegisteredFont> files) : files_(std::move(files)) {}
  void EnumFonts(const std::function<void(const SysFonts::TEnumFont&)>&) const override {}
  std::vector<SysFonts::TRegisteredFont> RegisteredFonts() const override { return files_; }
  std::string FontsFolder() const override { return "/"; }

private:
  std::vector<SysFonts::TRegisteredFont> files_;
};

std::vector<std::string> InstalledTrueTypeFiles() {
  std::vector<std::string> files;
  for (const SysFonts::TRegisteredFont& font : SysFonts::InstalledFonts().RegisteredFonts())
    if (std::filesystem::path(font.file).extension() == ".ttf") files.push_back(font.file);
  return files;
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> installed = InstalledTrueTypeFiles();
  if (installed.empty()) {
    std::printf("no installed TrueType files\n");
    return 0;
  }
  const OrtivexBench::TBenchFolder folder(argc, argv);
  std::vector<SysFonts::TRegisteredFont> files;
  for (const std::string& file : installed) files.push_back({file, file});
  for (int i = 0; i < kCopies; ++i) {
    const std::string link = folder.File(("copy-" + std::to_string(i) + ".ttf").c_str());
    std::filesystem::create_symlink(installed[static_cast<size_t>(i) % installed.size()], link);
    files.push_back({"Copy " + std::to_string(i), link});
  }
  std::printf("%zu files (%zu installed TrueType files and %d links to them), 1 core\n", files.size(),
              installed.size(), kCopies);
  const TFixedFiles system(files);

  OrtivexBench::Compare(
      "installed catalogue vs FcFileScan", kRepetitions,
      [&] {
        TTTFontList list;
        list.Enumerate();
      },
      [&] {
        FcFontSet* set = FcFontSetCreate();
        for (const std::string& file : installed)
          FcFileScan(set, nullptr, nullptr, nullptr, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue);
        FcFontSetDestroy(set);
      });

  int oursNamed = 0;
  int peerScanned = 0;
  OrtivexBench::Compare(
      "font-file map vs FcFileScan", kRepetitions,
      [&] {
        TTTFontFileMap map;
        map.Build(&system);
        oursNamed = 0;
        for (int i = 0; i < map.GetCount(); ++i) {
          TTTFontFileInfo entry;
          map.GetEntry(i, &entry);
          oursNamed += entry.fullName.empty() ? 0 : 1;
        }
      },
      [&] {
        FcFontSet* set = FcFontSetCreate();
        for (const SysFonts::TRegisteredFont& file : files)
          FcFileScan(set, nullptr, nullptr, nullptr, reinterpret_cast<const FcChar8*>(file.file.c_str()), FcTrue);
        peerScanned = set->nfont;
        FcFontSetDestroy(set);
      });
  std::printf("named by ours %d, faces scanned by fontconfig %d\n", oursNamed, peerScanned);
  return 0;
}
