// The project file against copying its bytes: seeded projects of 10^5 and 10^6 vectors of mixed kinds
// (about ten vertices each, some texts, hatches and splines; about 150 MB a 10^5) are saved and loaded
// a few times (with an argument: that many vectors only). Our save (which flushes the file to disk
// before renaming it over the old one) is timed against `cp` of the saved file followed by `sync` of
// the copy, our load against `cp` of it to /dev/null. Each load runs in a fresh process of this program
// (`--load <file>`), which also reports its user and system CPU time, its peak memory above what it
// held before loading and the memory the loaded model keeps. Prints the medians and our throughput over cp's
// (the target is at least 0.5 for each, the load time linear in the vectors, and the peak at most the file
// size plus the model). `--save <count> <file>` only writes such a project, for profiling loads of it.
#include "Contara/IRecList.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pixora/IImgIOExpertImp.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorVectorsImp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

using namespace VantorLib;
using Clock = std::chrono::steady_clock;

void Draw(IVantorVectorsImp& vectors, int count) {
  std::mt19937 random(26);
  std::uniform_int_distribution<int> kinds(1, 13), vertices(6, 14);
  std::uniform_real_distribution<double> coordinate(0.0, 5000.0);
  vectors.NeedVectorsList();
  for (int i = 0; i < count; ++i) {
    VS_VANTORVECTOR* vector = nullptr;
    const int kind = kinds(random);
    vectors.AppendRecord({kind, 0}, &vector, nullptr);
    char code[16];
    std::snprintf(code, sizeof code, "V%d", i);
    vectors.SetRecordCode(*vector, code);
    vector->uniqueId = uint32_t(i + 1);
    if (kind == kVectorText) {
      vector->text = static_cast<char*>(std::malloc(16));
      std::strcpy(vector->text, "label of a room");
    }
    for (int v = vertices(random); v > 0; --v) {
      VS_VANTORVECTORVERTEX vertex{};
      vertex.image = {coordinate(random), coordinate(random)};
      vertex.world = {vertex.image.x * 0.01, vertex.image.y * 0.01, 0.0};
      vector->vertices->Append(&vertex, nullptr);
    }
  }
  vectors.SetNextUniqueID(uint32_t(count + 1));
}

double Seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0.0;
  char line[256];
  double kilobytes = 0.0;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, field, length) == 0 && line[length] == ':')
      kilobytes = std::atof(line + length + 1);
  std::fclose(status);
  return kilobytes * 1024.0;
}

// The process's user and system CPU seconds so far.
std::pair<double, double> CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// The child's work: one load, printed as "seconds peak model user system" (bytes above what the
// process held before, CPU seconds of the load).
int LoadOnce(const char* path) {
  const double before = StatusBytes("VmRSS");
  Fundal::TOwnedPtr<IVantorProjectImp> loaded(new IVantorProjectImp(nullptr));
  const auto [userBefore, systemBefore] = CpuSeconds();
  const double seconds = Seconds([&] {
    if (loaded->LoadFromFile(path, nullptr) != Fundal::kOk) std::fprintf(stderr, "load failed\n");
  });
  const auto [user, system] = CpuSeconds();
  std::printf("%.6f %.0f %.0f %.6f %.6f\n", seconds, StatusBytes("VmHWM") - before,
              StatusBytes("VmRSS") - before, user - userBefore, system - systemBefore);
  return 0;
}

struct TLoadRun {
  double seconds = 0.0, peak = 0.0, model = 0.0, user = 0.0, system = 0.0;
};

TLoadRun LoadInChild(const std::string& self, const std::string& path) {
  TLoadRun run;
  std::FILE* child = popen(("'" + self + "' --load '" + path + "'").c_str(), "r");
  if (child == nullptr || std::fscanf(child, "%lf %lf %lf %lf %lf", &run.seconds, &run.peak, &run.model,
                                      &run.user, &run.system) != 5)
    std::fprintf(stderr, "load child failed\n");
  if (child != nullptr) pclose(child);
  return run;
}

// A project of one source image holding `count` drawn vectors.
Fundal::TOwnedPtr<IVantorProjectImp> DrawnProject(int count) {
  auto* expert = new Pixora::IImgIOExpertImp();
  Fundal::TOwnedPtr<IVantorProjectImp> project(new IVantorProjectImp(expert));
  Fundal::StdClassFree(expert);
  Pixora::IIL_IMGINFO info{};
  info.size = sizeof info;
  std::strcpy(info.fileName, "photo.jpg");
  uint32_t id = 0;
  project->AddSourceImage(&info, &id);
  VS_SRCIMAGE* source = nullptr;
  project->GetSrcImageRecByID(id, &source, nullptr);
  Draw(*source->image.vectors, count);
  return project;
}

void CompareAt(int count, int repetitions, const std::string& self, const std::filesystem::path& folder) {
  const std::string saved = (folder / "project.vpr").string(), copy = (folder / "copy.vpr").string();
  std::vector<double> save, copySync, load, copyNull, peak, model, user, system;
  {
    const Fundal::TOwnedPtr<IVantorProjectImp> project = DrawnProject(count);
    for (int i = 0; i < repetitions; ++i) {
      save.push_back(Seconds([&] {
        if (project->SaveToFile(saved.c_str(), 0) != Fundal::kOk) std::fprintf(stderr, "save failed\n");
      }));
      copySync.push_back(Seconds([&] { Run("cp '" + saved + "' '" + copy + "' && sync '" + copy + "'"); }));
    }
  }
  for (int i = 0; i < repetitions; ++i) {
    const TLoadRun run = LoadInChild(self, saved);
    load.push_back(run.seconds);
    peak.push_back(run.peak);
    model.push_back(run.model);
    user.push_back(run.user);
    system.push_back(run.system);
    copyNull.push_back(Seconds([&] { Run("cp '" + saved + "' /dev/null"); }));
  }
  const double megabytes = double(std::filesystem::file_size(saved)) / 1e6;
  std::printf("project file of %d vectors, %.1f MB, median of %d runs\n", count, megabytes, repetitions);
  std::printf("  save %.3f s, cp + sync %.3f s: throughput ours/cp %.2f (target >= 0.5)\n", Median(save),
              Median(copySync), Median(copySync) / Median(save));
  std::printf("  load %.3f s (%.2f us a vector), cp to /dev/null %.3f s: throughput ours/cp %.2f "
              "(target >= 0.5)\n",
              Median(load), Median(load) / count * 1e6, Median(copyNull), Median(copyNull) / Median(load));
  std::printf("  load CPU time: user %.3f s, system %.3f s\n", Median(user), Median(system));
  std::printf("  load peak %.1f MB above the start, the model keeps %.1f MB: peak - model %.1f MB, the "
              "file %.1f MB\n",
              Median(peak) / 1e6, Median(model) / 1e6, (Median(peak) - Median(model)) / 1e6, megabytes);
  std::filesystem::remove(saved);
  std::filesystem::remove(copy);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--load") == 0) return LoadOnce(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--save") == 0)  // a file to profile loads of
    return DrawnProject(std::atoi(argv[2]))->SaveToFile(argv[3], 0) == Fundal::kOk ? 0 : 1;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ortivex-prj-bench";
  std::filesystem::create_directories(folder);
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  if (argc == 2) {  // one size only
    CompareAt(std::atoi(argv[1]), 3, self, folder);
  } else {
    CompareAt(100000, 5, self, folder);
    CompareAt(1000000, 3, self, folder);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
