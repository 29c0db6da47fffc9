#include "VantorLib/IVantorProjectSaverImp.h"

#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pixora/IBaseImage.h"
#include "Streamel/IFIOOStreamImp.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/ITolvexLayersImp.h"
#include "VantorLib/IVantorLayersImp.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorPrjRecords.h"
#include "VantorLib/VantorPrjVerdict.h"
#include "VantorLib/VantorRectificationVerdict.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorLib/VantorUsableNumbers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace VantorLib {

using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using namespace PrjFormat;

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;

// The buffer in front of the stream. Positions are absolute stream positions.
class TPrjOut {
 public:
  TPrjOut(Streamel::IFIOOStream& stream, uint64_t base) : stream_(stream), base_(base) {
    bytes_.reserve(kBufferBytes);
  }
  uint64_t Pos() const { return base_ + bytes_.size(); }
  // n zero-filled bytes at the end. The buffer is handed on first when it would grow past its size.
  uint8_t* Grow(size_t n) {
    if (!bytes_.empty() && bytes_.size() + n > kBufferBytes) Flush();
    bytes_.resize(bytes_.size() + n);
    return bytes_.data() + bytes_.size() - n;
  }
  void PatchU32(uint64_t pos, uint32_t value) {
    if (pos >= base_) {
      Fundal::PutLE(bytes_.data() + (pos - base_), value);
    } else if (code_ == kOk) {
      uint8_t le[4];
      Fundal::PutLE(le, value);
      code_ = stream_.WriteAtOfs(uint32_t(pos), /*restore=*/1, le, 4);
    }
  }
  // Hands the buffer to the stream. The first failure is kept and ends every later write.
  int32_t Flush() {
    if (code_ == kOk && !bytes_.empty()) {
      code_ = Pos() > 0xFFFFFFFFu ? kFailed : stream_.Write(bytes_.data(), uint32_t(bytes_.size()));
    }
    base_ += bytes_.size();
    bytes_.clear();
    return code_;
  }
  // Takes back what was grown from `pos` on; false (nothing taken back) once part of it was handed on.
  bool TakeBack(uint64_t pos) {
    if (pos < base_ || pos > Pos()) return false;
    bytes_.resize(size_t(pos - base_));
    return true;
  }
  // After others wrote into the stream (thumbnails): the buffer continues at the stream's position.
  int32_t Rebase() {
    uint32_t pos = 0;
    if (code_ == kOk) code_ = stream_.GetPos(&pos);
    base_ = pos;
    return code_;
  }
  int32_t Code() const { return code_; }
  Streamel::IFIOOStream& Stream() { return stream_; }

 private:
  Streamel::IFIOOStream& stream_;
  uint64_t base_;
  std::vector<uint8_t> bytes_;
  int32_t code_ = kOk;
};

// fn(pointer) for the pointers a pointer list holds, in order, until one answers other than kOk.
template <class Fn>
int32_t ForEachPointer(Contara::IPtrList* list, Fn&& fn) {
  if (list == nullptr) return kOk;
  Contara::TPtrListNodeType_Dummy* node = nullptr;
  for (list->GetFirst(&node); node != nullptr; list->GetNext(node, &node)) {
    void* data = nullptr;
    list->GetDataEx(node, &data);
    if (const int32_t answer = fn(data); answer != kOk) return answer;
  }
  return kOk;
}

// fn(record) for the records of a pointer list in order until one answers other than kOk.
template <class Record, class Fn>
int32_t ForEachRecord(Contara::IPtrList* list, Fn&& fn) {
  return ForEachPointer(list, [&](void* data) { return fn(*static_cast<Record*>(data)); });
}

template <class Record, class Fn>
void ForEachRecord(Contara::IRecList* list, Fn&& fn) {
  if (list == nullptr) return;
  Contara::TRecListNodeType_Dummy* node = nullptr;
  for (list->GetFirst(&node); node != nullptr; list->GetNext(node, &node)) {
    void* data = nullptr;
    list->GetDataEx(node, &data);
    fn(*static_cast<const Record*>(data));
  }
}

// fn(value) for the 32-bit values a pointer list keeps as pointers (colours, unique identifiers).
// A value of 0 is a null pointer, so the pointers are never read as records.
template <class Fn>
void ForEachValue(Contara::IPtrList* list, Fn&& fn) {
  ForEachPointer(list, [&](void* pointer) {
    fn(uint32_t(reinterpret_cast<uintptr_t>(pointer)));
    return kOk;
  });
}

uint32_t CountOf(Contara::IPtrList* list) {
  uint32_t count = 0;
  if (list != nullptr) list->GetCount(&count);
  return count;
}

