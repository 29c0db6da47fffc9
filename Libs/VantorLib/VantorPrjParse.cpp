#include "VantorLib/VantorPrjParse.h"

#include "Contara/HugePageAllocator.h"
#include "Contara/IPtrList.h"
#include "Contara/IRecList.h"
#include "Contara/TRecListAccess.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Parlex/MessageText.h"
#include "Pictal/IGfxRotoTransImp.h"
#include "Pixora/IBaseImage.h"
#include "Toolra/TMakeAllocSafe.h"
#include "VantorLib/ITolvexLayersImp.h"
#include "VantorLib/IVantorLayersImp.h"
#include "VantorLib/IVantorProjectImp.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorLib/TPrjInput.h"
#include "VantorLib/TVantorModelList.h"
#include "VantorLib/VantorDrawingMap.h"
#include "VantorLib/VantorPrjFormat.h"
#include "VantorLib/VantorPrjRecords.h"
#include "VantorLib/VantorPrjVerdict.h"
#include "VantorLib/VantorRectificationVerdict.h"
#include "VantorLib/VantorRotoTransJudge.h"
#include "VantorLib/VantorText.h"
#include "VantorLib/VantorUsableNumbers.h"
#include "Vcl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace VantorLib {

using Fundal::BadData;
using Fundal::kFailed;
using Fundal::kInvalidArg;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using namespace PrjFormat;

namespace {

// A range of the parsed bytes, in memory, that a chunk or an element may use.
struct TRange {
  const uint8_t* at;
  size_t left;

  // The next n bytes, or null (nothing taken) when fewer are left.
  const uint8_t* Take(uint64_t n) {
    if (n > left) return nullptr;
    const uint8_t* taken = at;
    at += n;
    left -= size_t(n);
    return taken;
  }
  TRange Sub(uint64_t n) const { return {at, size_t(std::min<uint64_t>(n, left))}; }
};

// A chunk read piece by piece from the input, for the vector list: it may be most of the file.
struct TStreamedRange {
  TPrjInput& input;
  uint64_t left;

  // The next n bytes, valid until the next Take of the input, or null (nothing taken).
  const uint8_t* Take(uint64_t n) {
    if (n > left) return nullptr;
    const uint8_t* taken = input.Take(n);
    if (taken != nullptr) left -= n;
    return taken;
  }
};

struct TStdHeader {
  uint32_t size, version, tag;
};

TStdHeader HeaderAt(const uint8_t* at) {
  TStdHeader h{};
  TGetBytes io(at);
  io.U32(h.size), io.U32(h.version), io.U32(h.tag);
  return h;
}

bool IsElementTag(uint32_t tag) {
  for (const uint32_t element :
       {kTagSrcImage, kTagSrcPoint, kTagVector, kTagCmpImage, kTagRctfdPoint, kTagKnownMeasure,
        kTagComputedMeasure, kTagTolvexLayer, kTagRefused, kTagSrcThumb, kTagCmpThumb})
    if (tag == element) return true;
  return false;
}

// Raises an identifier counter past `id`.
void RaisePast(uint32_t& counter, uint32_t id) {
  if (id >= counter) counter = id == 0xFFFFFFFF ? id : id + 1;
}

// A vector list this parse added to: how many vectors it held before, and the largest unique
// identifier among those read into it (raising a counter past the largest raises it past them all).
struct TListIds {
  IVantorVectorsImp* vectors;
  uint32_t before;
  uint32_t srcId = 0, cmpId = 0;  // its image, for the notes of vectors left out
  bool read = false;
  uint32_t largest = 0;
  // The associative hatches read into it whose boundary names figures: each name is judged once the
  // whole file is read (a boundary may come in a later chunk of the same drawing).
  std::vector<VS_VANTORVECTOR*> linkedHatches{};

  void Read(uint32_t id) {
    largest = read ? std::max(largest, id) : id;
    read = true;
  }
};

class TPrjParser {
 public:
  TPrjParser(TPrjInput& input, IVantorProjectImp& project, const TPrjThumbnailDecoder& decode)
      : input_(input), project_(project), decode_(decode) {}

  int32_t Parse(uint32_t* headerValue) {
    int32_t answer = HeaderAndChunks(headerValue);
    if (answer == kOk) answer = JudgeGeoreferences();
    if (answer == kOk) answer = DropDanglingHatchLinks();
    RaiseCounters();
    // A stream that fails reads as bytes that end early; its own answer tells more.
    return input_.Error() != kOk ? input_.Error() : answer;
  }

 private:
  int32_t HeaderAndChunks(uint32_t* headerValue) {
    const uint8_t* header = input_.Take(kHeaderSize);
    if (header == nullptr) return BadData();
    uint32_t version = 0, value = 0;
    if (!GetFileHeader(header, version, value)) return BadData();
    if (headerValue != nullptr) *headerValue = value;
    return Chunks(version);
  }

  // Nothing after the end chunk is read.
  int32_t Chunks(uint32_t fileVersion) {
    while (input_.Left() >= kStdHeaderSize) {
      const uint8_t* header = input_.Take(kStdHeaderSize);
      if (header == nullptr) return BadData();
      const TStdHeader h = HeaderAt(header);
      if (h.size > input_.Left()) return CutShort(h);
      if (h.tag == kTagEnd) return End(h);
      if (h.tag == kTagCmpImages) {
        // Its size word undercounts the elements: the bytes bound it, not the size.
        if (const int32_t answer = CmpImages(h); answer != kOk) return answer;
        continue;
      }
      if (h.tag == kTagVectors) {
        TStreamedRange body{input_, h.size};
        if (const int32_t answer = Vectors(h, body); answer != kOk) return answer;
        input_.Skip(body.left);  // bytes past the list's elements belong to the chunk
        continue;
      }
      const uint8_t* at = input_.Take(h.size);
      if (at == nullptr) return BadData();
      if (const int32_t answer = Chunk(h, TRange{at, h.size}); answer != kOk) return answer;
    }
    // Files of the first version may end without their end chunk.
    if (fileVersion == kVersion1) return kOk;
    input_.Skip(input_.Left());
    if (!thumbnailsSeen_) return BadData();
    return ThumbnailsWhole() ? EndCut() : ThumbnailsCut();
  }

  // A chunk the file's end cuts. The thumbnail lists come last, after every record: a copy cut short
  // within them keeps the thumbnails it holds whole, and the note asks for the others to be made again;
  // one cut after them all, in its end record, has lost nothing. A cut anywhere else has lost records.
  int32_t CutShort(const TStdHeader& h) {
    const bool list = h.tag == kTagSrcThumbs || h.tag == kTagCmpThumbs;
    if (!list && !thumbnailsSeen_) return BadData();
    if (!list && ThumbnailsWhole()) {
      input_.Skip(input_.Left());
      return EndCut();
    }
    const size_t left = input_.Left();
    const TRange body{input_.Take(left), left};
    if (list)
      if (const int32_t answer = Thumbnails(h, body, h.tag == kTagCmpThumbs, /*cut=*/true); answer != kOk)
        return answer;
    return ThumbnailsCut();
  }

  int32_t ThumbnailsCut() { return Omit(kNoCmpImage, kNoCmpImage, IVantorProjectImp::kOmittedThumbnails); }
  int32_t EndCut() { return Omit(kNoCmpImage, kNoCmpImage, IVantorProjectImp::kEndRecordCut); }

