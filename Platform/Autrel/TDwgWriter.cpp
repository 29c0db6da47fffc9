#include "Autrel/TDwgWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "Autrel/ACADStrings.h"
#include "Autrel/TACADDrawing.h"
#include "Autrel/TDwgBitStream.h"
#include "Autrel/TDwgSections.h"
#include "Win32/TReplacingFile.h"
#include "Win32/Win32File.h"

namespace Autrel {

namespace {

using Fundal::T_POINT3D;

// Handles of the objects every drawing has; table entries and entities follow.
enum : uint64_t {
  kBlockControl = 1,
  kLayerControl,
  kStyleControl,
  kLtypeControl,
  kViewControl,
  kUcsControl,
  kVportControl,
  kAppidControl,
  kDimstyleControl,
  kVxControl,
  kRootDictionary,
  kGroupDictionary,
  kMlineStyleDictionary,
  kLayoutDictionary,
  kPlotSettingsDictionary,
  kPlotStyleDictionary,
  kNormalPlotStyle,
  kModelRecord,
  kPaperRecord,
  kModelBlock,
  kModelBlockEnd,
  kPaperBlock,
  kPaperBlockEnd,
  kAcadAppid,
  kStandardDimstyle,
  kActiveVport,
  kModelLayout,
  kPaperLayout,
  kStandardMlineStyle,
  kFirstEntryHandle
};

// Object types with fixed numbers, and the class numbers release 2000 declares (release 14 declares
// the hatch alone, as its first class).
enum : int16_t {
  kTypeText = 1,
  kTypeBlock = 4,
  kTypeEndBlock = 5,
  kTypeSeqEnd = 6,
  kTypeVertex2D = 10,
  kTypeVertex3D = 11,
  kTypePolyline2D = 15,
  kTypePolyline3D = 16,
  kTypeArc = 17,
  kTypeCircle = 18,
  kTypeLine = 19,
  kTypePoint = 27,
  kTypeEllipse = 35,
  kTypeXLine = 41,
  kTypeDictionary = 42,
  kTypeBlockControl = 48,
  kTypeBlockHeader = 49,
  kTypeLayerControl = 50,
  kTypeLayer = 51,
  kTypeStyleControl = 52,
  kTypeStyle = 53,
  kTypeLtypeControl = 56,
  kTypeLtype = 57,
  kTypeViewControl = 60,
  kTypeUcsControl = 62,
  kTypeVportControl = 64,
  kTypeVport = 65,
  kTypeAppidControl = 66,
  kTypeAppid = 67,
  kTypeDimstyleControl = 68,
  kTypeDimstyle = 69,
  kTypeVxControl = 70,
  kTypeMlineStyle = 73,
  kClassDictionaryWithDefault = 500,
  kClassPlaceholder = 501,
  kClassHatch = 502,
  kClassLayout = 503,
};

const TDwgClass kClasses2000[] = {
    {kClassDictionaryWithDefault, "ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", false},
    {kClassPlaceholder, "ACDBPLACEHOLDER", "AcDbPlaceHolder", false},
    {kClassHatch, "HATCH", "AcDbHatch", true},
    {kClassLayout, "LAYOUT", "AcDbLayout", false},
};
constexpr int16_t kClassHatch14 = 500;
const TDwgClass kClasses14[] = {{kClassHatch14, "HATCH", "AcDbHatch", true}};

// Line weight index of "by layer".
constexpr uint8_t kLineWeightByLayer = 29;
// Line-type flags of an entity: by layer, or the handle follows. By block is the BYBLOCK entry's
// handle rather than its own flag (1), which the independent reader takes for by layer.
constexpr unsigned kLtypeByLayer = 0, kLtypeByHandle = 3;
// A line type by index, where objects name one so: by layer.
constexpr int16_t kLineTypeIndexByLayer = 0x7FFF;

// The file is streamed: objects gather in a buffer of about a megabyte that goes to the replacement
// whenever an object has filled it, and the file header, which locates the sections, is written over
// its placeholder at the end.
class TDwgWriter {
public:
  TDwgWriter(const TACADDrawing& drawing, Win32::TReplacingFile& file, bool release2000)
      : d_(drawing), file_(file), r2000_(release2000) {}

  // The whole file; false when a write failed or the file would outgrow the format's 32-bit offsets.
  // Throws std::bad_alloc.
  bool Write();

private:
  static constexpr std::size_t kBufferSize = 1 << 20;
  uint64_t Offset() const { return written_ + out_.size(); }
  void Flush();

  // -- Objects --------------------------------------------------------------------------------------
  // Type, the place of the bit size, own handle, no extended data.
  void Begin(int16_t type, uint64_t handle);
  void BeginObject(int16_t type, uint64_t handle) {
    Begin(type, handle);
    if (!r2000_) SizeHere();
    s_.BL(0); // reactors
  }
  // The place of the object's bit size, patched when its handles start.
  void SizeHere() {
    sizeAt_ = s_.BitPosition();
    s_.RL(0);
  }
  // Thickness and extrusion: release 2000 writes zero and the normal (0, 0, 1) in one bit each.
  void Thickness(double value);
  void Extrusion();
  // Mode 0: owned by `owner` (its handle written first in the handle stream); 2: model space.
  void BeginEntity(int16_t type, uint64_t handle, const TACADAttrs& attrs);
  // By layer or by handle.
  unsigned LineTypeFlags(const TACADAttrs& attrs) const;
  // Ends the data before the handles: the bit size is known from here.
  void StartHandles() { s_.PatchRL(sizeAt_, static_cast<uint32_t>(s_.BitPosition())); }
  // Owner, no reactors, no extension dictionary.
  void ObjectHandles(uint64_t owner) {
    StartHandles();
    s_.H(TDwgRef::kSoftPointer, owner);
    s_.H(TDwgRef::kHardOwner, 0);
  }
  // The entity's owner (mode 0), no reactors or extension dictionary, its neighbours, layer and line
  // type.
  void EntityHandles(uint64_t owner, const TACADAttrs& attrs, uint64_t previous, uint64_t next);
  void End();