uint32_t CountOf(Contara::IRecList* list) {
  uint32_t count = 0;
  if (list != nullptr) list->GetCount(&count);
  return count;
}

// A list longer than the reader takes is not written: the project would save but never open again.
int32_t CheckCount(uint64_t count, uint32_t most) { return count <= most ? kOk : kFailed; }

using TSaveOmission = IVantorProjectImp::TSaveOmission;

// Where a record left out of the file lies: a vanishing line's or a measure's first end, a control
// point's photo point.
Fundal::T_POINT2D FirstPointOf(const VantorSrcCadente& line) { return line.p1; }
Fundal::T_POINT2D FirstPointOf(const VantorSrcGCPoint& point) { return point.photoPt; }
Fundal::T_POINT2D FirstPointOf(const VantorRctfdGCPoint& point) { return point.photoPt; }
Fundal::T_POINT2D FirstPointOf(const VantorRctfdMeasure& measure) { return measure.p1; }

// The note of a record of image (srcId, cmpId) left out of the file as `part`.
template <class Record>
TSaveOmission OmissionOf(const Record& record, uint32_t srcId, uint32_t cmpId, uint32_t part) {
  TSaveOmission omission{};
  omission.srcImageId = srcId;
  omission.cmpImageId = cmpId;
  omission.part = part;
  std::memcpy(omission.code, record.code, sizeof omission.code);
  omission.code[sizeof omission.code - 1] = '\0';
  omission.first = FirstPointOf(record);
  return omission;
}

TSaveOmission OmissionOf(const VS_VANTORVECTOR& vector, uint32_t srcId, uint32_t cmpId) {
  TSaveOmission omission{};
  omission.srcImageId = srcId;
  omission.cmpImageId = cmpId;
  omission.part = IVantorProjectImp::kOmittedVector;
  std::memcpy(omission.code, vector.code, sizeof omission.code);
  omission.code[sizeof omission.code - 1] = '\0';
  omission.vectorKind = vector.kind.kind;
  omission.vectorSubKind = vector.kind.subKind;
  omission.layer = vector.layer;
  void* first = nullptr;
  if (vector.vertices != nullptr && vector.vertices->GetData(0, &first) == kOk && first != nullptr) {
    const auto& vertex = *static_cast<const VS_VANTORVECTORVERTEX*>(first);
    omission.first = {vertex.world.x, vertex.world.y};
  }
  return omission;
}

class TPrjWriter {
 public:
  TPrjWriter(IVantorProjectImp& project, const VantorPrjSaveParms& parms, TPrjOut& out,
             std::vector<TSaveOmission>& omissions)
      : project_(project), parms_(parms), out_(out), omissions_(omissions) {}

  int32_t Write() {
    using Step = int32_t (TPrjWriter::*)();
    static constexpr Step kSteps[] = {&TPrjWriter::WritePrjHeader,
                                      &TPrjWriter::WriteOptRectification,
                                      &TPrjWriter::WriteSrcImageList,
                                      &TPrjWriter::WriteSrcCadentiLists,
                                      &TPrjWriter::WriteSrcGCPointLists,
                                      &TPrjWriter::WriteVectorListsSrc,
                                      &TPrjWriter::WriteCmpImageList,
                                      &TPrjWriter::WriteCmpGCPointLists,
                                      &TPrjWriter::WriteCmpKnownMeasureLists,
                                      &TPrjWriter::WriteCmpComputedMeasureLists,
                                      &TPrjWriter::WriteCmpRotoTrans,
                                      &TPrjWriter::WriteVectorListsCmp,
                                      &TPrjWriter::WriteTolvexLayerLists,
                                      &TPrjWriter::WriteTarvelData,
                                      &TPrjWriter::WriteRectificationVerdicts,
                                      &TPrjWriter::WriteFileOrigins,
                                      &TPrjWriter::WriteSrcImageThumbnails,
                                      &TPrjWriter::WriteCmpImageThumbnails,
                                      &TPrjWriter::WriteEOFMarker};
    for (const Step step : kSteps) {
      if (const int32_t answer = (this->*step)(); answer != kOk) return answer;
      if (out_.Code() != kOk) return out_.Code();
    }
    return out_.Flush();
  }