  // Whether every thumbnail list a save writes was read whole: the photos' list, and one list of computed
  // images' thumbnails for each photo.
  bool ThumbnailsWhole() {
    uint32_t sources = 0;
    project_.GetSourceImageCount(&sources);
    return srcThumbLists_ == 1 && cmpThumbLists_ == sources;
  }

  int32_t Chunk(const TStdHeader& h, TRange body) {
    switch (h.tag) {
      case 0:
        return BadData();
      case kTagSearch:
        return Search(h, body);
      case kTagSrcImages:
        return SrcImages(h, body);
      case kTagCadenti:
        return Cadenti(h, body);
      case kTagSrcPoints:
        return SrcPoints(h, body);
      case kTagLayers:
        return Layers(h, body);
      case kTagRctfdPoints:
        return RctfdList<VantorRctfdGCPoint>(h, body, kMaxPoints, kTagRctfdPoint, kRctfdPointSize,
                                             &GetRctfdPoint, &VS_CMPIMAGE::gcPoints, &VS_CMPIMAGE::nextGCPointId,
                                             kRctfdGCPointRules, IVantorProjectImp::kOmittedControlPoint);
      case kTagKnownMeasures:
        return RctfdList<VantorRctfdMeasure>(h, body, kMaxKnownMeasures, kTagKnownMeasure, kKnownMeasureSize,
                                             &GetMeasure, &VS_CMPIMAGE::knownMeasures,
                                             &VS_CMPIMAGE::nextKnownMeasureId, kKnownMeasureRules,
                                             IVantorProjectImp::kOmittedKnownMeasure);
      case kTagComputedMeasures:
        return RctfdList<VantorRctfdMeasure>(h, body, kMaxComputedMeasures, kTagComputedMeasure,
                                             kComputedMeasureSize, &GetMeasure, &VS_CMPIMAGE::computedMeasures,
                                             &VS_CMPIMAGE::nextComputedMeasureId, kComputedMeasureRules,
                                             IVantorProjectImp::kOmittedComputedMeasure);
      case kTagRotoTrans:
        return RotoTrans(h, body);
      case kTagTolvexLayers:
        return TolvexLayers(h, body);
      case kTagTarvel:
        return Tarvel(h, body);
      case kTagBkColors:
        return BkColors(h, body);
      case kTagVerdict:
        return RectificationVerdict(h, body);
      case kTagFileOrigins:
        return FileOrigins(h, body);
      case kTagSrcThumbs:
        return Thumbnails(h, body, false);
      case kTagCmpThumbs:
        return Thumbnails(h, body, true);
      default:
        return IsElementTag(h.tag) ? BadData() : kOk;  // a later program's chunk is skipped
    }
  }

  // -- Lookups -------------------------------------------------------------------------------------------

  int32_t FindSrc(uint32_t id, VS_SRCIMAGE** image) {
    return project_.GetSrcImageRecByID(id, image, nullptr) == kOk ? kOk : kInvalidArg;
  }
  int32_t FindCmp(uint32_t srcId, uint32_t cmpId, VS_CMPIMAGE** image) {
    return project_.GetCmpImageRecByID(srcId, cmpId, image, nullptr) == kOk ? kOk : kInvalidArg;
  }
  // The computed image named by the source and computed ids at `ids`, as chunks of one image begin.
  int32_t FindCmpAt(const uint8_t* ids, VS_CMPIMAGE** image) {
    return FindCmp(Fundal::GetLE<uint32_t>(ids), Fundal::GetLE<uint32_t>(ids + 4), image);
  }
  // The photo (cmpId kNoCmpImage) or computed image of the ids.
  int32_t FindAnyImage(uint32_t srcId, uint32_t cmpId, VS_IMAGEBASE** image) {
    if (cmpId == kNoCmpImage) {
      VS_SRCIMAGE* source = nullptr;
      if (const int32_t answer = FindSrc(srcId, &source); answer != kOk) return answer;
      *image = &source->image;
    } else {
      VS_CMPIMAGE* computed = nullptr;
      if (const int32_t answer = FindCmp(srcId, cmpId, &computed); answer != kOk) return answer;
      *image = &computed->image;
    }
    return kOk;
  }
  // The image whose layer table or vectors a list holds.
  int32_t FindImage(uint32_t srcId, uint32_t cmpId, VS_IMAGEBASE** image) {
    if (const int32_t answer = FindAnyImage(srcId, cmpId, image); answer != kOk) return answer;
    return (*image)->vectors != nullptr ? kOk : kFailed;
  }

  // A list header of `words` u32 whose word `countWord` is the element count, at most `limit`.
  template <class Range>
  static const uint8_t* ListHeader(Range& body, uint32_t words, uint32_t countWord, uint32_t limit,
                                   uint32_t* count) {
    const uint8_t* head = body.Take(4 * words);
    if (head == nullptr) return nullptr;
    *count = Fundal::GetLE<uint32_t>(head + 4 * countWord);
    return *count <= limit ? head : nullptr;
  }

  // The next element of a list: its header must match `tag`, `version` and `size` exactly.
  static const uint8_t* Element(TRange& body, uint32_t tag, uint32_t size) {
    const uint8_t* at = body.Take(kStdHeaderSize + uint64_t{size});
    if (at == nullptr) return nullptr;
    const TStdHeader h = HeaderAt(at);
    return h.tag == tag && h.version == kVersion1 && h.size == size ? at + kStdHeaderSize : nullptr;
  }

  // -- Chunks --------------------------------------------------------------------------------------------

  int32_t End(const TStdHeader& h) {
    if (h.version != kVersion1 || h.size != kEndSize) return BadData();
    const uint8_t* body = input_.Take(h.size);
    return body != nullptr && std::memcmp(body, "EOF", 4) == 0 ? kOk : BadData();
  }

  int32_t Search(const TStdHeader& h, TRange body) {
    if (h.version != kVersion1 || h.size != kSearchSize) return BadData();
    VantorRctfISearchParms parms = DefaultRctfISearchParms();
    GetSearchParms(body.at, parms);
    if (const uint32_t restored = RestoreSearchParms(parms); restored != 0)
      if (const int32_t answer = Omit(kNoCmpImage, kNoCmpImage, IVantorProjectImp::kOmittedSearchParms,
                                      kRotoTransBadInput, "", {}, 0.0, restored);
          answer != kOk)
        return answer;
    return project_.SetRctfISearchParms(&parms);
  }

  int32_t SrcImages(const TStdHeader& h, TRange body) {
    uint32_t count = 0;
    const uint8_t* head = ListHeader(body, 2, 0, kMaxSrcImages, &count);
    if (h.version != kVersion1 || head == nullptr) return BadData();
    project_.SetNextSrcImageID(Fundal::GetLE<uint32_t>(head + 4));
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* at = Element(body, kTagSrcImage, kSrcImageSize);
      if (at == nullptr) return BadData();
      VS_SRCIMAGE* image = nullptr;
      if (const int32_t answer = project_.AllocVS_SRCIMAGE(&image); answer != kOk) return answer;
      GetSrcImage(at, *image);
      const bool restored = RestoreImageNumbers(image->image, image->opticalAxis);
      if (const int32_t answer = project_.SrcImages()->Append(image, nullptr); answer != kOk) {
        project_.FreeVS_SRCIMAGE(image);
        return answer;
      }
      if (restored)
        if (const int32_t answer = Omit(image->image.id, kNoCmpImage, IVantorProjectImp::kOmittedImageNumbers);
            answer != kOk)
          return answer;
      if (const int32_t answer = NoteImageId(sourceIds_, image->image.id); answer != kOk) return answer;
    }
    return kOk;
  }

