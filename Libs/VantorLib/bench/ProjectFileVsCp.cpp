// The project file against copying its bytes: a seeded project of 10^5 vectors of mixed kinds (about
// ten vertices each, some texts, hatches and splines; about 150 MB) is saved and loaded five times.
// Our save (which flushes the file to disk before renaming it over the old one) is timed against
// `cp` of the saved file followed by `sync` of the copy, our load against `cp` of it to /dev/null.
// Prints the medians and our throughput over cp's (the target is at least 0.5 for each).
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
#include <vector>

namespace {

using namespace VantorLib;
using Clock = std::chrono::steady_clock;

constexpr int kVectors = 100000;
constexpr int kRepetitions = 5;

void Draw(IVantorVectorsImp& vectors) {
  std::mt19937 random(26);
  std::uniform_int_distribution<int> kinds(1, 13), vertices(6, 14);
  std::uniform_real_distribution<double> coordinate(0.0, 5000.0);
  vectors.NeedVectorsList();
  for (int i = 0; i < kVectors; ++i) {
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
  vectors.SetNextUniqueID(kVectors + 1);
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

}  // namespace

int main() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ortivex-prj-bench";
  std::filesystem::create_directories(folder);
  const std::string saved = (folder / "project.vpr").string(), copy = (folder / "copy.vpr").string();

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
  Draw(*source->image.vectors);

  std::vector<double> save, copySync, load, copyNull;
  for (int i = 0; i < kRepetitions; ++i) {
    save.push_back(Seconds([&] {
      if (project->SaveToFile(saved.c_str(), 0) != Fundal::kOk) std::fprintf(stderr, "save failed\n");
    }));
    copySync.push_back(Seconds([&] { Run("cp '" + saved + "' '" + copy + "' && sync '" + copy + "'"); }));
    Fundal::TOwnedPtr<IVantorProjectImp> loaded(new IVantorProjectImp(nullptr));
    load.push_back(Seconds([&] {
      if (loaded->LoadFromFile(saved.c_str(), nullptr) != Fundal::kOk) std::fprintf(stderr, "load failed\n");
    }));
    copyNull.push_back(Seconds([&] { Run("cp '" + saved + "' /dev/null"); }));
  }
  const double megabytes = double(std::filesystem::file_size(saved)) / 1e6;
  std::printf("project file of %d vectors, %.1f MB, median of %d runs\n", kVectors, megabytes, kRepetitions);
  std::printf("save %.3f s, cp + sync %.3f s: throughput ours/cp %.2f (target >= 0.5)\n", Median(save),
              Median(copySync), Median(copySync) / Median(save));
  std::printf("load %.3f s, cp to /dev/null %.3f s: throughput ours/cp %.2f (target >= 0.5)\n", Median(load),
              Median(copyNull), Median(copyNull) / Median(load));
  std::filesystem::remove_all(folder);
  return 0;
}