 private:
  bool Appending() const { return (parms_.flags & kPrjSaveAppend) != 0; }
  bool Selected(const VS_SRCIMAGE& image) const {
    return (parms_.flags & kPrjSaveSelection) == 0 || image.image.id == parms_.srcImageId;
  }
  bool Selected(const VS_CMPIMAGE& image) const {
    return (parms_.flags & kPrjSaveSelection) == 0 ||
           (image.srcImageId == parms_.srcImageId && image.image.id == parms_.cmpImageId);
  }
  static bool Rectified(const VS_CMPIMAGE& image) { return image.kind == kCmpKindRectified; }
  static int32_t CheckKind(const VS_CMPIMAGE& image) {
    return image.kind == kCmpKindRectified || image.kind == kCmpKindMosaic ? kOk : kFailed;
  }

  // A chunk or element header and `size` body bytes after it; answers the body.
  uint8_t* Block(uint32_t tag, uint32_t version, uint32_t size) {
    uint8_t* at = out_.Grow(kStdHeaderSize + size_t{size});
    PutHeader(at, size, version, tag);
    return at + kStdHeaderSize;
  }
  // A list chunk's header stating `size` and its list header of `headBytes`; the elements follow.
  uint8_t* ListHead(uint32_t tag, uint32_t version, uint32_t size, uint32_t headBytes) {
    uint8_t* at = out_.Grow(kStdHeaderSize + size_t{headBytes});
    PutHeader(at, size, version, tag);
    return at + kStdHeaderSize;
  }
  static void PutHeader(uint8_t* at, uint32_t size, uint32_t version, uint32_t tag) {
    TPutBytes io(at);
    io.U32(size), io.U32(version), io.U32(tag);
  }

  template <class Fn>
  int32_t ForSrc(Fn&& fn) {
    return ForEachRecord<VS_SRCIMAGE>(project_.SrcImages(),
                                      [&](VS_SRCIMAGE& image) { return Selected(image) ? fn(image) : kOk; });
  }
  template <class Fn>
  int32_t ForCmp(Fn&& fn) {
    return ForEachRecord<VS_CMPIMAGE>(project_.CmpImages(), [&](VS_CMPIMAGE& image) {
      if (!Selected(image)) return kOk;
      if (const int32_t answer = CheckKind(image); answer != kOk) return answer;
      return fn(image);
    });
  }
  template <class Fn>
  int32_t ForRectified(Fn&& fn) {
    return ForCmp([&](VS_CMPIMAGE& image) { return Rectified(image) ? fn(image) : kOk; });
  }

  // -- Steps -------------------------------------------------------------------------------------------

  int32_t WritePrjHeader() {
    TPutBytes io(out_.Grow(kHeaderSize));
    io.U32(kMarker);
    io.Raw(kSignature, sizeof kSignature);
    io.U32(kFileVersion), io.U32(parms_.headerValue);
    return kOk;
  }

  int32_t WriteOptRectification() {
    if (Appending()) return kOk;
    VantorRctfISearchParms parms{};
    parms.size = sizeof parms;
    if (const int32_t answer = project_.GetRctfISearchParms(&parms); answer != kOk) return answer;
    RestoreSearchParms(parms);
    PutSearchParms(Block(kTagSearch, kVersion1, kSearchSize), parms);
    return kOk;
  }

  int32_t WriteSrcImageList() {
    uint32_t count = 0;
    ForSrc([&](VS_SRCIMAGE&) { return ++count, kOk; });
    if (const int32_t answer = CheckCount(count, kMaxSrcImages); answer != kOk) return answer;
    TPutBytes io(ListHead(kTagSrcImages, kVersion1, count * (kStdHeaderSize + kSrcImageSize) + 8, 8));
    io.U32(count), io.U32(project_.NextSrcImageID());
    return ForSrc([&](VS_SRCIMAGE& image) {
      VS_SRCIMAGE usable = image;
      RestoreImageNumbers(usable.image, usable.opticalAxis);
      PutSrcImage(Block(kTagSrcImage, kVersion1, kSrcImageSize), usable);
      return kOk;
    });
  }

  // A list chunk with a header of `headerWords` u32 and count fixed-size elements; put(bytes, element)
  // writes one element's record. A record whose geometry holds a number the reader would leave out is not
  // written, and noted as that `part` of image (srcId, cmpId); its other numbers are written as the reader
  // would reset them (RestoreNumbers), as an image's are.
  template <class Record, class Put>
  int32_t WriteList(uint32_t tag, uint32_t version, uint32_t elementTag, uint32_t elementSize, uint32_t most,
                    Contara::IPtrList* list, std::initializer_list<uint32_t> head, Put&& put, uint32_t srcId,
                    uint32_t cmpId, uint32_t part) {
    uint32_t count = 0;
    ForEachRecord<Record>(list, [&](const Record& record) { return count += UsableGeometry(record) ? 1 : 0, kOk; });
    if (const int32_t answer = CheckCount(count, most); answer != kOk) return answer;
    const uint32_t perElement = elementTag != 0 ? kStdHeaderSize + elementSize : elementSize;
    const uint32_t headBytes = 4 * uint32_t(head.size() + 1);
    TPutBytes io(ListHead(tag, version, count * perElement + headBytes, headBytes));
    for (const uint32_t word : head) io.U32(word);
    io.U32(count);
    ForEachRecord<Record>(list, [&](Record& record) {
      if (!UsableGeometry(record)) return omissions_.push_back(OmissionOf(record, srcId, cmpId, part)), kOk;
      Record usable = record;
      RestoreNumbers(usable);
      uint8_t* at = elementTag != 0 ? Block(elementTag, kVersion1, elementSize) : out_.Grow(elementSize);
      put(at, usable);
      return kOk;
    });
    return kOk;
  }

