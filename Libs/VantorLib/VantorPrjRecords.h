// The fixed records of the project file, each described once for both directions: Put* fills the
// record's zero-filled bytes from the model, Get* fills the model from bytes the caller has checked
// are all there. Sizes are the k...Size constants of VantorPrjFormat.h.
#pragma once

#include "Pictal/IGfxDrawTarget.h"
#include "VantorLib/ITolvexLayers.h"
#include "VantorLib/IVantorLayers.h"
#include "VantorLib/VantorModelRecords.h"
#include "VantorLib/VantorProjectRecords.h"
#include "VantorLib/VantorVectorRecords.h"

#include <cstdint>
#include <span>

namespace VantorLib::PrjFormat {

// The 44-byte file header: marker 0x41414141, 0x55555555 or 0, the signature over 16 bytes, a version
// from kVersion1 to kFileVersion. False when it fails; else its version and header value.
bool GetFileHeader(const uint8_t* at, uint32_t& version, uint32_t& headerValue);

// The trailer behind a project block appended to an image file: two 16-byte signatures, the block's
// offset S and length L. Valid in a file of `fileSize` bytes when both signatures match, S < F - 40 and
// F - S = L + 40; then `start` is S.
void PutTrailer(uint8_t* at, uint32_t start, uint32_t length);
bool GetTrailer(const uint8_t* at, uint32_t fileSize, uint32_t* start);

void PutSearchParms(uint8_t* at, const VantorRctfISearchParms& parms);
void GetSearchParms(const uint8_t* at, VantorRctfISearchParms& parms);

void PutSrcImage(uint8_t* at, const VS_SRCIMAGE& image);
void GetSrcImage(const uint8_t* at, VS_SRCIMAGE& image);
// The common part, its kind tag last; GetCmpCommon leaves the record's kind alone.
void PutCmpCommon(uint8_t* at, const VS_CMPIMAGE& image);
void GetCmpCommon(const uint8_t* at, VS_CMPIMAGE& image);
uint32_t CmpKindOf(const uint8_t* common);
void PutRectPart(uint8_t* at, const VS_CMPIMAGE& image);
void GetRectPart(const uint8_t* at, VS_CMPIMAGE& image);

// `v2`: the 136-byte layout with the third flag; else 132 bytes and the third flag clear.
void PutCadente(uint8_t* at, const VantorSrcCadente& cadente);
void GetCadente(const uint8_t* at, bool v2, VantorSrcCadente& cadente);
void PutSrcPoint(uint8_t* at, const VantorSrcGCPoint& point);
void GetSrcPoint(const uint8_t* at, VantorSrcGCPoint& point);
void PutRctfdPoint(uint8_t* at, const VantorRctfdGCPoint& point);
void GetRctfdPoint(const uint8_t* at, VantorRctfdGCPoint& point);
// The 112 bytes both measure records share (a computed measure adds 4 zero bytes).
void PutMeasure(uint8_t* at, const VantorRctfdMeasure& measure);
void GetMeasure(const uint8_t* at, VantorRctfdMeasure& measure);

void PutLayer(uint8_t* at, const VantorLayerSettings& layer);
void GetLayer(const uint8_t* at, VantorLayerSettings& layer);
// 556 bytes; a 540-byte entry is read from a zero-filled 556-byte copy.
void PutTolvexLayer(uint8_t* at, const TolvexLayerEntry& entry);
void GetTolvexLayer(const uint8_t* at, TolvexLayerEntry& entry);

// The acquisition settings from the set count on (26752 bytes: offset 8 of the chunk body).
void PutTarvel(uint8_t* at, const VantorTarvelAcqSettings& settings);
// Over 32 sets or 64 parameters in a set in use: false with `settings` untouched.
bool GetTarvel(const uint8_t* at, VantorTarvelAcqSettings& settings);

// -- Vectors -------------------------------------------------------------------------------------------
// What the 560-byte record says beside the model's fields.
struct TVectorCounts {
  uint32_t textLength;
  uint32_t vertexCount;
};
// The record of `vector`; its font spread into the u32 fields when it has one.
void PutVectorRecord(uint8_t* at, const VS_VANTORVECTOR& vector, const TVectorCounts& counts);
// Kind and sub-kind of a 560-byte record.
VantorVectorKind VectorKindOf(const uint8_t* record);
// Fills the record's fields except its code (`code`, cut to 63 bytes) and font (`font`, whose size is
// set, present when the answer is true). Only flag bits 0 to 2 are taken.
bool GetVectorRecord(const uint8_t* record, VS_VANTORVECTOR& vector, TVectorCounts& counts, char (&code)[64],
                     Pictal::GfxDrawTargetText2PFontSettings& font);
// Whether the first record of a version-2 list is the older 548-byte layout.
bool Is548Layout(const uint8_t* record);
// The 560-byte form of a 412-byte (`has548` false) or 548-byte record.
void WidenVectorRecord(const uint8_t* old, bool has548, uint8_t* record);

// 88 bytes; the hatch fields only when `hatch`.
void PutVertex(uint8_t* at, const VS_VANTORVECTORVERTEX& vertex, bool hatch);
// The vertices stored one after another from `at`; `v2`: 88 bytes each, else 32 (second point z and
// hatch fields 0). The hatch fields are read only when `hatch`.
void GetVertices(const uint8_t* at, bool v2, bool hatch, std::span<VS_VANTORVECTORVERTEX> vertices);

}  // namespace VantorLib::PrjFormat