  // -- Skeleton ---------------------------------------------------------------------------------------
  void AssignHandles();
  void Controls();
  void Control(int16_t type, uint64_t handle, uint64_t first, std::size_t count,
               std::initializer_list<uint64_t> extra = {});
  void EntryStart(int16_t type, uint64_t handle, std::string_view name);
  void EntryHandles(uint64_t control) {
    ObjectHandles(control);
    s_.H(TDwgRef::kHardPointer, 0); // no external reference
  }
  void LineTypes();
  void Layers();
  void Styles();
  void Appid();
  void DimensionStyle();
  void Viewport();
  void BlockRecord(uint64_t handle, const char* name, uint64_t block, uint64_t end, uint64_t first,
                   uint64_t last, uint64_t layout);
  void BlockEnds(uint64_t record, uint64_t block, uint64_t end, const char* name);
  void Dictionaries();
  void Dictionary(uint64_t handle, uint64_t owner, std::initializer_list<std::pair<const char*, uint64_t>> items,
                  int16_t type = kTypeDictionary, uint64_t defaultEntry = 0);
  void Layout(uint64_t handle, const TACADLayout& layout, uint64_t record);
  void MultiLineStyle();

  // -- Entities -----------------------------------------------------------------------------------------
  void Entities();
  void WriteEntity(TACADEntityRef entity, uint64_t handle, uint64_t previous, uint64_t next);
  void Polyline(const TACADPolyline& polyline, uint64_t handle, uint64_t previous, uint64_t next);
  void Text(const TACADText& text, uint64_t handle, uint64_t previous, uint64_t next);
  void Hatch(const TACADHatch& hatch);
  void HatchPath(const TACADHatchPath& path);
  uint64_t LineTypeHandle(uint32_t index) const;
  // `utf8` in code page 1252, valid until the next call.
  std::string_view Converted(std::string_view utf8);

  const TACADDrawing& d_;
  Win32::TReplacingFile& file_;
  const bool r2000_; // else release 14
  std::vector<uint8_t> out_; // what follows the written bytes
  uint64_t written_ = 0;
  bool failed_ = false;
  std::vector<TDwgObjectLocation> map_;
  TDwgBitStream s_;
  uint64_t sizeAt_ = 0;
  uint64_t entityOwner_ = 0; // of the entity being written in mode 0