  int32_t WriteSrcCadentiLists() {
    return ForSrc([&](VS_SRCIMAGE& image) {
      if (CountOf(image.cadenti) == 0) return kOk;
      return WriteList<VantorSrcCadente>(kTagCadenti, kVersion2, 0, kCadenteSize, kMaxCadenti, image.cadenti,
                                         {image.image.id, image.nextCadenteId}, &PutCadente, image.image.id,
                                         kNoCmpImage, IVantorProjectImp::kOmittedVanishingLine);
    });
  }

  int32_t WriteSrcGCPointLists() {
    return ForSrc([&](VS_SRCIMAGE& image) {
      if (CountOf(image.gcPoints) == 0) return kOk;
      return WriteList<VantorSrcGCPoint>(kTagSrcPoints, kVersion1, kTagSrcPoint, kSrcPointSize, kMaxPoints,
                                         image.gcPoints, {image.image.id, image.nextGCPointId}, &PutSrcPoint,
                                         image.image.id, kNoCmpImage, IVantorProjectImp::kOmittedControlPoint);
    });
  }

  int32_t WriteVectorListsSrc() {
    return ForSrc([&](VS_SRCIMAGE& image) { return WriteVectors(image.image, image.image.id, kNoCmpImage); });
  }

  int32_t WriteCmpImageList() {
    uint32_t count = 0;
    if (const int32_t answer = ForCmp([&](VS_CMPIMAGE&) { return ++count, kOk; }); answer != kOk)
      return answer;
    if (const int32_t answer = CheckCount(count, kMaxCmpImages); answer != kOk) return answer;
    // The size word counts 1628 bytes an element whatever its kind part.
    TPutBytes io(ListHead(kTagCmpImages, kVersion1, count * kCmpSizeCounted + 8, 8));
    io.U32(count), io.U32(project_.NextCmpImageID());
    return ForCmp([&](VS_CMPIMAGE& image) {
      const uint32_t part = Rectified(image) ? kRectPartSize : kMosaPartSize;
      // The record is large (its acquisition settings): copied only to reset what the reader would.
      std::unique_ptr<VS_CMPIMAGE> reset;
      if (!UsableImageNumbers(image.image, image.opticalAxis) || (Rectified(image) && !UsableOrientation(image))) {
        Toolra::TMakeAllocSafe guard;
        reset.reset(new (std::nothrow) VS_CMPIMAGE(image));
        if (reset == nullptr) return kOutOfMemory;
        RestoreImageNumbers(reset->image, reset->opticalAxis);
        RestoreOrientation(*reset);
      }
      const VS_CMPIMAGE& usable = reset != nullptr ? *reset : image;
      uint8_t* at = Block(kTagCmpImage, kVersion1, kCmpCommonSize + part);
      PutCmpCommon(at, usable);
      if (Rectified(usable)) PutRectPart(at + kCmpCommonSize, usable);
      return kOk;
    });
  }

