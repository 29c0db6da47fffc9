// The loader over any bytes. The bytes go into an anonymous memory file that the loader opens by name;
// its handler calls every accessor of the data source for every index (up to a bound that keeps one
// input cheap) and for indices out of range, and checks that each answer is a result code. A book that
// loads is then saved into a private folder and must load again, since the saver writes what the loader
// reads. The other-window reader gets the same bytes as "DRWPRF" data.
#include "Bookal/IFBKDataSourceImp.h"
#include "Bookal/IFBKLoaderImp.h"
#include "Bookal/IFBKSaverImp.h"
#include "Fundal/IStdInterfaceImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/FuzzScratch.h"
#include "Streamel/IFIOIStreamImp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace OrtivexFuzz {
int FBKLoader(const uint8_t* data, size_t size);
}

namespace {

using namespace Bookal;
using Fundal::kOk;

// Indices tried per table: the first ones, the last one and three beyond the end.
constexpr uint32_t kIndexBound = 64;

// Failures pass as well as successes, because arbitrary input may rightly be refused; only a value
// outside this set trips the assertion in Check.
bool IsResultCode(int32_t code) {
  switch (code) {
  case Fundal::kOk:
  case Fundal::kNo:
  case Fundal::kFailed:
  case Fundal::kInvalidArg:
  case Fundal::kNotImplemented:
  case Fundal::kOutOfMemory: return true;
  default: return false;
  }
}

void Check(int32_t code) { ORTIVEX_ASSERT(IsResultCode(code)); }

// A count of 100 visits 0 to 63, then 99, then 100, 101 and 0xFFFFFFFF. A count of 0 still visits
// 0, 1 and 0xFFFFFFFF, so empty tables get their range checks exercised too.
void ForIndices(uint32_t count, const std::function<void(uint32_t)>& visit) {
  for (uint32_t i = 0; i < std::min(count, kIndexBound); ++i) visit(i);
  if (count > kIndexBound) visit(count - 1);
  for (uint32_t i : {count, count + 1, 0xFFFFFFFFu}) visit(i);
}

// The count starts at 0, so a getter that fails without writing leaves only out-of-range indices
// to try. The null call comes second and its answer is only checked for being a result code.
uint32_t CountOf(int32_t (IFBKDataSource::*get)(uint32_t*), IFBKDataSource& source) {
  uint32_t count = 0;
  Check((source.*get)(&count));
  Check((source.*get)(nullptr));
  return count;
}

// The answers themselves are thrown away; only the codes are checked. Each index gets fresh output
// records, so nothing left by one call can hide what the next one does.
void VisitEverything(IFBKDataSource& source) {
  char name[16];
  uint32_t value = 0;
  Check(source.GetFileVersion(&value));
  Check(source.GetIsCoordOrderXY());
  for (uint32_t which = 0; which < 4; ++which) Check(source.GetCoordName(which, name, &value));
  Check(source.GetLinearDecimals(&value));
  Check(source.GetAngularDecimals(&value));
  Check(source.GetAngularHalfDecimalOn());
  ForIndices(CountOf(&IFBKDataSource::GetNumFonts, source), [&](uint32_t i) {
    Win32::LOGFONTA font{};
    Check(source.GetFontDef(i, &font));
  });
  // Steps of 3 take in both 0 and 255: 86 colours by 4 layers makes 344 calls. Layers 63 and 64
  // lie on either side of the end of a 64-layer table.
  for (uint32_t code = 0; code < 256; code += 3) {
    for (uint32_t layer : {0u, 1u, 63u, 64u}) Check(source.MapColorToRGB(static_cast<uint8_t>(code), layer, &value));
  }
  ForIndices(CountOf(&IFBKDataSource::GetNumLayers, source), [&](uint32_t i) {
    auto layer = SizedRecord<TLTLayerDef>();
    Check(source.GetLayerDef(i, &layer));
  });
  Check(source.GetBBox(Fundal::T_RECT3D{}));
  auto prefs = SizedRecord<TPreferences>();
  Check(source.GetPreferences(&prefs));
  ForIndices(CountOf(&IFBKDataSource::GetFBNumPoints, source), [&](uint32_t i) {
    auto point = SizedRecord<TFBPointData>();
    Check(source.GetFBPoint(i, &point));
  });
  const uint32_t stations = CountOf(&IFBKDataSource::GetFBNumStations, source);
  ForIndices(stations, [&](uint32_t i) {
    auto station = SizedRecord<TFBStationData>();
    auto reading = SizedRecord<TFBReadingData>();
    Check(source.GetFBStation(i, &station));
    // Readings 0 and 1 are asked for whatever the station's reading count is, so stations with
    // none or one are also queried past their end.
    Check(source.GetFBReading(i, 0, &reading));
    Check(source.GetFBReading(i, 1, &reading));
  });
  ForIndices(CountOf(&IFBKDataSource::GetFBNumReadings, source), [&](uint32_t i) {
    uint32_t station = 0, inStation = 0;
    auto reading = SizedRecord<TFBReadingData>();
    Check(source.GetFBIndicesByRdIndex(i, &station, &inStation));
    Check(source.GetFBReadingEx(i, &reading));
  });
  auto view = SizedRecord<TCADVPSettingsData>();
  Check(source.GetCADViewportSettings(&view));
  Fundal::T_POINT2D point{1, 2};
  // The same point is input and output, which exercises conversion in place.
  Check(source.ConvertMicronToMeters(&point, &point));
  ForIndices(CountOf(&IFBKDataSource::GetCADNumEntities, source), [&](uint32_t i) {
    auto header = SizedRecord<TCADEntityHdrData>();
    auto data = SizedRecord<TCADGenericEntityData>();
    auto vertex = SizedRecord<TCADEntityVtxData>();
    Check(source.GetCADEntityHeader(i, &header));
    Check(source.GetCADEntityData(i, &data));
    // These vertex numbers are tried without looking at the header's vertex count, so short
    // entities are queried beyond their last vertex.
    for (uint32_t j : {0u, 1u, 2u, 0xFFFFFFFFu}) Check(source.GetCADEntityVertex(i, j, &vertex));
    Check(source.CheckPolylineHas3DVertices(i));
    Check(source.CheckPolygonHas3DVertices(i));
    double area = 0;
    Check(source.CalcPolygonCentroidAndArea(i, &point, &area));
  });
  uint32_t vertices = 0;
  // The vertex total over all entities is taken from the implementation's block. For another kind
  // of source, or one without a block, it stays 0 and only the out-of-range indices are tried.
  if (const auto* imp = dynamic_cast<IFBKDataSourceImp*>(&source); imp != nullptr && imp->Block() != nullptr) {
    vertices = imp->Block()->vertexCount;
  }
  ForIndices(vertices, [&](uint32_t i) {
    auto vertex = SizedRecord<TCADEntityVtxData>();
    Check(source.GetCADEntityVertexEx(i, &vertex));
  });
  Check(source.CheckHasTIN());
  auto tin = SizedRecord<TTINSettingsData>();
  Check(source.GetTINSettings(&tin));
  ForIndices(CountOf(&IFBKDataSource::GetTINNumTriangles, source), [&](uint32_t i) {
    auto triangle = SizedRecord<TTINTrgData>();
    Check(source.GetTINTriangle(i, &triangle));
  });
}

// The loader calls this during Execute, and the save runs inside that call, while the source is at
// hand. The outcome of the save is left in saveCode for Load to pick up.
class THandler : public virtual IFBKDataHandler, public virtual Fundal::IStdInterfaceImp {
public:
  explicit THandler(std::string savePath) : savePath_(std::move(savePath)) {}
  int32_t HandleDataSource(IFBKDataSource* source) override {
    VisitEverything(*source);
    // An empty path means visit only. The second load uses it, so that reading the saved book back
    // does not start another save.
    if (savePath_.empty()) return kOk;
    Fundal::TOwnedPtr<IFBKSaverImp> saver(new IFBKSaverImp());
    // A fixed date keeps the saved book independent of the day of the run, so an input behaves the
    // same when it is replayed.
    saver->SetClock([] { return TFBKDate{1, 1, 2000}; });
    saver->SetFileName(savePath_.c_str());
    saver->SetDataSource(source);
    saveCode = saver->Execute();
    Check(saveCode);
    // A failed save does not turn into a failed load: the two results travel separately, this one
    // to the loader and the other through saveCode.
    return kOk;
  }
  // Keeps -1 until a save has run, which covers both a load that never reached the handler and a
  // visit without a save path.
  int32_t saveCode = -1;

private:
  std::string savePath_;
};

int32_t Load(const std::string& path, const std::string& savePath, int32_t* saveCode) {
  Fundal::TOwnedPtr<IFBKLoaderImp> loader(new IFBKLoaderImp());
  Fundal::TOwnedPtr<THandler> handler(new THandler(savePath));
  loader->SetFileName(path.c_str());
  loader->SetDataHandler(handler.get());
  const int32_t code = loader->Execute();
  // Read only after Execute has returned, since the handler fills it in during that call.
  if (saveCode != nullptr) *saveCode = handler->saveCode;
  return code;
}

// The other-window reader's own entry, over the same bytes.
class TOtherWindowReader : public IFBKLoaderImp {
public:
  using IFBKLoaderImp::DoProcessOtherWndData;
};

void ReadOtherWindows(const std::string& path, const uint8_t* data, size_t size) {
  Fundal::TOwnedPtr<Streamel::IFIOIStreamImp> stream(new Streamel::IFIOIStreamImp());
  if (stream->SetFileName(path.c_str()) != kOk || stream->Open(0) != kOk) return;
  auto block = std::make_unique<TFBKBasicDataInfo>();
  // The first byte picks one of 50 versions from kFBKFirstVersion up; a byte of 123 adds 23. The
  // size test keeps data[0] from being read for an empty input.
  block->version = kFBKFirstVersion + (size > 0 ? data[0] % 50 : 0);
  Fundal::TOwnedPtr<TOtherWindowReader> reader(new TOtherWindowReader());
  // The three calls share one stream and one block with no reset between them here, so the later
  // ones start from whatever the earlier ones left.
  for (int i = 0; i < 3; ++i) Check(reader->DoProcessOtherWndData(stream.get(), block.get(), "DrwPrf"));
}

} // namespace

namespace OrtivexFuzz {

int FBKLoader(const uint8_t* data, size_t size) {
  const int fd = ::memfd_create("fbk", MFD_CLOEXEC);
  if (fd < 0) return 0;
  // An empty input skips the write and goes on with an empty file; a short write drops the input,
  // since the loader would see other bytes than those given.
  if (size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size)) {
    // The path names the open descriptor, so it works only until the close below; each reader of
    // the input must finish before that.
    const std::string path = std::string("/proc/self/fd/") + std::to_string(fd);
    const std::string saved = Fundal::Testing::TFuzzScratch::File("saved.fbk");
    int32_t saveCode = -1;
    Check(Load(path, saved, &saveCode));
    // Without a successful save there is no book to load back, whether the load was refused or the
    // saver reported a failure.
    if (saveCode == kOk) {
      // What the saver writes, the loader reads.
      ORTIVEX_ASSERT(Load(saved, std::string(), nullptr) == kOk);
    }
    ReadOtherWindows(path, data, size);
  }
  ::close(fd);
  return 0;
}

} // namespace OrtivexFuzz