  std::vector<bool> lineTypeWritten_;
  uint64_t firstLineType_ = 0, firstLayer_ = 0, firstStyle_ = 0, firstEntity_ = 0, handleSeed_ = 0;
  TACADExtents extents_;
  std::vector<uint64_t> entityHandles_; // model-space order
  std::string converted_;
};

std::string_view TDwgWriter::Converted(std::string_view utf8) {
  converted_.clear();
  AppendCodePage1252(utf8, /*caret=*/false, converted_);
  return converted_;
}

// -- Objects ------------------------------------------------------------------------------------------

void TDwgWriter::Begin(int16_t type, uint64_t handle) {
  s_.Clear();
  s_.BS(type);
  if (r2000_) SizeHere();
  s_.H(0, handle);
  s_.BS(0); // extended data
  failed_ = failed_ || Offset() > UINT32_MAX;
  map_.push_back({handle, static_cast<uint32_t>(Offset())});
}

void TDwgWriter::BeginEntity(int16_t type, uint64_t handle, const TACADAttrs& attrs) {
  Begin(type, handle);
  s_.B(false); // no graphic
  if (!r2000_) SizeHere();
  s_.BB(entityOwner_ == 0 ? 2 : 0);
  s_.BL(0); // reactors
  const unsigned flags = LineTypeFlags(attrs);
  if (!r2000_) s_.B(flags == kLtypeByLayer);
  s_.B(false); // neighbours written as handles
  s_.CMC(attrs.color);
  s_.BD(1.0); // line-type scale
  if (r2000_) {
    s_.BB(flags);
    s_.BB(0); // plot style by layer
  }
  s_.BS(0); // visible
  if (r2000_) s_.RC(kLineWeightByLayer);
}

unsigned TDwgWriter::LineTypeFlags(const TACADAttrs& attrs) const {
  const uint32_t lineType = attrs.lineType;
  return lineType == kNoLineType || lineType == 1 || !lineTypeWritten_[lineType] ? kLtypeByLayer : kLtypeByHandle;
}

void TDwgWriter::Thickness(double value) {
  if (r2000_) s_.BT(value);
  else s_.BD(value);
}

void TDwgWriter::Extrusion() {
  if (r2000_) {
    s_.BE(0, 0, 1);
    return;
  }
  s_.BD(0);
  s_.BD(0);
  s_.BD(1);
}

void TDwgWriter::EntityHandles(uint64_t owner, const TACADAttrs& attrs, uint64_t previous, uint64_t next) {
  StartHandles();
  if (owner != 0) s_.H(TDwgRef::kSoftPointer, owner);
  s_.H(TDwgRef::kHardOwner, 0);
  // Release 14 names layer and line type before the neighbours, release 2000 after them.
  const auto layerAndLineType = [&] {
    s_.H(TDwgRef::kHardPointer, firstLayer_ + attrs.layer);
    if (LineTypeFlags(attrs) == kLtypeByHandle) s_.H(TDwgRef::kHardPointer, firstLineType_ + attrs.lineType);
  };
  if (!r2000_) layerAndLineType();
  s_.H(TDwgRef::kSoftPointer, previous);
  s_.H(TDwgRef::kSoftPointer, next);
  if (r2000_) layerAndLineType();
}

void TDwgWriter::End() {
  const std::span<const uint8_t> data = s_.Data();
  const std::size_t start = out_.size();
  AppendModularShort(out_, static_cast<uint32_t>(data.size()));
  out_.insert(out_.end(), data.begin(), data.end());
  const uint16_t crc = DwgCrc(std::span(out_).subspan(start), kDwgCrcSeed);
  out_.push_back(static_cast<uint8_t>(crc));
  out_.push_back(static_cast<uint8_t>(crc >> 8));
  if (out_.size() >= kBufferSize) Flush();
}

void TDwgWriter::Flush() {
  if (!failed_) failed_ = !file_.Write(std::string_view(reinterpret_cast<const char*>(out_.data()), out_.size()));
  written_ += out_.size();
  out_.clear();
}

// -- Skeleton ---------------------------------------------------------------------------------------------

void TDwgWriter::AssignHandles() {
  lineTypeWritten_.resize(d_.lineTypes.size());
  for (std::size_t i = 0; i < d_.lineTypes.size(); ++i) lineTypeWritten_[i] = IsValidSymbolName(d_.lineTypes[i].name);
  firstLineType_ = kFirstEntryHandle;
  firstLayer_ = firstLineType_ + d_.lineTypes.size();
  firstStyle_ = firstLayer_ + d_.layers.size();
  firstEntity_ = firstStyle_ + d_.styles.size();
  uint64_t next = firstEntity_;
  entityHandles_.reserve(d_.modelSpace.size());
  for (const TACADEntityRef& entity : d_.modelSpace) {
    entityHandles_.push_back(next);
    next += entity.kind == TACADKind::Polyline ? d_.polylines[entity.index].vertexCount + 2 : 1;
  }
  handleSeed_ = next;
}

uint64_t TDwgWriter::LineTypeHandle(uint32_t index) const {
  return lineTypeWritten_[index] ? firstLineType_ + index : firstLineType_ + 2; // else CONTINUOUS
}

void TDwgWriter::Control(int16_t type, uint64_t handle, uint64_t first, std::size_t count,
                         std::initializer_list<uint64_t> extra) {
  BeginObject(type, handle);
  s_.BL(static_cast<int32_t>(count));
  if (r2000_ && type == kTypeDimstyleControl) s_.RC(0); // no further handles
  ObjectHandles(0);
  for (std::size_t i = 0; i < count; ++i) s_.H(TDwgRef::kSoftOwner, first + i);
  for (uint64_t h : extra) s_.H(TDwgRef::kHardOwner, h);
  End();
}

void TDwgWriter::Controls() {
  Control(kTypeBlockControl, kBlockControl, 0, 0, {kModelRecord, kPaperRecord});
  Control(kTypeLayerControl, kLayerControl, firstLayer_, d_.layers.size());
  Control(kTypeStyleControl, kStyleControl, firstStyle_, d_.styles.size());
  // BYBLOCK and BYLAYER are listed after the entries, not among them.
  BeginObject(kTypeLtypeControl, kLtypeControl);
  int32_t listed = 0;
  for (std::size_t i = 2; i < d_.lineTypes.size(); ++i) listed += lineTypeWritten_[i] ? 1 : 0;
  s_.BL(listed);
  ObjectHandles(0);
  for (std::size_t i = 2; i < d_.lineTypes.size(); ++i)
    if (lineTypeWritten_[i]) s_.H(TDwgRef::kSoftOwner, firstLineType_ + i);
  s_.H(TDwgRef::kHardOwner, firstLineType_ + 1);
  s_.H(TDwgRef::kHardOwner, firstLineType_);
  End();
  Control(kTypeViewControl, kViewControl, 0, 0);
  Control(kTypeUcsControl, kUcsControl, 0, 0);
  Control(kTypeVportControl, kVportControl, kActiveVport, 1);
  Control(kTypeAppidControl, kAppidControl, kAcadAppid, 1);
  Control(kTypeDimstyleControl, kDimstyleControl, kStandardDimstyle, 1);
  Control(kTypeVxControl, kVxControl, 0, 0);
}

void TDwgWriter::EntryStart(int16_t type, uint64_t handle, std::string_view name) {
  BeginObject(type, handle);
  s_.TV(name);
  s_.B(false); // not referenced
  s_.BS(0);    // no external reference
  s_.B(false); // not dependent on one
}

void TDwgWriter::LineTypes() {
  for (std::size_t i = 0; i < d_.lineTypes.size(); ++i) {
    if (!lineTypeWritten_[i]) continue;
    const TACADLineType& type = d_.lineTypes[i];
    EntryStart(kTypeLtype, firstLineType_ + i, Converted(type.name));
    s_.TV(Converted(type.description));
    double length = 0.0;
    for (const double dash : type.dashes) length += std::fabs(dash);
    s_.BD(length);
    s_.RC('A');
    s_.RC(static_cast<uint8_t>(type.dashes.size()));
    for (const double dash : type.dashes) {
      s_.BD(dash);
      s_.BS(0);  // no shape
      s_.RD(0);  // offsets
      s_.RD(0);
      s_.BD(1);  // scale
      s_.BD(0);  // rotation
      s_.BS(0);  // shape flags
    }
    for (int k = 0; k < 256; ++k) s_.RC(0); // text area of complex line types
    EntryHandles(kLtypeControl);
    for (std::size_t k = 0; k < type.dashes.size(); ++k) s_.H(TDwgRef::kHardPointer, 0);
    End();
  }
}

void TDwgWriter::Layers() {
  for (std::size_t i = 0; i < d_.layers.size(); ++i) {
    const TACADLayer& layer = d_.layers[i];
    EntryStart(kTypeLayer, firstLayer_ + i, Converted(layer.name));
    const bool frozen = (layer.flags & 1) != 0, locked = (layer.flags & 4) != 0;
    if (r2000_) {
      // Frozen 1, locked 8, plotted 16, line weight (default) in bits 5-9.
      const int flags = (frozen ? 1 : 0) | (locked ? 8 : 0) | (layer.plotted ? 16 : 0) | (31 << 5);
      s_.BS(static_cast<int16_t>(flags));
    } else {
      s_.B(frozen);
      s_.B(true);  // on
      s_.B(false); // not frozen in new viewports
      s_.B(locked);
    }
    s_.CMC(layer.color);
    EntryHandles(kLayerControl);
    if (r2000_) s_.H(TDwgRef::kHardPointer, kNormalPlotStyle);
    s_.H(TDwgRef::kHardPointer, LineTypeHandle(layer.lineType));
    End();
  }
}

void TDwgWriter::Styles() {
  for (std::size_t i = 0; i < d_.styles.size(); ++i) {
    const TACADTextStyle& style = d_.styles[i];
    EntryStart(kTypeStyle, firstStyle_ + i, Converted(style.name));
    s_.B(false); // not vertical
    s_.B(false); // no shape file
    s_.BD(0);    // no fixed height
    s_.BD(1);    // width factor
    s_.BD(0);    // oblique angle
    s_.RC(0);    // generation
    s_.BD(2.5);  // last height
    s_.TV(Converted(style.fontFile));
    s_.TV("");
    EntryHandles(kStyleControl);
    End();
  }
}

void TDwgWriter::Appid() {
  EntryStart(kTypeAppid, kAcadAppid, "ACAD");
  s_.RC(0);
  EntryHandles(kAppidControl);
  End();
}

void TDwgWriter::DimensionStyle() {
  EntryStart(kTypeDimstyle, kStandardDimstyle, "Standard");
  WriteDwgDimensionValues(s_, r2000_, nullptr);
  if (r2000_) {
    s_.BS(kDwgDimensionLineWeight); // DIMLWD
    s_.BS(kDwgDimensionLineWeight); // DIMLWE
  }
  s_.B(false);
  EntryHandles(kDimstyleControl);
  s_.H(TDwgRef::kHardPointer, firstStyle_); // DIMTXSTY: the first style, Standard
  if (r2000_)
    for (int i = 0; i < 4; ++i) s_.H(TDwgRef::kHardPointer, 0); // DIMLDRBLK DIMBLK DIMBLK1 DIMBLK2
  End();
}

// The view a reader opens with: the whole drawing from above, the same as the DXF file's.
void TDwgWriter::Viewport() {
  const TACADView view = ActiveViewOf(extents_);
  EntryStart(kTypeVport, kActiveVport, "*Active");
  s_.BD(view.height);
  s_.BD(view.height * view.aspect); // the width: aspect ratio times height
  s_.RD(view.centre.x);
  s_.RD(view.centre.y);
  for (double value : {0.0, 0.0, 0.0, 0.0, 0.0, 1.0}) s_.BD(value); // target, direction
  s_.BD(0.0);  // twist
  s_.BD(50.0); // lens length
  s_.BD(0.0);  // front and back clipping planes
  s_.BD(0.0);
  s_.Bits(0, 4); // view mode
  if (r2000_) s_.RC(0); // render mode
  for (double value : {0.0, 0.0, 1.0, 1.0}) s_.RD(value); // lower left and upper right corners
  s_.B(false);  // UCSFOLLOW
  s_.BS(1000);  // circle zoom
  s_.B(true);   // fast zoom
  s_.BB(3);     // UCS icon on, at the origin
  s_.B(false);  // grid off
  s_.RD(1.0);   // grid spacing
  s_.RD(1.0);
  s_.B(false);  // snap off
  s_.B(false);  // standard snap style
  s_.BS(0);     // isometric plane
  s_.BD(0.0);   // snap rotation
  s_.RD(0.0);   // snap base
  s_.RD(0.0);
  s_.RD(1.0);   // snap spacing
  s_.RD(1.0);
  if (r2000_) {
    s_.B(false);
    s_.B(true); // a coordinate system per viewport
    for (double value : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0}) s_.BD(value); // origin, x and y axes
    s_.BD(0.0); // elevation
    s_.BS(0);   // not orthographic
  }
  EntryHandles(kVportControl);
  if (r2000_) {
    s_.H(TDwgRef::kHardPointer, 0); // named coordinate system
    s_.H(TDwgRef::kHardPointer, 0); // base coordinate system
  }
  End();
}

void TDwgWriter::BlockRecord(uint64_t handle, const char* name, uint64_t block, uint64_t end, uint64_t first,
                             uint64_t last, uint64_t layout) {
  EntryStart(kTypeBlockHeader, handle, name);
  s_.B(false); // anonymous
  s_.B(false); // attributes
  s_.B(false); // external reference
  s_.B(false); // overlaid
  if (r2000_) s_.B(false); // loaded external reference
  s_.BD(0);    // base point
  s_.BD(0);
  s_.BD(0);
  s_.TV("");   // external reference path
  if (r2000_) {
    s_.RC(0); // no inserts
    s_.TV(""); // description
    s_.BL(0);  // no preview
  }
  EntryHandles(kBlockControl);
  s_.H(TDwgRef::kHardOwner, block);
  s_.H(TDwgRef::kSoftPointer, first);
  s_.H(TDwgRef::kSoftPointer, last);
  s_.H(TDwgRef::kHardOwner, end);
  if (r2000_) s_.H(TDwgRef::kHardPointer, layout);
  End();
}

void TDwgWriter::BlockEnds(uint64_t record, uint64_t block, uint64_t end, const char* name) {
  const TACADAttrs attrs{};
  entityOwner_ = record;
  BeginEntity(kTypeBlock, block, attrs);
  s_.TV(name);
  EntityHandles(record, attrs, 0, 0);
  End();
  BeginEntity(kTypeEndBlock, end, attrs);
  EntityHandles(record, attrs, 0, 0);
  End();
  entityOwner_ = 0;
}

void TDwgWriter::Dictionary(uint64_t handle, uint64_t owner,
                            std::initializer_list<std::pair<const char*, uint64_t>> items, int16_t type,
                            uint64_t defaultEntry) {
  BeginObject(type, handle);
  s_.BL(static_cast<int32_t>(items.size()));
  if (r2000_) {
    s_.BS(1); // cloning: keep existing
    s_.RC(0); // not a hard owner
  } else {
    s_.RC(0);
  }
  for (const auto& item : items) s_.TV(item.first);
  ObjectHandles(owner);
  for (const auto& item : items) s_.H(TDwgRef::kSoftOwner, item.second);
  if (defaultEntry != 0) s_.H(TDwgRef::kHardPointer, defaultEntry);
  End();
}

void TDwgWriter::Dictionaries() {
  // Release 14 has no layouts and no plot settings or styles.
  if (!r2000_) {
    Dictionary(kRootDictionary, 0, {{"ACAD_GROUP", kGroupDictionary}, {"ACAD_MLINESTYLE", kMlineStyleDictionary}});
    Dictionary(kGroupDictionary, kRootDictionary, {});
    Dictionary(kMlineStyleDictionary, kRootDictionary, {{"Standard", kStandardMlineStyle}});
    return;
  }
  Dictionary(kRootDictionary, 0,
             {{"ACAD_GROUP", kGroupDictionary},
              {"ACAD_LAYOUT", kLayoutDictionary},
              {"ACAD_MLINESTYLE", kMlineStyleDictionary},
              {"ACAD_PLOTSETTINGS", kPlotSettingsDictionary},
              {"ACAD_PLOTSTYLENAME", kPlotStyleDictionary}});
  Dictionary(kGroupDictionary, kRootDictionary, {});
  Dictionary(kMlineStyleDictionary, kRootDictionary, {{"Standard", kStandardMlineStyle}});
  Dictionary(kLayoutDictionary, kRootDictionary,
             {{kACADLayouts[1].name, kPaperLayout}, {kACADLayouts[0].name, kModelLayout}});
  Dictionary(kPlotSettingsDictionary, kRootDictionary, {});
  Dictionary(kPlotStyleDictionary, kRootDictionary, {{"Normal", kNormalPlotStyle}}, kClassDictionaryWithDefault,
             kNormalPlotStyle);
  BeginObject(kClassPlaceholder, kNormalPlotStyle);
  ObjectHandles(kPlotStyleDictionary);
  End();
}

// Plot settings first (no device, the whole layout at scale 1), then the layout: limits, extents and
// its coordinate system.
void TDwgWriter::Layout(uint64_t handle, const TACADLayout& layout, uint64_t record) {
  BeginObject(kClassLayout, handle);
  s_.TV("");            // page setup
  s_.TV("none_device"); // printer
  s_.BS(layout.plotFlags);
  for (int i = 0; i < 6; ++i) s_.BD(0.0); // margins, paper width and height
  s_.TV("");                              // paper size
  s_.BD(0.0);                             // plot origin
  s_.BD(0.0);
  s_.BS(1); // millimetres
  s_.BS(0); // no rotation
  s_.BS(layout.plotType);
  for (int i = 0; i < 4; ++i) s_.BD(0.0); // plot window
  s_.TV("");                              // plot view
  s_.BD(1.0);                             // paper units
  s_.BD(1.0);                             // drawing units
  s_.TV("");                              // plot style table
  s_.BS(0);                               // scale type
  s_.BD(1.0);                             // scale factor
  s_.BD(0.0);                             // paper image origin
  s_.BD(0.0);
  s_.TV(layout.name);
  s_.BS(layout.tabOrder);
  s_.BS(1); // PSLTSCALE
  for (int i = 0; i < 3; ++i) s_.BD(0.0); // coordinate system origin
  s_.RD(0.0);                             // limits
  s_.RD(0.0);
  s_.RD(kACADLayoutLimits.x);
  s_.RD(kACADLayoutLimits.y);
  for (int i = 0; i < 3; ++i) s_.BD(0.0); // insertion base
  for (double value : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0}) s_.BD(value); // x and y axes
  s_.BD(0.0); // elevation
  s_.BS(0);   // not orthographic
  for (const Fundal::T_POINT3D& p : {extents_.min, extents_.max}) {
    s_.BD(p.x);
    s_.BD(p.y);
    s_.BD(p.z);
  }
  ObjectHandles(kLayoutDictionary);
  s_.H(TDwgRef::kSoftPointer, record);
  s_.H(TDwgRef::kSoftPointer, 0); // last active viewport
  s_.H(TDwgRef::kHardPointer, 0); // base coordinate system
  s_.H(TDwgRef::kHardPointer, 0); // named coordinate system
  End();
}

