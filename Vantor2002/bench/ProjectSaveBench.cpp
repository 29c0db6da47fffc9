// The file work of the program's project save on projects of 10^4 to 3 x 10^5 drawn polylines (about
// 14 to 420 MB): the check of the file on disk against the last save (its checksum read), the backup,
// the write (flushed to disk before it replaces the file) and the stamp kept for the next check. "Now"
// as the save does it: the backup a second name of the file, the stamp's checksum the one taken while
// writing, and the writes heard by an observer, as the save's progress window hears them (the flush
// then reports while it lasts). "Before" as it did until then: the backup a copy, the stamp's checksum
// read from the file again. "WriteAlone" is the write without the rest, the least a save costs. The
// files go to $TMPDIR (or /tmp): give it a folder on the disk to be measured.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pixora/IImgIOExpertImp.h"
#include "Streamel/IFIOOStreamImp.h"
#include "Toolra/FileNames.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorVector.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorImageRecords.h"
#include "Win32/Win32File.h"
#include "dialogs/ProjectFileStamp.h"

namespace {

using Fundal::kOk;

// One source image holding `count` polylines of ten vertices each.
Fundal::TOwnedPtr<VantorLib::IVantorProjectImp> DrawnProject(int64_t count) {
  auto* expert = new Pixora::IImgIOExpertImp();
  Fundal::TOwnedPtr<VantorLib::IVantorProjectImp> project(new VantorLib::IVantorProjectImp(expert));
  Fundal::StdClassFree(expert);
  Pixora::IIL_IMGINFO info{};
  info.size = sizeof info;
  std::snprintf(info.fileName, sizeof info.fileName, "facade.jpg");
  uint32_t id = 0;
  VantorLib::VS_SRCIMAGE* source = nullptr;
  if (project->AddSourceImage(&info, &id) != kOk || project->GetSrcImageRecByID(id, &source, nullptr) != kOk)
    return {};
  source->image.vectors->NeedVectorsList();
  const VantorLib::VantorVectorKind polyline{VantorLib::kVectorPolyline, 0};
  for (int64_t k = 0; k < count; ++k) {
    VantorLib::IVantorVector* made = nullptr;
    if (source->image.vectors->NewVector(&polyline, &made, nullptr, nullptr) != kOk) return {};
    const auto vector = Fundal::TRefPtr<VantorLib::IVantorVector>::Adopt(made);
    for (int v = 0; v < 10; ++v) {
      const double x = double(k % 4000) + v, y = double(k / 4000) + 0.5 * v;
      const VantorLib::VantorVectorVertex vertex{sizeof vertex, {x, y}, {0.01 * x, 0.01 * y, 0.0}};
      vector->AddVtx(&vertex, nullptr);
    }
  }
  return project;
}

enum class TSave { kNow, kBefore, kWriteAlone };

template <TSave Kind>
void SaveProject(benchmark::State& state) {
  const auto project = DrawnProject(state.range(0));
  if (project == nullptr) return state.SkipWithError("the project could not be drawn");
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ortivex-save-bench";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "facade.vpj").string();
  if (project->SaveToFile(file.c_str(), 0x30000) != kOk) return state.SkipWithError("save failed");
  Vantor::TFileStamp stamp = Vantor::StampOf(file);
  // What the progress window does with a report (a look at the clock) costs nothing beside a save.
  std::optional<Win32::TWriteProgress> heard;
  if (Kind == TSave::kNow)
    heard.emplace([](uint64_t written, bool flushing) { benchmark::DoNotOptimize(written + flushing); });
  for (auto _ : state) {
    if (Kind == TSave::kWriteAlone) {
      if (project->SaveToFile(file.c_str(), 0x30000) != kOk) return state.SkipWithError("save failed");
      continue;
    }
    if (Vantor::ChangedSince(stamp, Vantor::StampOf(file))) return state.SkipWithError("changed on disk");
    Toolra::TBackupCopy backup;
    const bool made = Kind == TSave::kNow ? backup.Link(file.c_str()) : backup.Make(file.c_str());
    if (!made) return state.SkipWithError("no backup");
    Streamel::IFIOOStreamImp::ForgetReplacementDigest();
    if (project->SaveToFile(file.c_str(), 0x30000) != kOk) return state.SkipWithError("save failed");
    backup.Keep();
    stamp = Kind == TSave::kNow ? Vantor::StampOfWritten(file) : Vantor::StampOf(file);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(file)));
  std::filesystem::remove_all(folder);
}

void Now(benchmark::State& state) { SaveProject<TSave::kNow>(state); }
void Before(benchmark::State& state) { SaveProject<TSave::kBefore>(state); }
void WriteAlone(benchmark::State& state) { SaveProject<TSave::kWriteAlone>(state); }

BENCHMARK(Now)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Before)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteAlone)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
