// Builders shared by the project-model tests: a project over an image I/O expert without format rows,
// image information records, source and computed images held for the test's scope, and the modified
// flag as a bool.
#pragma once

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Pixora/IImgIOExpertImp.h"
#include "Pixora/PixoraTypes.h"
#include "VantorLib/IVantorCmpImageImp.h"
#include "VantorLib/IVantorMosaicImageImp.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImageImp.h"
#include "VantorLibFixtures.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

namespace VantorLib::Testing {

using ProjectPtr = Fundal::TOwnedPtr<IVantorProjectImp>;
using SrcImageRef = TRef<IVantorSrcImage>;
using CmpImageRef = TRef<IVantorCmpImage>;
using RectifiedRef = TRef<IVantorRectifiedImage>;

// A new project; the project holds the only reference to its expert.
inline ProjectPtr MakeProject() {
  auto* expert = new Pixora::IImgIOExpertImp();
  ProjectPtr project(new IVantorProjectImp(expert));
  Fundal::StdClassFree(expert);
  return project;
}

inline Pixora::IIL_IMGINFO ImgInfo(const char* fileName, uint32_t width = 640, uint32_t height = 480) {
  Pixora::IIL_IMGINFO info{};
  info.size = sizeof info;
  std::strncpy(info.fileName, fileName, sizeof info.fileName - 1);
  info.width = width;
  info.height = height;
  return info;
}

inline uint32_t AddSource(IVantorProject& project, const char* fileName = "photo.jpg", uint32_t width = 640,
                          uint32_t height = 480) {
  const Pixora::IIL_IMGINFO info = ImgInfo(fileName, width, height);
  uint32_t id = 0;
  EXPECT_EQ(project.AddSourceImage(&info, &id), Fundal::kOk);
  return id;
}

inline SrcImageRef SourceAt(IVantorProject& project, uint32_t index) {
  IVantorSrcImage* image = nullptr;
  EXPECT_EQ(project.GetSourceImage(index, &image), Fundal::kOk);
  return SrcImageRef::Adopt(image);
}

inline uint32_t AddComputed(IVantorSrcImage& source, uint32_t kind, const char* fileName = "rect.jpg") {
  const Pixora::IIL_IMGINFO info = ImgInfo(fileName);
  uint32_t id = 0;
  EXPECT_EQ(source.AddComputedImage(kind, &info, &id), Fundal::kOk);
  return id;
}

inline CmpImageRef ComputedByID(IVantorSrcImage& source, uint32_t id) {
  IVantorCmpImage* image = nullptr;
  EXPECT_EQ(source.GetComputedImageByID(id, &image), Fundal::kOk);
  return CmpImageRef::Adopt(image);
}

// A project with one source image and one rectified image of it, held for the test.
struct TRectifiedRig {
  ProjectPtr project = MakeProject();
  SrcImageRef source;
  CmpImageRef computed;
  IVantorRectifiedImage* rectified = nullptr;  // the computed image's rectified interface

  TRectifiedRig() {
    AddSource(*project);
    source = SourceAt(*project, 0);
    computed = ComputedByID(*source, AddComputed(*source, kCmpKindRectified));
    rectified = Fundal::CastTo<IVantorRectifiedImage, IVantorRectifiedImageImp>(computed.get());
    project->SetModified(0);
  }
};

// A control point coded `prefix` and `number` at `pixel`, its survey `object`, added to `image`.
inline void AddControlPoint(IVantorRectifiedImage& image, const char* prefix, size_t number, const Fundal::T_POINT2D& pixel,
                            const Fundal::T_POINT3D& object, uint32_t flags = 0) {
  VantorRctfdGCPoint point{};
  point.size = sizeof point;
  point.id = 0xFFFFFFFF;
  std::snprintf(point.code, sizeof point.code, "%s%zu", prefix, number);
  point.photoPt = pixel;
  point.objPt = object;
  point.flags = flags;
  EXPECT_EQ(image.AddGCPoint(&point, nullptr), Fundal::kOk);
}

inline bool Modified(Fundal::IStdDataInterface& object) { return object.CheckModified() == Fundal::kOk; }

}  // namespace VantorLib::Testing
