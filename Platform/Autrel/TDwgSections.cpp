#include "Autrel/TDwgSections.h"

#include <array>
#include <cstring>

#include "Autrel/TDwgBitStream.h"
#include "Fundal/LittleEndian.h"

namespace Autrel {

namespace {

using TSentinel = std::array<uint8_t, 16>;

constexpr TSentinel kFileHeaderEnd = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                      0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
constexpr TSentinel kHeaderStart = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                    0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
constexpr TSentinel kHeaderEnd = {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                                  0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};
constexpr TSentinel kClassesStart = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                     0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
constexpr TSentinel kClassesEnd = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                   0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
constexpr TSentinel kPreviewStart = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                     0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
constexpr TSentinel kPreviewEnd = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                   0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};

// The file-header CRC is XORed with a constant chosen by the number of locators.
constexpr uint16_t kThreeLocatorsMask = 0xA598;
constexpr uint16_t kCodePageAnsi1252 = 30;

void Append(std::vector<uint8_t>& file, std::span<const uint8_t> bytes) {
  file.insert(file.end(), bytes.begin(), bytes.end());
}

// Sentinel, RL byte size, the stream's bytes, CRC of size and bytes, sentinel.
TDwgLocator AppendFramed(std::vector<uint8_t>& file, const TSentinel& start, const TDwgBitStream& data,
                         const TSentinel& end) {
  TDwgLocator locator{static_cast<uint32_t>(file.size()), 0};
  Append(file, start);
  const std::size_t sizeAt = file.size();
  file.resize(sizeAt + 4);
  Fundal::PutLE<uint32_t>(file.data() + sizeAt, static_cast<uint32_t>(data.ByteSize()));
  Append(file, data.Data());
  const uint16_t crc = DwgCrc(std::span(file).subspan(sizeAt), kDwgCrcSeed);
  file.push_back(static_cast<uint8_t>(crc));
  file.push_back(static_cast<uint8_t>(crc >> 8));
  Append(file, end);
  locator.size = static_cast<uint32_t>(file.size() - locator.offset);
  return locator;
}

void Point3(TDwgBitStream& s, const Fundal::T_POINT3D& p) {
  s.BD(p.x);
  s.BD(p.y);
  s.BD(p.z);
}

void Point3(TDwgBitStream& s, double x, double y, double z) { Point3(s, Fundal::T_POINT3D{x, y, z}); }

void RawPoint2(TDwgBitStream& s, double x, double y) {
  s.RD(x);
  s.RD(y);
}

void Bools(TDwgBitStream& s, std::initializer_list<bool> values) {
  for (bool b : values) s.B(b);
}

void Shorts(TDwgBitStream& s, std::initializer_list<int16_t> values) {
  for (int16_t v : values) s.BS(v);
}

void Doubles(TDwgBitStream& s, std::initializer_list<double> values) {
  for (double v : values) s.BD(v);
}

void HardPointers(TDwgBitStream& s, std::initializer_list<uint64_t> handles) {
  for (uint64_t h : handles) s.H(TDwgRef::kHardPointer, h);
}

// Origin and axes of a coordinate system and its named entry (none); release 2000 adds its
// orthographic reference and view, base, and the six orthographic origins.
void UcsBlock(TDwgBitStream& s, bool release2000) {
  s.BD(0); // elevation
  Point3(s, 0, 0, 0);
  Point3(s, 1, 0, 0);
  Point3(s, 0, 1, 0);
  s.H(TDwgRef::kHardPointer, 0); // UCSNAME
  if (!release2000) return;
  s.H(TDwgRef::kHardPointer, 0); // UCSORTHOREF
  s.BS(0);                       // UCSORTHOVIEW
  s.H(TDwgRef::kHardPointer, 0); // UCSBASE
  for (int i = 0; i < 6; ++i) Point3(s, 0, 0, 0);
}

// Release 14 has a few values release 2000 dropped (the defaults of a new drawing), and lacks the
// ones it added.
void WriteVariables(TDwgBitStream& s, const TDwgHeaderVariables& v) {
  const bool r2000 = v.release2000;
  Doubles(s, {412148564080.0, 1.0, 1.0, 1.0});
  for (int i = 0; i < 4; ++i) s.TV("");
  s.BL(24);
  s.BL(0);
  if (!r2000) s.BS(0);
  s.H(TDwgRef::kHardPointer, 0); // current viewport entity header
  if (r2000) {
    // DIMASO DIMSHO PLINEGEN ORTHOMODE REGENMODE FILLMODE QTEXTMODE PSLTSCALE LIMCHECK USRTIMER SKPOLY
    // ANGDIR SPLFRAME MIRRTEXT WORLDVIEW TILEMODE PLIMCHECK VISRETAIN DISPSILH PELLIPSE
    Bools(s, {1, 1, 0, 0, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0});
    // PROXYGRAPHICS TREEDEPTH LUNITS LUPREC AUNITS AUPREC ATTMODE PDMODE
    Shorts(s, {1, 3020, 2, 4, 0, 0, 1, 0});
  } else {
    // DIMASO DIMSHO DIMSAV PLINEGEN ORTHOMODE REGENMODE FILLMODE QTEXTMODE PSLTSCALE LIMCHECK BLIPMODE
    // USRTIMER SKPOLY ANGDIR SPLFRAME ATTREQ ATTDIA MIRRTEXT WORLDVIEW WIREFRAME TILEMODE PLIMCHECK
    // VISRETAIN DELOBJ DISPSILH PELLIPSE
    Bools(s, {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0});
    // PROXYGRAPHICS DRAGMODE TREEDEPTH LUNITS LUPREC AUNITS AUPREC OSMODE ATTMODE COORDS PDMODE PICKSTYLE
    Shorts(s, {1, 2, 3020, 2, 4, 0, 0, 0, 1, 1, 0, 1});
  }
  // USERI1-5 SPLINESEGS SURFU SURFV SURFTYPE SURFTAB1 SURFTAB2 SPLINETYPE SHADEDGE SHADEDIF UNITMODE
  // MAXACTVP ISOLINES CMLJUST TEXTQLTY
  Shorts(s, {0, 0, 0, 0, 0, 8, 6, 6, 6, 6, 6, 6, 3, 70, 0, 64, 4, 0, 50});
  // LTSCALE TEXTSIZE TRACEWID SKETCHINC FILLETRAD THICKNESS ANGBASE PDSIZE PLINEWID USERR1-5
  // CHAMFERA-D FACETRES CMLSCALE CELTSCALE
  Doubles(s, {1, 0.2, 0.05, 0.1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 1, 1});
  s.TV("."); // MENUNAME
  // TDCREATE and TDUPDATE as Julian day and milliseconds: a fixed date keeps files reproducible.
  for (int i = 0; i < 2; ++i) {
    s.BL(2451545);
    s.BL(0);
  }
  for (int i = 0; i < 4; ++i) s.BL(0); // TDINDWG, TDUSRTIMER
  s.CMC(256);                          // CECOLOR by layer
  s.H(0, v.handleSeed);
  HardPointers(s, {v.currentLayer, v.currentStyle, v.currentLineType, v.dimStyle, v.multiLineStyle});
  if (r2000) s.BD(0); // PSVPSCALE
  // Paper space: insertion base, extents, limits, elevation and coordinate system.
  Point3(s, 0, 0, 0);
  Point3(s, 1e20, 1e20, 1e20);
  Point3(s, -1e20, -1e20, -1e20);
  RawPoint2(s, 0, 0);
  RawPoint2(s, 12, 9);
  UcsBlock(s, r2000);
  // Model space.
  Point3(s, 0, 0, 0);
  Point3(s, v.extentsMin);
  Point3(s, v.extentsMax);
  RawPoint2(s, 0, 0);
  RawPoint2(s, 12, 9);
  UcsBlock(s, r2000);
  WriteDwgDimensionValues(s, r2000, &v.currentStyle);
  if (r2000) {
    HardPointers(s, {v.currentStyle, 0, 0, 0, 0}); // DIMTXSTY DIMLDRBLK DIMBLK DIMBLK1 DIMBLK2
    Shorts(s, {kDwgDimensionLineWeight, kDwgDimensionLineWeight}); // DIMLWD DIMLWE
  }
  for (uint64_t control : {v.blockControl, v.layerControl, v.styleControl, v.lineTypeControl, v.viewControl,
                           v.ucsControl, v.viewportControl, v.appIdControl, v.dimStyleControl,
                           v.viewportEntityControl})
    s.H(TDwgRef::kHardOwner, control);
  s.H(TDwgRef::kHardPointer, v.groupDictionary);
  s.H(TDwgRef::kHardPointer, v.multiLineStyleDictionary);
  s.H(TDwgRef::kHardOwner, v.namedObjects);
  if (r2000) {
    Shorts(s, {1, 70}); // TSTACKALIGN TSTACKSIZE
    s.TV("");           // HYPERLINKBASE
    s.TV("");           // STYLESHEET
    HardPointers(s, {v.layoutDictionary, v.plotSettingsDictionary, v.plotStyleDictionary});
    // Line weight by layer (29), line weights not displayed, names of any length, colour-dependent
    // plot styles.
    s.BL(0x2000 | 0x0800 | 0x0200 | 29);
    s.BS(0); // INSUNITS unitless
    s.BS(0); // CEPSNTYPE by layer
    s.TV("{00000000-0000-0000-0000-000000000000}"); // FINGERPRINTGUID
    s.TV("{00000000-0000-0000-0000-000000000000}"); // VERSIONGUID
  }
  HardPointers(s, {v.paperSpace, v.modelSpace, v.byLayer, v.byBlock, v.continuous});
  Shorts(s, {0, 0, 0, 0}); // reserved shorts
}

} // namespace