  // An image's lists (lines, points, layers, vectors) are found by its identifiers: a file that gives
  // two images one identifier, in one list or in two, cannot be told apart, and saving it would put one
  // image's lists over the other's.
  static int32_t NoteImageId(std::unordered_set<uint64_t>& ids, uint64_t id) {
    try {
      return ids.insert(id).second ? kOk : BadData();
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
  }

  int32_t CmpImages(const TStdHeader& h) {
    uint32_t count = 0;
    const uint8_t* head = ListHeader(input_, 2, 0, kMaxCmpImages, &count);
    if (h.version != kVersion1 || h.size < 8 || head == nullptr) return BadData();
    project_.SetNextCmpImageID(Fundal::GetLE<uint32_t>(head + 4));
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* at = input_.Take(kStdHeaderSize);
      if (at == nullptr) return BadData();
      const TStdHeader e = HeaderAt(at);
      const bool sized = e.size == kCmpCommonSize + kRectPartSize || e.size == kCmpCommonSize + kMosaPartSize;
      if (e.tag != kTagCmpImage || e.version != kVersion1 || !sized) return BadData();
      const uint8_t* common = input_.Take(e.size);
      if (common == nullptr) return BadData();
      const uint8_t* part = common + kCmpCommonSize;
      const uint32_t kind = CmpKindOf(common);
      const bool rect = kind == kCmpKindRectified && e.size == kCmpCommonSize + kRectPartSize;
      const bool mosa = kind == kCmpKindMosaic && e.size == kCmpCommonSize + kMosaPartSize;
      if (!(rect || mosa)) return BadData();
      VS_CMPIMAGE* image = nullptr;
      if (const int32_t answer = project_.AllocVS_CMPIMAGE(kind, &image); answer != kOk) return answer;
      GetCmpCommon(common, *image);
      if (rect) GetRectPart(part, *image);
      const int32_t orientationFault = rect ? OrientationFault(*image) : kRotoTransSound;
      const uint32_t unoriented = rect ? RestoreOrientation(*image) : 0;
      const bool restored = RestoreImageNumbers(image->image, image->opticalAxis);
      if (const int32_t answer = project_.ListCmpImage(image); answer != kOk) {
        IVantorProjectImp::FreeVS_CMPIMAGE(image, 0);
        return answer;
      }
      if (unoriented != 0)
        if (const int32_t answer = Omit(image->srcImageId, image->image.id, IVantorProjectImp::kOmittedOrientation,
                                        orientationFault, "", {}, 0.0, unoriented);
            answer != kOk)
          return answer;
      if (restored)
        if (const int32_t answer = Omit(image->srcImageId, image->image.id, IVantorProjectImp::kOmittedImageNumbers);
            answer != kOk)
          return answer;
      const uint64_t id = uint64_t{image->srcImageId} << 32 | image->image.id;
      if (const int32_t answer = NoteImageId(computedIds_, id); answer != kOk) return answer;
    }
    return kOk;
  }

  // Notes a part of the image `srcId`, `cmpId` (kNoCmpImage: the source image) left out.
  int32_t Omit(uint32_t srcId, uint32_t cmpId, uint32_t part, int32_t reason = kRotoTransBadInput,
               const char* code = "", VantorVectorKind kind = {}, double distance = 0.0, uint32_t fields = 0) {
    IVantorProjectImp::TLoadOmission omission{srcId, cmpId, part, reason, {}, kind.kind, kind.subKind, distance, fields};
    // A code or a name, cut to the note's room on a character's boundary.
    const std::string_view kept = CutOnCharBoundary(code, sizeof omission.code - 1);
    std::memcpy(omission.code, kept.data(), kept.size());
    return project_.NoteLoadOmission(omission) ? kOk : kOutOfMemory;
  }

  // A record whose geometry holds a number that cannot be used (earlier versions saved them) is left out
  // and noted as the part `omitted` of its image; any other such number is reset to its default
  // (RestoreNumbers) and noted, the record added whole with the rest of its numbers.
  template <class Record>
  int32_t AddUsable(Contara::IPtrList* list, uint32_t* counter, const TVantorModelListRules& rules, Record& record,
                    uint32_t srcId, uint32_t cmpId, uint32_t omitted) {
    char code[sizeof record.code] = {};
    std::memcpy(code, record.code, sizeof code - 1);
    if (!UsableGeometry(record)) return Omit(srcId, cmpId, omitted, kRotoTransBadInput, code);
    const uint32_t reset = RestoreNumbers(record);
    if (const int32_t answer = AddElement(list, counter, rules, record); answer != kOk || reset == 0) return answer;
    return Omit(srcId, cmpId, ResetPartOf(omitted), kRotoTransBadInput, code, {}, 0.0, reset);
  }

  // The note of a record kept with numbers reset, by the note of one left out.
  static uint32_t ResetPartOf(uint32_t omitted) {
    return omitted == IVantorProjectImp::kOmittedVanishingLine ? IVantorProjectImp::kResetVanishingLineNumbers
                                                               : IVantorProjectImp::kResetControlPointNumbers;
  }

  // Adds the elements through the model's list, which keeps the file's identifiers and raises the
  // counter past them.
  template <class Record>
  static int32_t AddElement(Contara::IPtrList* list, uint32_t* counter, const TVantorModelListRules& rules,
                            Record& record) {
    TVantorModelListRules keepIds = rules;
    keepIds.alwaysNextId = false;
    TVantorModelList<Record> model(list, counter, nullptr, keepIds);
    record.size = sizeof record;
    return model.Add(&record, nullptr);
  }

  int32_t Cadenti(const TStdHeader& h, TRange body) {
    uint32_t count = 0;
    const uint8_t* head = ListHeader(body, 3, 2, kMaxCadenti, &count);
    const bool v2 = h.version == kVersion2;
    const uint32_t recordSize = v2 ? kCadenteSize : kCadenteSizeV1;
    if ((h.version != kVersion1 && !v2) || head == nullptr || h.size != uint64_t{count} * recordSize + 12)
      return BadData();
    VS_SRCIMAGE* image = nullptr;
    if (const int32_t answer = FindSrc(Fundal::GetLE<uint32_t>(head), &image); answer != kOk) return answer;
    image->nextCadenteId = Fundal::GetLE<uint32_t>(head + 4);
    for (uint32_t i = 0; i < count; ++i) {
      VantorSrcCadente cadente{};
      GetCadente(body.Take(recordSize), v2, cadente);
      if (const int32_t answer = AddUsable(image->cadenti, &image->nextCadenteId, kCadentiRules, cadente,
                                           image->image.id, kNoCmpImage, IVantorProjectImp::kOmittedVanishingLine);
          answer != kOk)
        return answer;
    }
    return kOk;
  }