// Two lines half a unit either side of the centre, by layer.
void TDwgWriter::MultiLineStyle() {
  BeginObject(kTypeMlineStyle, kStandardMlineStyle);
  s_.TV("Standard");
  s_.TV("");
  s_.BS(0);   // flags
  s_.CMC(256); // fill colour by layer
  s_.BD(std::numbers::pi / 2); // start and end angles
  s_.BD(std::numbers::pi / 2);
  s_.RC(2);
  for (double offset : {0.5, -0.5}) {
    s_.BD(offset);
    s_.CMC(256);
    s_.BS(kLineTypeIndexByLayer);
  }
  ObjectHandles(kMlineStyleDictionary);
  End();
}

// -- Entities ---------------------------------------------------------------------------------------------

void TDwgWriter::Entities() {
  const std::size_t count = d_.modelSpace.size();
  for (std::size_t i = 0; i < count; ++i)
    WriteEntity(d_.modelSpace[i], entityHandles_[i], i == 0 ? 0 : entityHandles_[i - 1],
                i + 1 == count ? 0 : entityHandles_[i + 1]);
}

void TDwgWriter::WriteEntity(TACADEntityRef entity, uint64_t handle, uint64_t previous, uint64_t next) {
  const auto point = [this](const T_POINT3D& p) {
    s_.BD(p.x);
    s_.BD(p.y);
    s_.BD(p.z);
  };
  // The entity's common data, its own by `data`, then its handles.
  const auto simple = [&](int16_t type, const TACADAttrs& attrs, const auto& data) {
    BeginEntity(type, handle, attrs);
    data();
    EntityHandles(0, attrs, previous, next);
    End();
  };
  // Circles and arcs begin alike.
  const auto round = [&](const T_POINT3D& centre, double radius) {
    point(centre);
    s_.BD(radius);
    Thickness(0);
    Extrusion();
  };
  switch (entity.kind) {
  case TACADKind::Line: {
    const TACADLine& e = d_.lines[entity.index];
    simple(kTypeLine, e.attrs, [&] {
      if (r2000_) {
        const bool flat = e.first.z == 0.0 && e.second.z == 0.0;
        s_.B(flat);
        s_.RD(e.first.x);
        s_.DD(e.second.x, e.first.x);
        s_.RD(e.first.y);
        s_.DD(e.second.y, e.first.y);
        if (!flat) {
          s_.RD(e.first.z);
          s_.DD(e.second.z, e.first.z);
        }
      } else {
        point(e.first);
        point(e.second);
      }
      Thickness(0);
      Extrusion();
    });
    return;
  }
  case TACADKind::ConstructionLine: {
    const TACADLine& e = d_.constructionLines[entity.index];
    simple(kTypeXLine, e.attrs, [&] {
      point(e.first);
      point(UnitDirection(e));
    });
    return;
  }
  case TACADKind::Point: {
    const TACADPoint& e = d_.points[entity.index];
    simple(kTypePoint, e.attrs, [&] {
      point(e.point);
      Thickness(0);
      Extrusion();
      s_.BD(0); // x-axis angle
    });
    return;
  }
  case TACADKind::Circle: {
    const TACADCircle& e = d_.circles[entity.index];
    simple(kTypeCircle, e.attrs, [&] { round(e.centre, e.radius); });
    return;
  }
  case TACADKind::Arc: {
    const TACADArc& e = d_.arcs[entity.index];
    simple(kTypeArc, e.attrs, [&] {
      round(e.centre, e.radius);
      s_.BD(e.startRad);
      s_.BD(e.endRad);
    });
    return;
  }
  case TACADKind::Ellipse: {
    const TACADEllipse& e = d_.ellipses[entity.index];
    simple(kTypeEllipse, e.attrs, [&] {
      point(e.centre);
      point(e.majorAxis);
      // An ellipse's extrusion is three plain doubles in both releases.
      point({0, 0, 1});
      s_.BD(e.ratio);
      s_.BD(e.startParam);
      s_.BD(e.endParam);
    });
    return;
  }
  case TACADKind::Polyline:
    Polyline(d_.polylines[entity.index], handle, previous, next);
    return;
  case TACADKind::Text:
    Text(d_.texts[entity.index], handle, previous, next);
    return;
  case TACADKind::Hatch: {
    const TACADHatch& e = d_.hatches[entity.index];
    simple(r2000_ ? int16_t{kClassHatch} : kClassHatch14, e.attrs, [&] { Hatch(e); });
    return;
  }
  case TACADKind::Vertex:
  case TACADKind::SeqEnd:
    return; // written with their polyline
  }
}

