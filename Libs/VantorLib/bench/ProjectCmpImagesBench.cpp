// Projects of 10^3 to 10^4 computed images: adding them through their source image (each then
// fetched by identifier, as the program does after a rectification) and loading the saved project.
// Both are linear in the number of computed images.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pixora/IImgIOExpertImp.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "VantorLib/VantorImageRecords.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace VantorLib;
using ProjectPtr = Fundal::TOwnedPtr<IVantorProjectImp>;

// The image expert is freed here only after the project's constructor has received it, so the
// order of these lines matters.
ProjectPtr NewProject() {
  auto* expert = new Pixora::IImgIOExpertImp();
  ProjectPtr project(new IVantorProjectImp(expert));
  Fundal::StdClassFree(expert);
  return project;
}

// The record starts zeroed and at most size - 1 characters are copied, so an overlong name is cut
// but still ends in a null.
Pixora::IIL_IMGINFO Info(const char* name) {
  Pixora::IIL_IMGINFO info{};
  info.size = sizeof info;
  std::strncpy(info.fileName, name, sizeof info.fileName - 1);
  info.width = 640;
  info.height = 480;
  return info;
}

// One source image with n rectified images.
void AddComputedImages(IVantorProjectImp& project, int64_t n) {
  const Pixora::IIL_IMGINFO info = Info("photo.jpg");
  uint32_t sourceId = 0;
  project.AddSourceImage(&info, &sourceId);
  IVantorSrcImage* source = nullptr;
  project.GetSourceImageByID(sourceId, &source);
  const Pixora::IIL_IMGINFO computedInfo = Info("rect.jpg");
  for (int64_t i = 0; i < n; ++i) {
    uint32_t id = 0;
    // All n images share one file name, so the id written here is what tells them apart in the
    // lookup below.
    source->AddComputedImage(kCmpKindRectified, &computedInfo, &id);
    IVantorCmpImage* computed = nullptr;
    source->GetComputedImageByID(id, &computed);
    computed->SetFileName("rect.jpg");
    // Balances the lookup in the same pass; without it n references would be left when the project
    // is destroyed.
    computed->Release();
  }
  source->Release();
}

void AddComputed(benchmark::State& state) {
  for (auto _ : state) {
    ProjectPtr project = NewProject();
    AddComputedImages(*project, state.range(0));
    // The project is destroyed by hand while the clock is stopped; left to the end of the scope,
    // its teardown would be timed. Creating the empty project does count.
    state.PauseTiming();
    project.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

void LoadComputed(benchmark::State& state) {
  // The count is part of the name, as in cmpbench2000.vpr, so the sizes don't overwrite each
  // other's file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("cmpbench" + std::to_string(state.range(0)) + ".vpr"))
          .string();
  {
    ProjectPtr project = NewProject();
    AddComputedImages(*project, state.range(0));
    // A failed save makes the loop below run no passes, yet control still reaches the removal of
    // the file.
    if (project->SaveToFile(path.c_str(), 0x30000) != Fundal::kOk) state.SkipWithError("save failed");
  }
  for (auto _ : state) {
    ProjectPtr project = NewProject();
    uint32_t version = 0;
    if (project->LoadFromFile(path.c_str(), &version) != Fundal::kOk) state.SkipWithError("load failed");
    state.PauseTiming();
    project.reset();
    state.ResumeTiming();
  }
  std::remove(path.c_str());
  state.SetComplexityN(state.range(0));
}

// Complexity() without an argument picks the best-fitting growth curve from the three sizes, using
// the n each run reports through SetComplexityN.
BENCHMARK(AddComputed)->Arg(2000)->Arg(8000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(LoadComputed)->Arg(2000)->Arg(8000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