// The standard dimension style of the imperial template: the header's current values and the
// "Standard" entry are one set.
void WriteDwgDimensionValues(TDwgBitStream& s, bool release2000, const uint64_t* headerTextStyle) {
  if (!release2000) {
    // DIMTOL DIMLIM DIMTIH DIMTOH DIMSE1 DIMSE2 DIMALT DIMTOFL DIMSAH DIMTIX DIMSOXD
    Bools(s, {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    s.RC(2);           // DIMALTD
    s.RC(0);           // DIMZIN
    Bools(s, {0, 0});  // DIMSD1 DIMSD2
    s.RC(1);           // DIMTOLJ
    s.RC(0);           // DIMJUST
    s.RC(3);           // DIMFIT
    s.B(0);            // DIMUPT
    for (int i = 0; i < 4; ++i) s.RC(0); // DIMTZIN DIMALTZ DIMALTTZ DIMTAD
    // DIMUNIT DIMAUNIT DIMDEC DIMTDEC DIMALTU DIMALTTD
    Shorts(s, {2, 0, 4, 4, 2, 2});
    if (headerTextStyle != nullptr) s.H(TDwgRef::kHardPointer, *headerTextStyle); // DIMTXSTY
  } else {
    s.TV(""); // DIMPOST
    s.TV(""); // DIMAPOST
  }
  // DIMSCALE DIMASZ DIMEXO DIMDLI DIMEXE DIMRND DIMDLE DIMTP DIMTM
  Doubles(s, {1, 0.18, 0.0625, 0.38, 0.18, 0, 0, 0, 0});
  if (release2000) {
    Bools(s, {0, 0, 1, 1, 0, 0}); // DIMTOL DIMLIM DIMTIH DIMTOH DIMSE1 DIMSE2
    Shorts(s, {0, 0, 0});         // DIMTAD DIMZIN DIMAZIN
  }
  // DIMTXT DIMCEN DIMTSZ DIMALTF DIMLFAC DIMTVP DIMTFAC DIMGAP
  Doubles(s, {0.18, 0.09, 0, 25.4, 1, 0, 1, 0.09});
  if (release2000) {
    s.BD(0);                // DIMALTRND
    s.B(0);                 // DIMALT
    s.BS(2);                // DIMALTD
    Bools(s, {0, 0, 0, 0}); // DIMTOFL DIMSAH DIMTIX DIMSOXD
  } else {
    for (int i = 0; i < 5; ++i) s.TV(""); // DIMPOST DIMAPOST DIMBLK DIMBLK1 DIMBLK2
  }
  Shorts(s, {0, 0, 0}); // DIMCLRD DIMCLRE DIMCLRT (colour indices)
  if (!release2000) return;
  // DIMADEC DIMDEC DIMTDEC DIMALTU DIMALTTD DIMAUNIT DIMFRAC DIMLUNIT DIMDSEP DIMTMOVE DIMJUST
  Shorts(s, {0, 4, 4, 2, 2, 0, 0, 2, '.', 0, 0});
  Bools(s, {0, 0});        // DIMSD1 DIMSD2
  Shorts(s, {1, 0, 0, 0}); // DIMTOLJ DIMTZIN DIMALTZ DIMALTTZ
  s.B(0);                  // DIMUPT
  s.BS(3);                 // DIMATFIT
}

void WriteDwgFileHeader(std::span<uint8_t> file, bool release2000, uint32_t previewOffset, const TDwgLocator& header,
                        const TDwgLocator& classes, const TDwgLocator& objectMap) {
  uint8_t* p = file.data();
  std::memset(p, 0, kDwgFileHeaderSize);
  std::memcpy(p, release2000 ? "AC1015" : "AC1014", 6);
  p[0x0C] = 1;
  Fundal::PutLE<uint32_t>(p + 0x0D, previewOffset);
  p[0x11] = 0x1F; // writing application's release and maintenance release
  p[0x12] = 0;
  Fundal::PutLE<uint16_t>(p + 0x13, kCodePageAnsi1252);
  Fundal::PutLE<uint32_t>(p + 0x15, 3);
  uint8_t* record = p + 0x19;
  uint8_t number = 0;
  for (const TDwgLocator* locator : {&header, &classes, &objectMap}) {
    record[0] = number++;
    Fundal::PutLE<uint32_t>(record + 1, locator->offset);
    Fundal::PutLE<uint32_t>(record + 5, locator->size);
    record += 9;
  }
  const uint16_t crc = DwgCrc(std::span(p, record), 0) ^ kThreeLocatorsMask;
  Fundal::PutLE<uint16_t>(record, crc);
  std::memcpy(record + 2, kFileHeaderEnd.data(), kFileHeaderEnd.size());
}

TDwgLocator AppendDwgHeaderVariables(std::vector<uint8_t>& file, const TDwgHeaderVariables& variables) {
  TDwgBitStream stream;
  WriteVariables(stream, variables);
  return AppendFramed(file, kHeaderStart, stream, kHeaderEnd);
}

TDwgLocator AppendDwgClasses(std::vector<uint8_t>& file, std::span<const TDwgClass> classes) {
  TDwgBitStream stream;
  for (const TDwgClass& c : classes) {
    stream.BS(c.number);
    stream.BS(0); // proxy capabilities
    stream.TV("ObjectDBX Classes");
    stream.TV(c.cppName);
    stream.TV(c.dxfName);
    stream.B(false); // was a zombie
    stream.BS(c.isEntity ? 0x1F2 : 0x1F3);
  }
  return AppendFramed(file, kClassesStart, stream, kClassesEnd);
}

TDwgLocator AppendDwgEmptyPreview(std::vector<uint8_t>& file) {
  TDwgLocator locator{static_cast<uint32_t>(file.size()), 0};
  Append(file, kPreviewStart);
  const uint8_t sizeAndCount[] = {1, 0, 0, 0, 0}; // RL size of what follows, no image
  Append(file, sizeAndCount);
  Append(file, kPreviewEnd);
  locator.size = static_cast<uint32_t>(file.size() - locator.offset);
  return locator;
}

TDwgLocator AppendDwgObjectMap(std::vector<uint8_t>& file, std::span<const TDwgObjectLocation> objects) {
  TDwgLocator locator{static_cast<uint32_t>(file.size()), 0};
  std::vector<uint8_t> page;
  std::vector<uint8_t> pair;
  // Each page: big-endian size (its own two bytes included), handle and offset deltas from the previous
  // entry of the page (from 0 at its start), big-endian CRC. An empty page ends the map.
  auto flush = [&] {
    const std::size_t size = page.size() + 2;
    const uint8_t sizeBytes[] = {static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
    uint16_t crc = DwgCrc(sizeBytes, kDwgCrcSeed);
    crc = DwgCrc(page, crc);
    Append(file, sizeBytes);
    Append(file, page);
    file.push_back(static_cast<uint8_t>(crc >> 8));
    file.push_back(static_cast<uint8_t>(crc));
    page.clear();
  };
  uint64_t lastHandle = 0;
  int64_t lastOffset = 0;
  for (const TDwgObjectLocation& object : objects) {
    for (bool retry = true; retry;) {
      pair.clear();
      AppendModularChar(pair, static_cast<int64_t>(object.handle - lastHandle), true);
      AppendModularChar(pair, static_cast<int64_t>(object.offset) - lastOffset, true);
      retry = page.size() + 2 + pair.size() > kDwgObjectMapPageLimit;
      if (retry) {
        flush();
        lastHandle = 0;
        lastOffset = 0;
      }
    }
    Append(page, pair);
    lastHandle = object.handle;
    lastOffset = object.offset;
  }
  if (!page.empty()) flush();
  flush();
  locator.size = static_cast<uint32_t>(file.size() - locator.offset);
  return locator;
}

} // namespace Autrel