void TDwgWriter::Polyline(const TACADPolyline& polyline, uint64_t handle, uint64_t previous, uint64_t next) {
  const bool planar = IsPlanar(d_, polyline);
  const uint64_t firstVertex = handle + 1;
  const uint64_t seqEnd = handle + 1 + polyline.vertexCount;
  const uint64_t lastVertex = polyline.vertexCount == 0 ? 0 : seqEnd - 1;
  if (planar) {
    BeginEntity(kTypePolyline2D, handle, polyline.attrs);
    s_.BS(polyline.closed ? 1 : 0);
    s_.BS(0); // no curve fit
    s_.BD(polyline.startWidth);
    s_.BD(polyline.endWidth);
    Thickness(polyline.thickness);
    s_.BD(polyline.vertexCount == 0 ? 0.0 : d_.vertices[polyline.firstVertex].point.z);
    Extrusion();
  } else {
    BeginEntity(kTypePolyline3D, handle, polyline.attrs);
    s_.RC(0);                           // no spline fit
    s_.RC(polyline.closed ? 1 : 0);
  }
  EntityHandles(0, polyline.attrs, previous, next);
  s_.H(TDwgRef::kSoftPointer, polyline.vertexCount == 0 ? 0 : firstVertex);
  s_.H(TDwgRef::kSoftPointer, lastVertex);
  s_.H(TDwgRef::kHardOwner, seqEnd);
  End();
  entityOwner_ = handle;
  for (uint32_t i = 0; i < polyline.vertexCount; ++i) {
    const TACADVertex& v = d_.vertices[polyline.firstVertex + i];
    const uint64_t own = firstVertex + i;
    BeginEntity(planar ? kTypeVertex2D : kTypeVertex3D, own, v.attrs);
    s_.RC(planar ? 0 : 32);
    s_.BD(v.point.x);
    s_.BD(v.point.y);
    s_.BD(planar ? 0.0 : v.point.z);
    if (planar) {
      s_.BD(polyline.startWidth);
      s_.BD(polyline.endWidth);
      s_.BD(0); // bulge
      s_.BD(0); // tangent direction
    }
    EntityHandles(handle, v.attrs, i == 0 ? 0 : own - 1, own + 1);
    End();
  }
  BeginEntity(kTypeSeqEnd, seqEnd, polyline.endAttrs);
  EntityHandles(handle, polyline.endAttrs, lastVertex, 0);
  End();
  entityOwner_ = 0;
}