  // The control points, known or computed measures of each selected rectified image with any.
  template <class Record>
  int32_t WriteRctfdLists(uint32_t tag, uint32_t elementTag, uint32_t size, uint32_t most,
                          Contara::IPtrList* VS_CMPIMAGE::*list, uint32_t VS_CMPIMAGE::*next,
                          void (*put)(uint8_t*, const Record&), uint32_t part) {
    return ForRectified([&](VS_CMPIMAGE& image) {
      if (CountOf(image.*list) == 0) return kOk;
      return WriteList<Record>(tag, kVersion1, elementTag, size, most, image.*list,
                               {image.srcImageId, image.image.id, image.*next}, put, image.srcImageId,
                               image.image.id, part);
    });
  }
  int32_t WriteCmpGCPointLists() {
    return WriteRctfdLists<VantorRctfdGCPoint>(kTagRctfdPoints, kTagRctfdPoint, kRctfdPointSize, kMaxPoints,
                                               &VS_CMPIMAGE::gcPoints, &VS_CMPIMAGE::nextGCPointId,
                                               &PutRctfdPoint, IVantorProjectImp::kOmittedControlPoint);
  }
  int32_t WriteCmpKnownMeasureLists() {
    return WriteRctfdLists<VantorRctfdMeasure>(kTagKnownMeasures, kTagKnownMeasure, kKnownMeasureSize,
                                               kMaxKnownMeasures, &VS_CMPIMAGE::knownMeasures,
                                               &VS_CMPIMAGE::nextKnownMeasureId, &PutMeasure,
                                               IVantorProjectImp::kOmittedKnownMeasure);
  }
  int32_t WriteCmpComputedMeasureLists() {
    return WriteRctfdLists<VantorRctfdMeasure>(
        kTagComputedMeasures, kTagComputedMeasure, kComputedMeasureSize, kMaxComputedMeasures,
        &VS_CMPIMAGE::computedMeasures, &VS_CMPIMAGE::nextComputedMeasureId, &PutMeasure,
        IVantorProjectImp::kOmittedComputedMeasure);
  }

  int32_t WriteCmpRotoTrans() {
    return ForRectified([&](VS_CMPIMAGE& image) {
      if (image.rotoTrans == nullptr) return kOk;
      Pictal::GfxRotoTransStreamableCoeffs coeffs{};
      coeffs.size = sizeof coeffs;
      if (const int32_t answer = image.rotoTrans->GetStreamableCoeffs(&coeffs); answer != kOk) return answer;
      // The image refuses such a map, but its holders can change it in place: the file keeps the image
      // without a georeference rather than numbers no reader can use.
      if (JudgeRotoTransCoeffs(coeffs) != kRotoTransSound) return kOk;
      TPutBytes io(Block(kTagRotoTrans, kVersion1, 12 + kRotoTransSize));
      io.U32(image.srcImageId), io.U32(image.image.id), io.U32(kRotoTransSize);
      Pictal::WriteRotoTransCoeffs(coeffs, io.At());
      return kOk;
    });
  }

  int32_t WriteVectorListsCmp() {
    return ForCmp(
        [&](VS_CMPIMAGE& image) { return WriteVectors(image.image, image.srcImageId, image.image.id); });
  }

  int32_t WriteTolvexLayerLists() {
    return ForCmp([&](VS_CMPIMAGE& image) {
      if (image.tolvexLayers == nullptr || image.tolvexLayers->CheckLayerCollectionDefined() != kOk)
        return kOk;
      TolvexLayerCollection collection{};
      collection.size = sizeof collection;
      if (const int32_t answer = image.tolvexLayers->GetLayerCollection(&collection); answer != kOk)
        return answer;
      TPutBytes io(ListHead(kTagTolvexLayers, kVersion1,
                            kTolvexLayerElements * (kStdHeaderSize + kTolvexLayerSize) + 16, 16));
      io.U32(image.srcImageId), io.U32(image.image.id), io.U32(collection.value),
          io.U32(kTolvexLayerElements);
      for (const TolvexLayerEntry& entry : collection.layers)
        PutTolvexLayer(Block(kTagTolvexLayer, kVersion1, kTolvexLayerSize), entry);
      return kOk;
    });
  }

  int32_t WriteTarvelData() {
    if (Appending()) return kOk;
    return ForRectified([&](VS_CMPIMAGE& image) {
      TPutBytes io(Block(kTagTarvel, kVersion3, kTarvelSize));
      io.U32(image.srcImageId), io.U32(image.image.id);
      VantorTarvelAcqSettings usable = image.tarvel;
      RestoreTarvelNumbers(usable);
      PutTarvel(io.At(), usable);
      const uint32_t colours = CountOf(image.bkColors);
      if (colours == 0) return kOk;
      TPutBytes list(Block(kTagBkColors, kVersion1, 12 + 4 * colours));
      list.U32(image.srcImageId), list.U32(image.image.id), list.U32(colours);
      ForEachValue(image.bkColors, [&](uint32_t colour) { list.U32(colour); });
      return kOk;
    });
  }

  // Not in a project block appended to an image file, whose records are those of the exported image.
  int32_t WriteRectificationVerdicts() {
    if (Appending()) return kOk;
    return ForRectified([&](VS_CMPIMAGE& image) {
      if (image.verdict == nullptr) return kOk;
      const TRectificationVerdict& verdict = *image.verdict;
      if (const int32_t answer = CheckCount(verdict.points.size(), kMaxPoints); answer != kOk) return answer;
      // The reader would leave such a verdict out and judge the image again: so does the file.
      if (!UsableVerdict(verdict)) return kOk;
      const uint32_t size = kVerdictHeadSize + kVerdictPointSize * uint32_t(verdict.points.size());
      PutRectificationVerdict(Block(kTagVerdict, kVersion1, size), image.srcImageId, image.image.id, verdict);
      return kOk;
    });
  }