  int32_t SrcPoints(const TStdHeader& h, TRange body) {
    uint32_t count = 0;
    const uint8_t* head = ListHeader(body, 3, 2, kMaxPoints, &count);
    if (h.version != kVersion1 || head == nullptr ||
        h.size != uint64_t{count} * (kStdHeaderSize + kSrcPointSize) + 12)
      return BadData();
    VS_SRCIMAGE* image = nullptr;
    if (const int32_t answer = FindSrc(Fundal::GetLE<uint32_t>(head), &image); answer != kOk) return answer;
    image->nextGCPointId = Fundal::GetLE<uint32_t>(head + 4);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* at = Element(body, kTagSrcPoint, kSrcPointSize);
      if (at == nullptr) return BadData();
      VantorSrcGCPoint point{};
      GetSrcPoint(at, point);
      if (const int32_t answer = AddUsable(image->gcPoints, &image->nextGCPointId, kSrcGCPointRules, point,
                                           image->image.id, kNoCmpImage, IVantorProjectImp::kOmittedControlPoint);
          answer != kOk)
        return answer;
    }
    return kOk;
  }

  template <class Record>
  int32_t RctfdList(const TStdHeader& h, TRange body, uint32_t limit, uint32_t tag, uint32_t size,
                    void (*get)(const uint8_t*, Record&), Contara::IPtrList* VS_CMPIMAGE::*list,
                    uint32_t VS_CMPIMAGE::*counter, const TVantorModelListRules& rules, uint32_t omitted) {
    uint32_t count = 0;
    const uint8_t* head = ListHeader(body, 4, 3, limit, &count);
    if (h.version != kVersion1 || head == nullptr || h.size != uint64_t{count} * (kStdHeaderSize + size) + 16)
      return BadData();
    VS_CMPIMAGE* image = nullptr;
    if (const int32_t answer =
            FindCmp(Fundal::GetLE<uint32_t>(head), Fundal::GetLE<uint32_t>(head + 4), &image);
        answer != kOk)
      return answer;
    if (image->*list == nullptr) return BadData();  // a mosaic has none of these lists
    image->*counter = Fundal::GetLE<uint32_t>(head + 8);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* at = Element(body, tag, size);
      if (at == nullptr) return BadData();
      Record record{};
      get(at, record);
      if (const int32_t answer =
              AddUsable(image->*list, &(image->*counter), rules, record, image->srcImageId, image->image.id, omitted);
          answer != kOk)
        return answer;
    }
    return kOk;
  }

  int32_t RotoTrans(const TStdHeader& h, TRange body) {
    if (h.version != kVersion1 || h.size != 12 + kRotoTransSize ||
        Fundal::GetLE<uint32_t>(body.at + 8) != kRotoTransSize)
      return BadData();
    VS_CMPIMAGE* image = nullptr;
    if (const int32_t answer = FindCmpAt(body.at, &image); answer != kOk) return answer;
    if (image->kind != kCmpKindRectified) return BadData();
    Pictal::GfxRotoTransStreamableCoeffs coeffs{};
    if (const int32_t answer = Pictal::ReadRotoTransCoeffs(body.at + 12, kRotoTransSize, &coeffs);
        answer != kOk)
      return answer;
    Fundal::TOwnedPtr<Pictal::IGfxRotoTrans> made;
    {
      Toolra::TMakeAllocSafe guard;
      made.reset(Toolra::NewNoThrow<Pictal::IGfxRotoTransImp>());
    }
    if (made == nullptr) return kOutOfMemory;
    if (const int32_t answer = made->InitFromStreamableCoeffs(&coeffs); answer != kOk) return answer;
    if (image->rotoTrans != nullptr) {
      image->rotoTrans->SetOwner(nullptr);
      image->rotoTrans->Release();
    }
    image->rotoTrans = made.release();  // the record is its first holder
    image->rotoTrans->SetOwner(&project_);
    return kOk;
  }

  int32_t Layers(const TStdHeader& h, TRange body) {
    uint32_t count = 0;
    const uint8_t* head = ListHeader(body, 3, 2, kMaxLayers, &count);
    if (h.version != kVersion1 || head == nullptr || body.left < uint64_t{count} * kLayerSize + 4)
      return BadData();
    VS_IMAGEBASE* image = nullptr;
    if (const int32_t answer =
            FindImage(Fundal::GetLE<uint32_t>(head), Fundal::GetLE<uint32_t>(head + 4), &image);
        answer != kOk)
      return answer;
    const uint32_t current = Fundal::GetLE<uint32_t>(body.Take(4));
    IVantorLayers* held = nullptr;
    if (const int32_t answer = image->vectors->GetLayers(&held); answer != kOk) return answer;
    const auto layers = Fundal::TRefPtr<IVantorLayers>::Adopt(held);
    if (const int32_t answer = layers->Clear(); answer != kOk) return answer;
    for (uint32_t i = 0; i < count; ++i) {
      VantorLayerSettings layer{};
      layer.size = sizeof layer;
      GetLayer(body.Take(kLayerSize), layer);
      if (RestoreLayerNumbers(layer))
        if (const int32_t answer = Omit(Fundal::GetLE<uint32_t>(head), Fundal::GetLE<uint32_t>(head + 4),
                                        IVantorProjectImp::kOmittedLayerNumbers, kRotoTransBadInput, layer.name);
            answer != kOk)
          return answer;
      if (const int32_t answer = layers->AddLayer(&layer, nullptr); answer != kOk) return answer;
    }
    // A table without layers has no current one to set.
    return count == 0 ? kOk : layers->SetCurrentLayer(current);
  }

  int32_t TolvexLayers(const TStdHeader& h, TRange body) {
    uint32_t count = 0;
    const uint8_t* head = ListHeader(body, 4, 3, kTolvexLayerElements, &count);
    const uint32_t full = kTolvexLayerElements * (kStdHeaderSize + kTolvexLayerSize) + 16;
    const uint32_t old = kTolvexLayerElements * (kStdHeaderSize + kTolvexLayerSizeV1) + 16;
    if (h.version != kVersion1 || head == nullptr || count != kTolvexLayerElements ||
        (h.size != full && h.size != old))
      return BadData();
    VS_CMPIMAGE* image = nullptr;
    if (const int32_t answer =
            FindCmp(Fundal::GetLE<uint32_t>(head), Fundal::GetLE<uint32_t>(head + 4), &image);
        answer != kOk)
      return answer;
    if (image->tolvexLayers == nullptr) return BadData();
    TolvexLayerCollection collection{};
    collection.size = sizeof collection;
    collection.value = Fundal::GetLE<uint32_t>(head + 8);
    for (TolvexLayerEntry& entry : collection.layers) {
      const uint8_t* at = body.Take(kStdHeaderSize);
      if (at == nullptr) return BadData();
      const TStdHeader e = HeaderAt(at);
      if (e.tag != kTagTolvexLayer || e.version != kVersion1 ||
          (e.size != kTolvexLayerSize && e.size != kTolvexLayerSizeV1))
        return BadData();
      const uint8_t* bytes = body.Take(e.size);
      if (bytes == nullptr) return BadData();
      uint8_t padded[kTolvexLayerSize] = {};
      std::memcpy(padded, bytes, e.size);
      GetTolvexLayer(padded, entry);
    }
    return image->tolvexLayers->SetLayerCollection(&collection);
  }

  int32_t Tarvel(const TStdHeader& h, TRange body) {
    if ((h.version == kVersion1 && h.size == kTarvelSizeV1) ||
        (h.version == kVersion2 && h.size == kTarvelSizeV2))
      return kOk;  // older layouts are skipped
    if (h.version != kVersion3 || h.size != kTarvelSize) return BadData();
    VS_CMPIMAGE* image = nullptr;
    if (const int32_t answer = FindCmpAt(body.at, &image); answer != kOk) return answer;
    if (image->kind != kCmpKindRectified) return kOk;
    if (!GetTarvel(body.at + 8, image->tarvel)) return BadData();
    const uint32_t restored = RestoreTarvelNumbers(image->tarvel);
    for (uint32_t i = 0; i < kTarvelMaxProfiles; ++i)
      if ((restored >> i & 1) != 0)
        if (const int32_t answer = Omit(image->srcImageId, image->image.id, IVantorProjectImp::kOmittedAcquisitionNumbers,
                                        kRotoTransBadInput, image->tarvel.profiles[i].name);
            answer != kOk)
          return answer;
    return kOk;
  }

  int32_t BkColors(const TStdHeader& h, TRange body) {
    if (h.version != kVersion1 || h.size < 12 ||
        h.size != 12 + 4 * uint64_t{Fundal::GetLE<uint32_t>(body.at + 8)})
      return BadData();
    VS_CMPIMAGE* image = nullptr;
    if (const int32_t answer = FindCmpAt(body.at, &image); answer != kOk) return answer;
    if (image->kind != kCmpKindRectified || image->bkColors == nullptr) return kOk;
    image->bkColors->Clear(1);
    const uint32_t count = Fundal::GetLE<uint32_t>(body.at + 8);
    for (uint32_t i = 0; i < count; ++i) {
      const uintptr_t colour = Fundal::GetLE<uint32_t>(body.at + 12 + 4 * size_t{i});
      if (const int32_t answer = image->bkColors->Append(reinterpret_cast<void*>(colour), nullptr);
          answer != kOk)
        return answer;
    }
    return kOk;
  }

  // A verdict with a number no verdict can have is left out: the image is then judged again, as one of a
  // file that kept none. A later layout is passed over, as a later program's chunk is.
  int32_t RectificationVerdict(const TStdHeader& h, TRange body) {
    if (h.version != kVersion1) return kOk;
    if (h.size < kVerdictHeadSize) return BadData();
    const uint32_t count = Fundal::GetLE<uint32_t>(body.at + 12);
    if (count > kMaxPoints || h.size != kVerdictHeadSize + uint64_t{count} * kVerdictPointSize) return BadData();
    VS_CMPIMAGE* image = nullptr;
    if (const int32_t answer = FindCmpAt(body.at, &image); answer != kOk) return answer;
    if (image->kind != kCmpKindRectified) return BadData();
    std::unique_ptr<TRectificationVerdict> read;
    try {
      Toolra::TMakeAllocSafe guard;
      read.reset(Toolra::NewNoThrow<TRectificationVerdict>());
      if (read == nullptr) return kOutOfMemory;
      GetRectificationVerdict(body.at, *read);
    } catch (const std::bad_alloc&) {  // its points
      return kOutOfMemory;
    }
    if (!UsableVerdict(*read)) return kOk;
    delete image->verdict;
    image->verdict = read.release();
    return kOk;
  }

  // An entry of an image not in the project (one left out) is passed over; an origin this program does
  // not know reads as found, so that nothing is rewritten or deleted on a guess. A later version of the
  // list is skipped whole: the images keep the origins their kind gives.
  int32_t FileOrigins(const TStdHeader& h, TRange body) {
    if (h.version != kVersion1) return kOk;
    if (h.size < 4 || h.size != 4 + uint64_t{kFileOriginEntrySize} * Fundal::GetLE<uint32_t>(body.at))
      return BadData();
    const uint32_t count = Fundal::GetLE<uint32_t>(body.at);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* entry = body.at + 4 + size_t{kFileOriginEntrySize} * i;
      const uint32_t srcId = Fundal::GetLE<uint32_t>(entry), cmpId = Fundal::GetLE<uint32_t>(entry + 4);
      const uint32_t value = Fundal::GetLE<uint32_t>(entry + 8);
      const TFileOrigin origin =
          value <= uint32_t(TFileOrigin::kMade) ? TFileOrigin(value) : TFileOrigin::kFound;
      VS_IMAGEBASE* image = nullptr;
      if (FindAnyImage(srcId, cmpId, &image) == kOk) image->fileOrigin = origin;
    }
    return kOk;
  }

  // `cut`: the file's end cuts the list (CutShort); the elements it holds whole are read.
  int32_t Thumbnails(const TStdHeader& h, TRange body, bool computed, bool cut = false) {
    uint32_t count = 0;
    const uint32_t headWords = computed ? 2 : 1;
    if (cut && body.left < 4 * headWords) return kOk;
    const uint8_t* head = ListHeader(body, headWords, computed ? 1 : 0, kMaxCmpImages, &count);
    if (h.version != kVersion1 || head == nullptr) return BadData();
    thumbnailsSeen_ = true;
    const uint32_t srcId = computed ? Fundal::GetLE<uint32_t>(head) : 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* at = body.Take(kStdHeaderSize);
      if (at == nullptr) return cut ? kOk : BadData();
      const TStdHeader e = HeaderAt(at);
      if (e.tag != (computed ? kTagCmpThumb : kTagSrcThumb) || e.version != kVersion1 ||
          e.size < kThumbHeaderSize)
        return BadData();
      // Any bytes past the image data belong to the element and are passed over with it.
      TRange element{body.Take(e.size), e.size};
      if (element.at == nullptr) return cut ? kOk : BadData();
      if (const int32_t answer = Thumbnail(element, srcId, computed); answer != kOk) return answer;
    }
    if (!cut) ++(computed ? cmpThumbLists_ : srcThumbLists_);
    return kOk;
  }

  int32_t Thumbnail(TRange element, uint32_t srcId, bool computed) {
    TGetBytes io(element.Take(kThumbHeaderSize));
    uint32_t id = 0, formatTag = 0, bytes = 0;
    io.U32(id), io.U32(formatTag), io.U32(bytes);
    if (bytes == 0) return kOk;
    if (bytes > element.left || (formatTag != kThumbJpeg && formatTag != kThumbBitmap)) return BadData();
    VS_IMAGEBASE* image = nullptr;
    if (computed) {
      VS_CMPIMAGE* record = nullptr;
      if (const int32_t answer = FindCmp(srcId, id, &record); answer != kOk) return answer;
      image = &record->image;
    } else {
      VS_SRCIMAGE* record = nullptr;
      if (const int32_t answer = FindSrc(id, &record); answer != kOk) return answer;
      image = &record->image;
    }
    Pixora::IBaseImage* thumbnail = nullptr;
    const uint32_t format = formatTag == kThumbJpeg ? kFormatJpeg : kFormatBitmap;
    if (const int32_t answer = decode_(format, input_.OffsetOf(element.at), {element.at, bytes}, &thumbnail);
        answer != kOk)
      return answer;
    if (image->thumbnail != nullptr) image->thumbnail->Release();
    image->thumbnail = thumbnail;  // the record becomes its first holder
    return kOk;
  }

  // -- Vectors ---------------------------------------------------------------------------------------------

  // The elements are taken one by one: each is valid only until the next is taken.
  int32_t Vectors(const TStdHeader& h, TStreamedRange& body) {
    uint32_t count = 0;
    const uint8_t* head = ListHeader(body, 4, 3, kMaxVectors, &count);
    if (h.version != kVersion1 || head == nullptr || body.left < uint64_t{count} * kStdHeaderSize)
      return BadData();
    const uint32_t srcId = Fundal::GetLE<uint32_t>(head), cmpId = Fundal::GetLE<uint32_t>(head + 4);
    const uint32_t nextUniqueId = Fundal::GetLE<uint32_t>(head + 8);
    VS_IMAGEBASE* image = nullptr;
    if (const int32_t answer = FindImage(srcId, cmpId, &image); answer != kOk) return answer;
    IVantorVectorsImp& vectors = *image->vectors;
    if (const int32_t answer = vectors.NeedVectorsList(); answer != kOk) return answer;
    TListIds& ids = IdsOf(vectors);
    ids.srcId = srcId, ids.cmpId = cmpId;
    // Room for the vectors the bytes can hold at all, so that a forged count reserves no more than the
    // file's own size would.
    const uint64_t fits = body.left / (kStdHeaderSize + kVectorSizeV1);
    if (const int32_t answer = vectors.Reserve(uint32_t(std::min<uint64_t>(count, fits))); answer != kOk)
      return answer;
    vectors.SetNextUniqueID(nextUniqueId);
    layout548_ = std::nullopt;
    TListCodes codes;
    codes.Reserve(size_t(std::min<uint64_t>(count, fits)));
    // The vertex lists take about as many bytes as the list holds beyond the vector records.
    vertexRegion_.Expect(size_t(std::min<uint64_t>(body.left, SIZE_MAX)));
    int32_t answer = kOk;
    for (uint32_t i = 0; i < count && answer == kOk; ++i) {
      const uint8_t* at = body.Take(kStdHeaderSize);
      if (at == nullptr) {
        answer = BadData();
        break;
      }
      const TStdHeader e = HeaderAt(at);
      const bool v2 = e.version == kVersion2;
      // A version-2 element may be of the older 548-byte layout, decided below.
      TRange element{body.Take(e.size), e.size};
      if (e.tag != kTagVector || (e.version != kVersion1 && !v2) ||
          e.size < (v2 ? kVectorSize548 : kVectorSizeV1) || element.at == nullptr)
        answer = BadData();
      else
        answer = Vector(vectors, element, v2, ids, codes);
    }
    // The vectors read so far keep their codes whatever the list's answer, as when each code was set
    // with its vector.
    const int32_t coded = codes.SetOn(vectors);
    return answer != kOk ? answer : coded;
  }

  // The codes of a list's vectors, set on them together once the list is read (counting them one by
  // one costs a cache miss each in the collection's code table). The texts are kept in blocks that
  // never move, so the views stay valid.
  class TListCodes {
   public:
    TListCodes() = default;
    TListCodes(const TListCodes&) = delete;
    TListCodes& operator=(const TListCodes&) = delete;
    ~TListCodes() {
      for (const std::span<char> block : blocks_) TTextAllocator().deallocate(block.data(), block.size());
    }
    void Reserve(size_t count) {
      records_.reserve(count);
      codes_.reserve(count);
    }
    void Add(VS_VANTORVECTOR& record, const char* code) {
      const size_t size = std::strlen(code);
      // Even an empty code gets a block: a view is never without memory behind it.
      if (size > blockLeft_ || blockAt_ == nullptr) {
        // Blocks grow from 64 KB to 1 MB, so that a short list costs little and a long one few blocks.
        const size_t bytes = kFirstBlockSize << std::min<size_t>(blocks_.size(), 4);
        blocks_.reserve(blocks_.size() + 1);
        blockAt_ = blocks_.emplace_back(TTextAllocator().allocate(bytes), bytes).data();
        blockLeft_ = bytes;
      }
      std::memcpy(blockAt_, code, size);
      records_.push_back(&record);
      codes_.emplace_back(blockAt_, size);
      blockAt_ += size;
      blockLeft_ -= size;
    }
    int32_t SetOn(IVantorVectorsImp& vectors) const { return vectors.SetRecordCodes(records_, codes_); }

   private:
    static constexpr size_t kFirstBlockSize = size_t{1} << 16;
    template <class T>
    using TLarge = std::vector<T, Contara::THugePageAllocator<T, Contara::kScratchHugePageBytes>>;
    using TTextAllocator = Contara::THugePageAllocator<char, Contara::kScratchHugePageBytes>;
    TLarge<VS_VANTORVECTOR*> records_;
    TLarge<std::string_view> codes_;
    std::vector<std::span<char>> blocks_;  // from TTextAllocator, never cleared: written before read
    char* blockAt_ = nullptr;
    size_t blockLeft_ = 0;
  };

  int32_t Vector(IVantorVectorsImp& vectors, TRange element, bool v2, TListIds& ids, TListCodes& codes) {
    if (v2 && !layout548_) layout548_ = Is548Layout(element.at);
    const uint32_t recordSize = !v2 ? kVectorSizeV1 : *layout548_ ? kVectorSize548 : kVectorSize;
    const uint8_t* record = element.Take(recordSize);
    if (record == nullptr) return BadData();
    uint8_t widened[kVectorSize];
    if (recordSize != kVectorSize) {
      WidenVectorRecord(record, v2, widened);
      record = widened;
    }
    VS_VANTORVECTOR* vector = nullptr;
    if (const int32_t answer = vectors.AppendRecord(VectorKindOf(record), &vector, nullptr, &vertexRegion_);
        answer != kOk)
      return answer;
    char code[64] = {};
    bool usable = true;
    uint32_t reset = 0;
    if (const int32_t answer = FillVector(*vector, record, element, v2, vertexRegion_, code, usable, reset);
        answer != kOk) {
      vectors.DeleteVectorByRuntimeID(vector->runtimeId);
      return answer;
    }
    // A vector left out keeps its identifier from being given again: a hatch may name it as a boundary.
    ids.Read(vector->uniqueId);
    if (!usable) return LeaveOutVector(vectors, *vector, ids, code);
    if (reset != 0)
      if (const int32_t answer = Omit(ids.srcId, ids.cmpId, IVantorProjectImp::kResetVectorNumbers,
                                      kRotoTransBadInput, code, vector->kind, 0.0, reset);
          answer != kOk)
        return answer;
    codes.Add(*vector, code);
    if (vector->kind.kind == kVectorHatch && (vector->hatch.flags & kHatchAssociative) != 0 &&
        vector->hatch.boundary->IsEmpty() != kOk)
      ids.linkedHatches.push_back(vector);
    return kOk;
  }

  int32_t LeaveOutVector(IVantorVectorsImp& vectors, const VS_VANTORVECTOR& vector, const TListIds& ids,
                         const char* code) {
    const VantorVectorKind kind = vector.kind;
    vectors.DeleteVectorByRuntimeID(vector.runtimeId);
    return Omit(ids.srcId, ids.cmpId, IVantorProjectImp::kOmittedVector, kRotoTransBadInput, code, kind);
  }

  // Fills the vector from its record and the bytes after it; its code (cut to 63 bytes) goes to `code`,
  // whether the numbers that fix where it lies can be used (VantorUsableNumbers.h) to `usable`, and the
  // kReset... bits of its other numbers given their defaults to `reset`.
  static int32_t FillVector(VS_VANTORVECTOR& vector, const uint8_t* record, TRange& element, bool v2,
                            Contara::TNodeRegion& vertexRegion, char (&code)[64], bool& usable, uint32_t& reset) {
    TVectorCounts counts{};
    Pictal::GfxDrawTargetText2PFontSettings font{};
    if (GetVectorRecord(record, vector, counts, code, font)) {
      Toolra::TMakeAllocSafe guard;
      vector.font = Toolra::NewNoThrow<Pictal::GfxDrawTargetText2PFontSettings>(font);
      if (vector.font == nullptr) return kOutOfMemory;
    }
    if (counts.textLength != 0) {
      const uint8_t* text = element.Take(counts.textLength);
      if (text == nullptr) return BadData();
      if (const int32_t answer =
              SetText(vector, std::string_view(reinterpret_cast<const char*>(text), counts.textLength));
          answer != kOk)
        return answer;
    }
    const uint32_t vertexSize = v2 ? kVertexSize : kVertexSizeV1;
    const uint8_t* vertices = element.Take(uint64_t{vertexSize} * counts.vertexCount);
    if (vertices == nullptr) return BadData();
    // One block for them all (and the two corners a square or rectangle gains), cut in order from the
    // parse's region beside the list: no heap call and few fresh pages per vector. The count is bounded
    // by the bytes just taken.
    Contara::ReserveRecords(vector.vertices, counts.vertexCount == 2 ? 4 : counts.vertexCount, &vertexRegion);
    const bool hatch = vector.kind.kind == kVectorHatch;
    // Each vertex is decoded straight into its node, written once.
    Contara::IRecListImp* own = Contara::OwnRecordList(vector.vertices);
    bool heights = true;
    for (uint32_t i = 0; i < counts.vertexCount; ++i) {
      auto* vertex = static_cast<VS_VANTORVECTORVERTEX*>(
          own != nullptr ? own->AppendUncleared() : Contara::AppendRecordToFill(vector.vertices));
      if (vertex == nullptr) return kOutOfMemory;
      GetVertices(vertices + size_t{i} * vertexSize, v2, hatch, {vertex, 1});
      usable = usable && UsableVertexPlace(*vertex);
      heights = heights && UsableNumber(vertex->world.z);
    }
    if (const int32_t answer = FourCorners(vector); answer != kOk) return answer;
    const int32_t answer = element.left == 0 ? kOk : Extra(vector, element);
    reset = RestoreVectorFields(vector);
    if (!heights) {
      // A vertex without a height of its own stands at the figure's Z, as all do while it has no own Z.
      Contara::ForEachRecord<VS_VANTORVECTORVERTEX>(vector.vertices, [&](VS_VANTORVECTORVERTEX& vertex) {
        if (!UsableNumber(vertex.world.z)) vertex.world.z = vector.z;
      });
      reset |= kResetVertexHeights;
    }
    return answer;
  }

  static int32_t SetText(VS_VANTORVECTOR& vector, std::string_view raw) {
    Toolra::TMakeAllocSafe guard;
    try {
      const std::string text = Parlex::IsValidUtf8(raw) ? std::string(raw) : Vcl::AnsiToUtf8(raw);
      auto* kept = static_cast<char*>(Toolra::AllocNoThrow(text.size() + 1));
      if (kept == nullptr) return kOutOfMemory;
      std::memcpy(kept, text.c_str(), text.size() + 1);
      vector.text = kept;
      return kOk;
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
  }

  // A square or rectangle stored by two opposite corners P, Q gets its four corners P, (P.x, Q.y), Q,
  // (Q.x, P.y), for the image points and for the world points alike.
  static int32_t FourCorners(VS_VANTORVECTOR& vector) {
    if (vector.kind.kind != kVectorSquare && vector.kind.kind != kVectorRectangle) return kOk;
    uint32_t count = 0;
    vector.vertices->GetCount(&count);
    if (count != 2) return kOk;
    VS_VANTORVECTORVERTEX p{}, q{};
    if (const int32_t answer = vector.vertices->CopyData(0, &p); answer != kOk) return answer;
    if (const int32_t answer = vector.vertices->CopyData(1, &q); answer != kOk) return answer;
    VS_VANTORVECTORVERTEX second = p, third = p, fourth = p;
    second.image.y = q.image.y, second.world.y = q.world.y;
    third.image = q.image, third.world.x = q.world.x, third.world.y = q.world.y;
    fourth.image.x = q.image.x, fourth.world.x = q.world.x;
    if (const int32_t answer = vector.vertices->SetData(1, &second); answer != kOk) return answer;
    if (const int32_t answer = vector.vertices->Append(&third, nullptr); answer != kOk) return answer;
    return vector.vertices->Append(&fourth, nullptr);
  }

  // The spline's or hatch's block after the vertices: u32 length, then the block.
  static int32_t Extra(VS_VANTORVECTOR& vector, TRange& element) {
    const size_t left = element.left;
    const uint8_t* at = element.Take(left);
    if (left < kExtraMin || left > kExtraMax || Fundal::GetLE<uint32_t>(at) != left - 4) return BadData();
    const uint32_t length = uint32_t(left - 4);
    const uint8_t* block = at + 4;
    if (vector.kind.kind == kVectorSpline) {
      if (length < kSplineExtraSize) return BadData();
      vector.splineFlags = block[0] & (kSplineClosed | kSplineDegreeMask);
      return kOk;
    }
    if (vector.kind.kind != kVectorHatch || length < kHatchExtraSize) return BadData();
    TGetBytes io(block);
    VantorHatchPart& part = vector.hatch;
    io.Text(part.name, 64);
    io.F64(part.angle), io.F64(part.scale);
    uint32_t associative = 0, count = 0;
    io.U32(part.fillMode), io.U32(associative), io.U32(count);
    if (kHatchExtraSize + 4 * uint64_t{count} > length) return BadData();
    part.flags = associative != 0 ? kHatchAssociative : 0;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t id = 0;
      io.U32(id);
      if (const int32_t answer = part.boundary->Append(reinterpret_cast<void*>(uintptr_t{id}), nullptr);
          answer != kOk)
        return answer;
    }
    return kOk;
  }

  // -- After the chunks ----------------------------------------------------------------------------------

  // Each georeference read is judged on its image's points, as a fresh fit is, then against the drawing
  // stored with it (JudgeDrawingMap): a map the image cannot use, or one that is not the map its figures
  // were drawn with, is left out and noted, and the image stays, not georeferenced, its figures' world
  // points as stored. Its control points, known measures and vectors come in chunks of their own, so the
  // judging waits for the whole file.
  int32_t JudgeGeoreferences() {
    int32_t answer = kOk;
    ForEach<VS_CMPIMAGE>(project_.CmpImages(), [&](VS_CMPIMAGE& image) {
      if (answer != kOk || image.kind != kCmpKindRectified || image.rotoTrans == nullptr) return;
      TDrawingMapVerdict verdict{JudgeRotoTransOnImage(*image.rotoTrans, image)};
      if (verdict.reason == kRotoTransSound) verdict = JudgeDrawingMap(*image.rotoTrans, image);
      answer = verdict.answer;
      if (answer != kOk || verdict.reason == kRotoTransSound) return;
      image.rotoTrans->SetOwner(nullptr);
      image.rotoTrans->Release();
      image.rotoTrans = nullptr;
      if (!project_.NoteLoadOmission({image.srcImageId, image.image.id, IVantorProjectImp::kOmittedGeoreference, verdict.reason,
                         {}, 0, 0, verdict.distance, 0, verdict.survey}))
        answer = kOutOfMemory;
    });
    return answer;
  }

  // An associative hatch follows the figures its boundary names; one that names a figure its drawing
  // does not hold (deleted before the save, or left out above) cannot: those names are dropped, and the
  // hatch, no longer associative, stays where it is drawn and is noted. A name left would also link
  // the hatch to whatever new figure came to take that identifier.
  int32_t DropDanglingHatchLinks() {
    for (const TListIds& list : lists_) {
      if (list.linkedHatches.empty()) continue;
      std::unordered_set<uint32_t> drawn;
      Contara::IRecList* records = list.vectors->Records();
      Contara::TRecListNodeType_Dummy* node = nullptr;
      for (records->GetFirst(&node); node != nullptr; records->GetNext(node, &node)) {
        void* data = nullptr;
        records->GetDataEx(node, &data);
        drawn.insert(static_cast<const VS_VANTORVECTOR*>(data)->uniqueId);
      }
      for (VS_VANTORVECTOR* hatch : list.linkedHatches) {
        if (!DropNamesNotDrawn(*hatch->hatch.boundary, drawn)) continue;
        hatch->hatch.flags &= uint8_t(~kHatchAssociative);
        const int32_t answer = Omit(list.srcId, list.cmpId, IVantorProjectImp::kOmittedHatchLink,
                                    kRotoTransBadInput, hatch->code, hatch->kind);
        if (answer != kOk) return answer;
      }
    }
    return kOk;
  }

  // Removes from a hatch's boundary the identifiers `drawn` does not hold; whether it removed any.
  static bool DropNamesNotDrawn(Contara::IPtrList& boundary, const std::unordered_set<uint32_t>& drawn) {
    bool dropped = false;
    Contara::TPtrListNodeType_Dummy* node = nullptr;
    boundary.GetFirst(&node);
    while (node != nullptr) {
      Contara::TPtrListNodeType_Dummy* next = nullptr;
      boundary.GetNext(node, &next);
      void* name = nullptr;
      boundary.GetDataEx(node, &name);
      if (!drawn.contains(uint32_t(reinterpret_cast<uintptr_t>(name)))) {
        boundary.RemoveNode(node, 0);
        dropped = true;
      }
      node = next;
    }
    return dropped;
  }

  // Every counter exceeds every identifier read, so nothing new can take an identifier a file gave.
  void RaiseCounters() {
    uint32_t nextSrc = project_.NextSrcImageID(), nextCmp = project_.NextCmpImageID();
    ForEach<VS_SRCIMAGE>(project_.SrcImages(), [&](VS_SRCIMAGE& image) {
      RaisePast(nextSrc, image.image.id);
      RaiseVectorIds(image.image);
    });
    ForEach<VS_CMPIMAGE>(project_.CmpImages(), [&](VS_CMPIMAGE& image) {
      RaisePast(nextCmp, image.image.id);
      RaiseVectorIds(image.image);
    });
    project_.SetNextSrcImageID(nextSrc);
    project_.SetNextCmpImageID(nextCmp);
  }

  // The vectors this parse added were noted as they were read; only those a list held before are
  // walked (a walk costs a cache miss per vector).
  void RaiseVectorIds(VS_IMAGEBASE& image) {
    if (image.vectors == nullptr || image.vectors->Records() == nullptr) return;
    uint32_t next = image.vectors->NextUniqueID();
    const TListIds* ids = nullptr;
    for (const TListIds& list : lists_)
      if (list.vectors == image.vectors) ids = &list;
    if (ids != nullptr && ids->read) RaisePast(next, ids->largest);
    Contara::IRecList* records = image.vectors->Records();
    Contara::TRecListNodeType_Dummy* node = nullptr;
    uint32_t left = ids != nullptr ? ids->before : 0xFFFFFFFF;
    for (records->GetFirst(&node); node != nullptr && left > 0; records->GetNext(node, &node), --left) {
      void* data = nullptr;
      records->GetDataEx(node, &data);
      RaisePast(next, static_cast<VS_VANTORVECTOR*>(data)->uniqueId);
    }
    image.vectors->SetNextUniqueID(next);
  }

  // The list `vectors`' notes, made at its first chunk.
  TListIds& IdsOf(IVantorVectorsImp& vectors) {
    for (TListIds& list : lists_)
      if (list.vectors == &vectors) return list;
    return lists_.emplace_back(TListIds{&vectors, Contara::RecordCount(vectors.Records())});
  }

  template <class Record, class Fn>
  static void ForEach(Contara::IPtrList* list, Fn&& fn) {
    if (list == nullptr) return;
    Contara::TPtrListNodeType_Dummy* node = nullptr;
    for (list->GetFirst(&node); node != nullptr; list->GetNext(node, &node)) {
      void* data = nullptr;
      list->GetDataEx(node, &data);
      fn(*static_cast<Record*>(data));
    }
  }

  TPrjInput& input_;
  IVantorProjectImp& project_;
  const TPrjThumbnailDecoder& decode_;
  std::optional<bool> layout548_;  // decided by the first version-2 element of a vector list
  bool thumbnailsSeen_ = false;     // a thumbnail list began: every record came before it
  uint32_t srcThumbLists_ = 0, cmpThumbLists_ = 0;  // thumbnail lists read whole
  std::vector<TListIds> lists_;     // every vector list this parse added to
  Contara::TNodeRegion vertexRegion_;  // the loaded vertex lists' objects and blocks
  std::unordered_set<uint64_t> sourceIds_;
  std::unordered_set<uint64_t> computedIds_;  // the source's identifier in the high half
};

}  // namespace

namespace {

int32_t ParseInput(TPrjInput& input, IVantorProjectImp& project, const TPrjThumbnailDecoder& decodeThumbnail,
                   uint32_t* headerValue) {
  if (headerValue != nullptr) *headerValue = 0xFFFFFFFF;
  try {
    TPrjParser parser(input, project, decodeThumbnail);
    return parser.Parse(headerValue);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

}  // namespace

int32_t ParseProject(std::span<const uint8_t> bytes, IVantorProjectImp& project,
                     const TPrjThumbnailDecoder& decodeThumbnail, uint32_t* headerValue) {
  TPrjInput input(bytes);
  return ParseInput(input, project, decodeThumbnail, headerValue);
}

int32_t ParseProject(Streamel::IFIOIStream& stream, uint32_t start, uint32_t size, IVantorProjectImp& project,
                     const TPrjThumbnailDecoder& decodeThumbnail, uint32_t* headerValue, size_t blockSize) {
  TPrjInput input(stream, start, size, blockSize);
  return ParseInput(input, project, decodeThumbnail, headerValue);
}

}  // namespace VantorLib