void TDwgWriter::Text(const TACADText& text, uint64_t handle, uint64_t previous, uint64_t next) {
  BeginEntity(kTypeText, handle, text.attrs);
  const bool aligned = text.horizontalAlignment != 0;
  if (!r2000_) {
    // Every value in full; an unaligned text's alignment point is its insertion point.
    const Fundal::T_POINT3D& alignment = aligned ? text.alignment : text.insertion;
    s_.BD(text.insertion.z); // elevation
    s_.RD(text.insertion.x);
    s_.RD(text.insertion.y);
    s_.RD(alignment.x);
    s_.RD(alignment.y);
    Extrusion();
    s_.BD(0); // thickness
    s_.BD(0); // oblique angle
    s_.BD(text.rotationRad);
    s_.BD(text.height);
    s_.BD(1); // width factor
    s_.TV(Converted(d_.TextOf(text)));
    s_.BS(0); // generation
    s_.BS(text.horizontalAlignment);
    s_.BS(0); // vertical alignment: baseline
    EntityHandles(0, text.attrs, previous, next);
    s_.H(TDwgRef::kHardPointer, firstStyle_ + text.style);
    End();
    return;
  }
  // Data flags: each set bit leaves a value out (elevation, alignment point, oblique angle, rotation,
  // width factor, generation, horizontal and vertical alignment).
  uint8_t flags = 0x04 | 0x10 | 0x20 | 0x80;
  if (text.insertion.z == 0.0) flags |= 0x01;
  if (!aligned) flags |= 0x02 | 0x40;
  if (text.rotationRad == 0.0) flags |= 0x08;
  s_.RC(flags);
  if (!(flags & 0x01)) s_.RD(text.insertion.z);
  s_.RD(text.insertion.x);
  s_.RD(text.insertion.y);
  if (!(flags & 0x02)) {
    s_.DD(text.alignment.x, text.insertion.x);
    s_.DD(text.alignment.y, text.insertion.y);
  }
  s_.BE(0, 0, 1);
  s_.BT(0);
  if (!(flags & 0x08)) s_.RD(text.rotationRad);
  s_.RD(text.height);
  s_.TV(Converted(d_.TextOf(text)));
  if (!(flags & 0x40)) s_.BS(text.horizontalAlignment);
  EntityHandles(0, text.attrs, previous, next);
  s_.H(TDwgRef::kHardPointer, firstStyle_ + text.style);
  End();
}