  // Not in a block appended to an exported image, which keeps the drawing only (as it keeps no
  // thumbnails): a project opened from it counts its files by their kinds.
  int32_t WriteFileOrigins() {
    if (Appending()) return kOk;
    uint32_t count = 0;
    ForSrc([&](VS_SRCIMAGE&) { return ++count, kOk; });
    ForCmp([&](VS_CMPIMAGE&) { return ++count, kOk; });
    if (count == 0) return kOk;  // a project without images has nothing to record
    TPutBytes io(Block(kTagFileOrigins, kVersion1, 4 + kFileOriginEntrySize * count));
    io.U32(count);
    const auto entry = [&io](uint32_t srcId, uint32_t cmpId, TFileOrigin origin) {
      io.U32(srcId), io.U32(cmpId), io.U32(static_cast<uint32_t>(origin));
      return kOk;
    };
    ForSrc([&](VS_SRCIMAGE& image) { return entry(image.image.id, kNoCmpImage, image.image.fileOrigin); });
    return ForCmp(
        [&](VS_CMPIMAGE& image) { return entry(image.srcImageId, image.image.id, image.image.fileOrigin); });
  }

  int32_t WriteSrcImageThumbnails() {
    if (Appending()) return kOk;
    uint32_t count = 0;
    ForSrc([&](VS_SRCIMAGE&) { return ++count, kOk; });
    const uint64_t list = out_.Pos();
    TPutBytes io(Block(kTagSrcThumbs, kVersion1, 4));
    io.U32(count);
    const int32_t answer = ForSrc([&](VS_SRCIMAGE& image) {
      return WriteThumbnail(list, kTagSrcThumb, image.image.id, kThumbJpeg, kFormatJpeg,
                            image.image.thumbnail);
    });
    return answer;
  }

  int32_t WriteCmpImageThumbnails() {
    if (Appending()) return kOk;
    return ForSrc([&](VS_SRCIMAGE& source) {
      uint32_t count = 0;
      ForCmp([&](VS_CMPIMAGE& image) { return count += image.srcImageId == source.image.id, kOk; });
      const uint64_t list = out_.Pos();
      TPutBytes io(Block(kTagCmpThumbs, kVersion1, 8));
      io.U32(source.image.id), io.U32(count);
      return ForCmp([&](VS_CMPIMAGE& image) {
        if (image.srcImageId != source.image.id) return kOk;
        return WriteThumbnail(list, kTagCmpThumb, image.image.id, kThumbBitmap, kFormatBitmap,
                              image.image.thumbnail);
      });
    });
  }

  int32_t WriteEOFMarker() {
    std::memcpy(Block(kTagEnd, kVersion1, kEndSize), "EOF", 4);
    return kOk;
  }

  // -- Parts -------------------------------------------------------------------------------------------

  // One thumbnail element; its bytes are added to the list chunk at `list`.
  int32_t WriteThumbnail(uint64_t list, uint32_t tag, uint32_t id, uint32_t formatTag, uint32_t format,
                         Pixora::IBaseImage* thumbnail) {
    const uint64_t element = out_.Pos();
    TPutBytes io(Block(tag, kVersion1, kThumbHeaderSize));
    io.U32(id), io.U32(formatTag), io.U32(0);
    uint32_t bytes = 0;
    if (const std::vector<uint8_t>* kept = project_.KeptThumbnailBytes(thumbnail, format)) {
      bytes = uint32_t(kept->size());
      std::copy(kept->begin(), kept->end(), out_.Grow(kept->size()));
    } else if (thumbnail != nullptr) {
      if (const int32_t answer = out_.Flush(); answer != kOk) return answer;
      if (const int32_t answer = thumbnail->SaveToStream(format, &out_.Stream(), &bytes); answer != kOk)
        return answer;
      if (const int32_t answer = out_.Rebase(); answer != kOk) return answer;
    }
    if (thumbnail != nullptr) {
      out_.PatchU32(element, kThumbHeaderSize + bytes);
      out_.PatchU32(element + kStdHeaderSize + 8, bytes);
    }
    out_.PatchU32(list, uint32_t(out_.Pos() - list - kStdHeaderSize));
    return out_.Code();
  }

