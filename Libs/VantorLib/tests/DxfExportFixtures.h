// What the DXF export tests share: a pattern registry loaded from a file, vectors described as data
// (so that a test and the independent checker of the written files read the same description), the
// sample drawing with every kind, and the export parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Fundal/FundalTypes.h"
#include "Fundal/TOwnedPtr.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/TTTFontList.h"
#include "VantorLibFixtures.h"
#include "VantorLib/VantorVectorsExportParms.h"

namespace Stripel {
class IHatchHandlerACADCompImp;
class IHatchRegistryImp;
} // namespace Stripel

namespace VantorLib::Testing {

using Fundal::T_POINT3D;

// A registry with the pattern-file handler and every pattern of `patFile`.
class TPatternRegistry {
public:
  explicit TPatternRegistry(const std::string& patFile);
  ~TPatternRegistry();
  TPatternRegistry(const TPatternRegistry&) = delete;
  TPatternRegistry& operator=(const TPatternRegistry&) = delete;

  Stripel::IHatchRegistry* Get() const;

private:
  Fundal::TOwnedPtr<Stripel::IHatchRegistryImp> registry_;
  Stripel::IHatchHandlerACADCompImp* handler_; // held by the registry
};

// The pattern file of the tests.
std::string ExportPatFile();

struct TFontSpec {
  std::string face;
  int32_t height;
  uint32_t flags;
};

struct TPathVertexSpec {
  uint32_t path;
  uint16_t segmentKind;
  T_POINT3D world;
};

// One vector as data. World points are stored as given; while `ownZ` is false the vector's `z` is
// every vertex's z.
struct TVectorSpec {
  int32_t kind = 0;
  std::vector<T_POINT3D> world{};
  int32_t color = 0x0000FF;
  uint32_t layer = 0;
  std::string lineStyle = "CONTINUOUS";
  int32_t width = 0;
  double z = 0.0;
  bool ownZ = false;
  std::optional<std::string> text{};
  std::optional<TFontSpec> font{};
  uint8_t splineFlags = 0;
  std::string hatchName{};
  double hatchAngle = 0.0;
  double hatchScale = 1.0;
  std::vector<TPathVertexSpec> paths{};
};

// The collection's layer 1 and its colour (layer 0 is the collection's own, colour 0).
inline constexpr uint32_t kGreenLayerColor = 0x00FF00;

// A collection with a second layer of kGreenLayerColor and the vectors of `specs`.
VectorsPtr MakeCollection(const std::vector<TVectorSpec>& specs);

// One of every kind the export converts, with the texts, widths, colours, line styles and hatches
// the tests look at, and one of each kind it leaves out.
std::vector<TVectorSpec> SampleSpecs();

// The catalogue of the sample: "Times New Roman" in .../times.ttf and one face nobody uses.
TTTFontList SampleFonts();

inline constexpr double kSamplePageScaleY = 2.0;

// Parameters for `file` with the page scales 1 and kSamplePageScaleY and nothing else.
VantorVectorsExportParms ExportParms(uint32_t format, const char* version, const std::string& file);

// A file of the sample: its name in the folder, the DXF version it must have, whether it was
// exported through the translation and the vectors the export listed as left out.
struct TSampleFile {
  std::string name;
  std::string version;
  bool moved;
  std::vector<VantorLeftOutVector> leftOut{};
};

// The description the checker of the written files reads (check_dxf_export.py).
std::string SampleJson(const std::vector<TVectorSpec>& specs, const TTTFontList& fonts, const T_POINT3D& translation,
                       const std::vector<TSampleFile>& files);

} // namespace VantorLib::Testing