void TDwgWriter::HatchPath(const TACADHatchPath& path) {
  if (path.kind == kACADHatchPathCircle) {
    // An edge path of one full circle.
    const Fundal::T_POINT2D& centre = path.points[0];
    const Fundal::T_POINT2D& rim = path.points[1];
    s_.BL(1); // external
    s_.BL(1); // one edge
    s_.RC(2); // circular arc
    s_.RD(centre.x);
    s_.RD(centre.y);
    s_.BD(std::hypot(rim.x - centre.x, rim.y - centre.y));
    s_.BD(0.0);
    s_.BD(2.0 * std::numbers::pi);
    s_.B(true); // counter-clockwise
  } else {
    s_.BL(1 | 2); // external polyline
    s_.B(false);  // no bulges
    s_.B(true);   // closed
    s_.BL(static_cast<int32_t>(path.points.size()));
    for (const Fundal::T_POINT2D& p : path.points) {
      s_.RD(p.x);
      s_.RD(p.y);
    }
  }
  s_.BL(0); // no boundary objects
}

void TDwgWriter::Hatch(const TACADHatch& hatch) {
  s_.BD(0.0);     // elevation
  s_.BD(0.0); // extrusion, written in full
  s_.BD(0.0);
  s_.BD(1.0);
  s_.TV(Converted(hatch.pattern));
  s_.B(hatch.solid);
  s_.B(false); // not associative
  s_.BL(static_cast<int32_t>(hatch.paths.size()));
  for (const TACADHatchPath& path : hatch.paths) HatchPath(path);
  s_.BS(0); // style: normal
  s_.BS(1); // predefined pattern
  if (!hatch.solid) {
    s_.BD(hatch.angleRad);
    s_.BD(hatch.scale);
    s_.B(false); // not doubled
    s_.BS(static_cast<int16_t>(hatch.lines.size()));
    for (const ACADHatchLine& line : hatch.lines) {
      const TACADHatchLineInDrawing drawn = InDrawing(hatch, line);
      s_.BD(drawn.angleRad);
      s_.BD(drawn.base.x);
      s_.BD(drawn.base.y);
      s_.BD(drawn.offset.x);
      s_.BD(drawn.offset.y);
      s_.BS(static_cast<int16_t>(drawn.dashCount));
      for (uint32_t k = 0; k < drawn.dashCount; ++k) s_.BD(drawn.dashes[k]);
    }
  }
  s_.BL(0); // no seed points
}