  // The layer table and, when there are vectors, the vector list of one image. Each vector's numbers
  // are judged as its element is written, in the one walk over its vertices: one that fails is taken
  // back and noted, and the count is set once the list is written.
  int32_t WriteVectors(const VS_IMAGEBASE& image, uint32_t srcId, uint32_t cmpId) {
    if (image.vectors == nullptr) return kOk;
    if (const int32_t answer = WriteLayerTable(*image.vectors, srcId, cmpId); answer != kOk) return answer;
    Contara::IRecList* records = image.vectors->Records();
    if (CountOf(records) == 0) return kOk;
    const uint64_t chunk = out_.Pos();
    TPutBytes io(Block(kTagVectors, kVersion1, 16));
    io.U32(srcId), io.U32(cmpId), io.U32(image.vectors->NextUniqueID()), io.U32(0);
    uint64_t count = 0;
    int32_t answer = kOk;
    ForEachRecord<VS_VANTORVECTOR>(records, [&](const VS_VANTORVECTOR& vector) {
      if (answer != kOk) return;
      answer = WriteVector(vector);
      if (answer == kOk) ++count;
      if (answer == kNo) {
        omissions_.push_back(OmissionOf(vector, srcId, cmpId));
        answer = kOk;
      }
    });
    if (answer != kOk) return answer;
    if (const int32_t checked = CheckCount(count, kMaxVectors); checked != kOk) return checked;
    // No vector could be written: no list, as for an image without vectors (a list already handed on
    // stays, holding none, which the reader takes).
    if (count == 0 && out_.TakeBack(chunk)) return kOk;
    const uint64_t size = out_.Pos() - chunk - kStdHeaderSize;
    if (size > 0xFFFFFFFFu) return kFailed;
    out_.PatchU32(chunk, uint32_t(size));
    out_.PatchU32(chunk + kStdHeaderSize + 12, uint32_t(count));
    return kOk;
  }

  int32_t WriteLayerTable(IVantorVectorsImp& vectors, uint32_t srcId, uint32_t cmpId) {
    IVantorLayers* held = nullptr;
    if (const int32_t answer = vectors.GetLayers(&held); answer != kOk) return answer;
    const auto layers = Fundal::TRefPtr<IVantorLayers>::Adopt(held);
    uint32_t count = 0, current = 0;
    if (const int32_t answer = layers->GetCount(&count); answer != kOk) return answer;
    if (const int32_t answer = CheckCount(count, kMaxLayers); answer != kOk) return answer;
    layers->GetCurrentLayer(&current);
    TPutBytes io(ListHead(kTagLayers, kVersion1, count * kLayerSize + 16, 16));
    io.U32(srcId), io.U32(cmpId), io.U32(count), io.U32(current);
    for (uint32_t i = 0; i < count; ++i) {
      VantorLayerSettings layer{};
      layer.size = sizeof layer;
      if (const int32_t answer = layers->GetLayer(i, &layer); answer != kOk) return answer;
      RestoreLayerNumbers(layer);
      PutLayer(out_.Grow(kLayerSize), layer);
    }
    return kOk;
  }

  // The vector's element; kNo, with nothing written, when a number that fixes where it lies cannot be
  // used. Its other numbers are written as the reader would reset them (RestoreVectorFields, a vertex's
  // height the figure's Z).
  int32_t WriteVector(const VS_VANTORVECTOR& vector) {
    if (UsableVectorFields(vector)) return WriteVectorWithFields(vector);
    VS_VANTORVECTOR usable = vector;  // the pointers it holds stay the model's
    RestoreVectorFields(usable);
    return WriteVectorWithFields(usable);
  }

  int32_t WriteVectorWithFields(const VS_VANTORVECTOR& vector) {
    TVectorCounts counts{};
    counts.textLength = vector.text != nullptr ? uint32_t(std::strlen(vector.text)) : 0;
    counts.vertexCount = CountOf(vector.vertices);
    const bool hatch = vector.kind.kind == kVectorHatch;
    uint64_t extra = 0;
    if (vector.kind.kind == kVectorSpline) extra = kSplineExtraSize;
    if (hatch) extra = kHatchExtraSize + 4 * uint64_t{CountOf(vector.hatch.boundary)};
    if (extra != 0 && 4 + extra > kExtraMax) return kFailed;
    const uint64_t size = kVectorSize + uint64_t{counts.textLength} +
                          uint64_t{kVertexSize} * counts.vertexCount + (extra ? 4 + extra : 0);
    if (size > 0xFFFFFFFFu - kStdHeaderSize) return kFailed;
    // The element is grown whole, so it can be taken back whole.
    const uint64_t element = out_.Pos();
    uint8_t* at = Block(kTagVector, kVersion2, uint32_t(size));
    PutVectorRecord(at, vector, counts);
    at += kVectorSize;
    if (counts.textLength != 0) std::memcpy(at, vector.text, counts.textLength);
    at += counts.textLength;
    bool usable = true;
    ForEachRecord<VS_VANTORVECTORVERTEX>(vector.vertices, [&](const VS_VANTORVECTORVERTEX& vertex) {
      usable = UsableVertexPlace(vertex) && usable;
      if (UsableNumber(vertex.world.z)) {
        PutVertex(at, vertex, hatch);
      } else {
        VS_VANTORVECTORVERTEX height = vertex;
        height.world.z = vector.z;
        PutVertex(at, height, hatch);
      }
      at += kVertexSize;
    });
    if (!usable) return out_.TakeBack(element) ? kNo : kFailed;
    if (extra == 0) return kOk;
    TPutBytes io(at);
    io.U32(uint32_t(extra));
    if (!hatch) {
      io.U8(vector.splineFlags & (kSplineClosed | kSplineDegreeMask));
      return kOk;
    }
    const VantorHatchPart& part = vector.hatch;
    io.Text(part.name, 64);
    io.F64(part.angle), io.F64(part.scale);
    io.U32(part.fillMode), io.U32((vector.hatch.flags & kHatchAssociative) != 0 ? 1 : 0);
    io.U32(CountOf(part.boundary));
    ForEachValue(part.boundary, [&](uint32_t id) { io.U32(id); });
    return kOk;
  }

  IVantorProjectImp& project_;
  const VantorPrjSaveParms& parms_;
  TPrjOut& out_;
  std::vector<TSaveOmission>& omissions_;
};

// The selection names images the project has.
int32_t CheckSelection(IVantorProjectImp& project, const VantorPrjSaveParms& parms) {
  if ((parms.flags & kPrjSaveSelection) == 0) return kOk;
  VS_SRCIMAGE* source = nullptr;
  if (project.GetSrcImageRecByID(parms.srcImageId, &source, nullptr) != kOk) return kInvalidArg;
  VS_CMPIMAGE* computed = nullptr;
  if (parms.cmpImageId != VPRJ_BADIMGID &&
      project.GetCmpImageRecByID(parms.srcImageId, parms.cmpImageId, &computed, nullptr) != kOk)
    return kInvalidArg;
  return kOk;
}

int32_t WriteProject(IVantorProjectImp& project, const VantorPrjSaveParms& parms, Streamel::IFIOOStream& stream,
                     uint64_t start, std::vector<TSaveOmission>& omissions) {
  try {
    TPrjOut out(stream, start);
    TPrjWriter writer(project, parms, out, omissions);
    return writer.Write();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

}  // namespace

const char* const IVantorProjectSaverImp::ClassID = "IVantorProjectSaverImp";

void* IVantorProjectSaverImp::CastTo(Fundal::ClassIdRef classId) {
  if (classId == &ClassID) return this;
  return IStdInterfaceImp::CastTo(classId);
}

int32_t IVantorProjectSaverImp::Save(const VantorPrjSaveParms* parms) {
  omissions_.clear();
  if (Project() == nullptr || parms == nullptr || parms->size < sizeof *parms) return kInvalidArg;
  if (const int32_t answer = CheckSelection(*Project(), *parms); answer != kOk) return answer;
  if ((parms->flags & kPrjSaveAppend) != 0) {
    if (parms->stream == nullptr) return kInvalidArg;
    uint32_t end = 0;
    if (const int32_t answer = parms->stream->GetSize(&end); answer != kOk) return answer;
    if (const int32_t answer = parms->stream->SeekAbs(end); answer != kOk) return answer;
    return WriteProject(*Project(), *parms, *parms->stream, end, omissions_);
  }
  Fundal::TOwnedPtr<Streamel::IFIOOStreamImp> stream;
  {
    Toolra::TMakeAllocSafe guard;
    stream.reset(Toolra::NewNoThrow<Streamel::IFIOOStreamImp>());
  }
  if (stream == nullptr) return kOutOfMemory;
  if (const int32_t answer = stream->SetFileName(FileName()); answer != kOk) return answer;
  if (const int32_t answer = stream->Open(Streamel::kFIOOpenReplacing); answer != kOk) return answer;
  // Freed without Close, the stream leaves the named file as it was.
  if (const int32_t answer = WriteProject(*Project(), *parms, *stream, 0, omissions_); answer != kOk) return answer;
  return stream->Close();
}

}  // namespace VantorLib