// -- The file ---------------------------------------------------------------------------------------------

bool TDwgWriter::Write() {
  AssignHandles();
  map_.reserve(handleSeed_);
  out_.reserve(kBufferSize + (1 << 16));
  TDwgHeaderVariables v;
  v.release2000 = r2000_;
  v.handleSeed = handleSeed_;
  v.currentLayer = firstLayer_;
  v.currentStyle = firstStyle_;
  v.currentLineType = firstLineType_ + 1;
  v.dimStyle = kStandardDimstyle;
  v.multiLineStyle = kStandardMlineStyle;
  v.blockControl = kBlockControl;
  v.layerControl = kLayerControl;
  v.styleControl = kStyleControl;
  v.lineTypeControl = kLtypeControl;
  v.viewControl = kViewControl;
  v.ucsControl = kUcsControl;
  v.viewportControl = kVportControl;
  v.appIdControl = kAppidControl;
  v.dimStyleControl = kDimstyleControl;
  v.viewportEntityControl = kVxControl;
  v.groupDictionary = kGroupDictionary;
  v.multiLineStyleDictionary = kMlineStyleDictionary;
  v.namedObjects = kRootDictionary;
  v.layoutDictionary = kLayoutDictionary;
  v.plotSettingsDictionary = kPlotSettingsDictionary;
  v.plotStyleDictionary = kPlotStyleDictionary;
  v.paperSpace = kPaperRecord;
  v.modelSpace = kModelRecord;
  v.byBlock = firstLineType_;
  v.byLayer = firstLineType_ + 1;
  v.continuous = firstLineType_ + 2;
  extents_ = ExtentsOf(d_);
  v.extentsMin = extents_.min;
  v.extentsMax = extents_.max;
  out_.resize(kDwgFileHeaderSize); // its placeholder
  const TDwgLocator header = AppendDwgHeaderVariables(out_, v);
  const TDwgLocator classes = r2000_ ? AppendDwgClasses(out_, kClasses2000) : AppendDwgClasses(out_, kClasses14);
  const TDwgLocator preview = AppendDwgEmptyPreview(out_);
  // In ascending handles.
  Controls();
  Dictionaries();
  const uint64_t first = entityHandles_.empty() ? 0 : entityHandles_.front();
  const uint64_t last = entityHandles_.empty() ? 0 : entityHandles_.back();
  BlockRecord(kModelRecord, "*Model_Space", kModelBlock, kModelBlockEnd, first, last, kModelLayout);
  BlockRecord(kPaperRecord, "*Paper_Space", kPaperBlock, kPaperBlockEnd, 0, 0, kPaperLayout);
  BlockEnds(kModelRecord, kModelBlock, kModelBlockEnd, "*Model_Space");
  BlockEnds(kPaperRecord, kPaperBlock, kPaperBlockEnd, "*Paper_Space");
  Appid();
  DimensionStyle();
  Viewport();
  if (r2000_) {
    Layout(kModelLayout, kACADLayouts[0], kModelRecord);
    Layout(kPaperLayout, kACADLayouts[1], kPaperRecord);
  }
  MultiLineStyle();
  LineTypes();
  Layers();
  Styles();
  Entities();
  // Written in ascending handles already; sorting keeps the map right should that order ever change.
  const auto byHandle = [](const TDwgObjectLocation& a, const TDwgObjectLocation& b) { return a.handle < b.handle; };
  if (!std::is_sorted(map_.begin(), map_.end(), byHandle)) std::sort(map_.begin(), map_.end(), byHandle);
  Flush();
  TDwgLocator objectMap = AppendDwgObjectMap(out_, map_);
  objectMap.offset += static_cast<uint32_t>(written_); // the map starts the emptied buffer
  Flush();
  std::array<uint8_t, kDwgFileHeaderSize> fileHeader{};
  WriteDwgFileHeader(fileHeader, r2000_, preview.offset, header, classes, objectMap);
  uint32_t done = 0;
  return !failed_ && Offset() <= UINT32_MAX &&
         Win32::SetFilePointerEx(file_.Handle(), 0, nullptr, Win32::FILE_BEGIN) &&
         Win32::WriteFile(file_.Handle(), fileHeader.data(), static_cast<uint32_t>(fileHeader.size()), &done);
}

} // namespace

bool WriteDwg(const TACADDrawing& drawing, Win32::TReplacingFile& file, const char* version) {
  return TDwgWriter(drawing, file, std::string_view(version) == "AC1015").Write();
}

} // namespace Autrel
