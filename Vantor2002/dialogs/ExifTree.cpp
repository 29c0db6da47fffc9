/*
 * Turns a set of tagged image values into a tree of texts and puts that tree into a Qt widget.
 * BuildExifTree walks the sets through ShowExifSet, which adds a group per set, asks
 * DescribeExifValue for label and comment and FormatExifValue for the value text, and lets TagNode
 * split the result into lines. The constant tables decide which tags are known, which appear in
 * the short view and which messages explain a value. An empty label is the sign to leave a value
 * out. No state is kept between calls.
 */
#include "dialogs/ExifTree.h"

#include "Contara/ITaggedValSet.h"
#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Toolra/CheckedFormat.h"
#include "Vcl/SysUtils.h"
#include "shell/AppMessages.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>

namespace Vantor {

namespace {

using Contara::ITaggedValSet;
using Contara::TaggedValSetValue;
using K = TExifCommentKind;

// One number fills fullMsg and shortMsg alike, so both views show the same message. The form with
// two numbers lets them differ: Fixed(3447, 0) leaves the short view without a comment.
constexpr TExifComment Fixed(uint32_t msg) { return {K::kFixed, msg, msg}; }
constexpr TExifComment Fixed(uint32_t fullMsg, uint32_t shortMsg) { return {K::kFixed, fullMsg, shortMsg}; }
// Copies the cases to the front of the fixed array; the slots left over keep firstMsg 0, where
// CaseMsg stops. The array holds four cases, and a fifth in one of the constexpr tables would not
// compile, because the copy would write past its end during constant evaluation.
constexpr TExifComment Lookup(K kind, std::initializer_list<TExifCase> cases, uint32_t otherMsg) {
  TExifComment comment{kind};
  std::copy(cases.begin(), cases.end(), comment.cases);
  comment.otherMsg = otherMsg;
  return comment;
}
constexpr TExifComment OneUInt(std::initializer_list<TExifCase> cases, uint32_t otherMsg) {
  return Lookup(K::kOneUInt, cases, otherMsg);
}
constexpr TExifCase Is(int32_t value, uint32_t msg) { return {value, value, msg}; }

// In each row the flag after the label message puts the tag into the short view, and {} as the
// last item means no comment. Compression 6 gets message 3308, while 5 matches no case and gets
// 3309.
constexpr TExifTagRow kMainRows[] = {
    {256, "ImageWidth", 3300, false, Fixed(3301)},
    {257, "ImageLength", 3302, false, Fixed(3303)},
    {258, "BitsPerSample", 3304, false, Fixed(3305)},
    {259, "Compression", 3306, false, OneUInt({Is(1, 3307), Is(6, 3308)}, 3309)},
    {262, "PhotometricInterpretation", 3310, false, OneUInt({Is(2, 3311), Is(6, 3312)}, 3313)},
    {270, "ImageDescription", 3350, true, {}},
    {271, "Make", 3351, true, {}},
    {272, "Model", 3352, true, {}},
    {273, "StripOffsets", 3336, false, {}},
    {274, "Orientation", 3314, false, OneUInt({Is(1, 3315), Is(3, 3316), Is(6, 3317), Is(8, 3318)}, 3319)},
    {277, "SamplesPerPixel", 3320, false, {}},
    {278, "RowsPerStrip", 3337, false, {}},
    {279, "StripByteCounts", 3338, false, Fixed(3339)},
    {282, "XResolution", 3330, false, {}},
    {283, "YResolution", 3331, false, {}},
    {284, "PlanarConfiguration", 3321, false, OneUInt({Is(1, 3322), Is(2, 3323)}, 3324)},
    {296, "ResolutionUnit", 3332, false, OneUInt({Is(2, 3333), Is(3, 3334)}, 3335)},
    {301, "TransferFunction", 3343, false, Fixed(3344)},
    {305, "Software", 3353, false, {}},
    {306, "DateTime", 3349, true, {}},
    {315, "Artist", 3354, true, {}},
    {318, "WhitePoint", 3345, false, {}},
    {319, "PrimaryChromaticities", 3346, false, {}},
    {513, "JPEGInterchangeFormat", 3340, false, {}},
    {514, "JPEGInterchangeFormatLength", 3341, false, Fixed(3342)},
    {529, "YCbCrCoefficients", 3347, false, {}},
    {530, "YCbCrSubSampling", 3325, false, {K::kSubSampling}},
    {531, "YCbCrPositioning", 3326, false, OneUInt({Is(1, 3327), Is(2, 3328)}, 3329)},
    {532, "ReferenceBlackWhite", 3348, false, {}},
    {33432, "Copyright", 3355, true, {}},
};

// A range case needs consecutive messages in the order of its values. For LightSource, 2 gives
// 3422 + 2 = 3424, 18 gives 3426 + (18 - 17) = 3427, and 10 lies between the ranges and gives
// 3432.
constexpr TExifTagRow kExifRows[] = {
    {33434, "ExposureTime", 3385, false, Fixed(3386)},
    {33437, "FNumber", 3387, true, {}},
    {34850, "ExposureProgram", 3388, true, OneUInt({{0, 8, 3389}}, 3398)},
    {34852, "SpectralSensitivity", 3399, false, Fixed(3400)},
    {34855, "ISOSpeedRatings", 3401, false, {}},
    {34856, "OECF", 3402, false, Fixed(3403)},
    {36864, "ExifVersion", 3357, false, {}},
    {36867, "DateTimeOriginal", 3380, false, {}},
    {36868, "DateTimeDigitized", 3381, true, {}},
    {37121, "ComponentsConfiguration", 3363, false, Lookup(K::kComponents, {{1, 6, 3364}}, 3370)},
    {37122, "CompressedBitsPerPixel", 3371, false, Fixed(3372)},
    {37377, "ShutterSpeedValue", 3404, false, Fixed(3405)},
    {37378, "ApertureValue", 3406, false, Fixed(3405)},
    {37379, "BrightnessValue", 3407, false, Fixed(3405)},
    {37380, "ExposureBiasValue", 3408, false, Fixed(3405)},
    {37381, "MaxApertureValue", 3409, false, Fixed(3405)},
    {37382, "SubjectDistance", 3410, true, Fixed(3411)},
    {37383, "MeteringMode", 3412, false, OneUInt({{0, 6, 3413}}, 3420)},
    {37384, "LightSource", 3421, false, OneUInt({{0, 3, 3422}, {17, 22, 3426}}, 3432)},
    {37385, "Flash", 3433, false, OneUInt({Is(0, 3434), Is(1, 3435), Is(5, 3436), Is(7, 3437)}, 3438)},
    {37386, "FocalLength", 3439, true, Fixed(3440, 3441)},
    {37500, "MakerNote", 3377, false, {}},
    {37510, "UserComment", 3378, false, {}},
    {37520, "SubsecTime", 3382, false, {}},
    {37521, "SubsecTimeOriginal", 3383, false, {}},
    {37522, "SubsecTimeDigitized", 3384, false, {}},
    {40960, "FlashpixVersion", 3358, false, {}},
    {40961, "ColorSpace", 3359, false, OneUInt({Is(1, 3360), Is(65535, 3361)}, 3362)},
    {40962, "PixelXDimension", 3373, false, Fixed(3374)},
    {40963, "PixelYDimension", 3375, false, Fixed(3376)},
    {40964, "RelatedSoundFile", 3379, false, {}},
    {41483, "FlashEnergy", 3442, false, Fixed(3443)},
    {41484, "SpatialFrequencyResponse", 3444, false, Fixed(3445)},
    {41486, "FocalPlaneXResolution", 3446, true, Fixed(3447, 0)},
    {41487, "FocalPlaneYResolution", 3448, true, Fixed(3449, 0)},
    {41488, "FocalPlaneResolutionUnit", 3450, true, OneUInt({Is(2, 3451), Is(3, 3452)}, 3453)},
    {41492, "SubjectLocation", 3454, true, Fixed(3455)},
    {41493, "ExposureIndex", 3456, false, {}},
    {41495, "SensingMethod", 3457, false, OneUInt({{1, 5, 3458}, Is(7, 3463), Is(8, 3464)}, 3465)},
    {41728, "FileSource", 3466, false, Lookup(K::kOneByte, {Is(3, 3467)}, 3468)},
    {41729, "SceneType", 3469, true, Lookup(K::kOneByte, {Is(1, 3470)}, 3471)},
    {41730, "CFAPattern", 3472, false, {}},
};

// The cases hold character codes, so Is('2', 3497) matches a text that starts with the digit 2,
// not the number 2.
constexpr TExifComment Letters(std::initializer_list<TExifCase> cases, uint32_t otherMsg) {
  return Lookup(K::kFirstChar, cases, otherMsg);
}

// The GPS group is shown only in the full view, so every row is a full-view row. GPSLongitude (4) has
// no row and shows as an unknown tag.
constexpr TExifTagRow kGpsRows[] = {
    {0, "GPSVersionID", 3474, false, {}},
    {1, "GPSLatitudeRef", 3475, false, Letters({Is('N', 3476), Is('S', 3477)}, 3478)},
    {2, "GPSLatitude", 3479, false, {}},
    {3, "GPSLongitudeRef", 3480, false, Letters({Is('E', 3481), Is('W', 3482)}, 3483)},
    {5, "GPSAltitudeRef", 3484, false, OneUInt({Is(0, 3485)}, 3486)},
    {6, "GPSAltitude", 3487, false, Fixed(3888)},
    {7, "GPSTimeStamp", 3489, false, Fixed(3490)},
    {8, "GPSSatellites", 3491, false, {}},
    {9, "GPSStatus", 3492, false, Letters({Is('A', 3493), Is('V', 3494)}, 3495)},
    {10, "GPSMeasureMode", 3496, false, Letters({Is('2', 3497), Is('3', 3498)}, 3499)},
    {11, "GPSDOP", 3500, false, Fixed(3501)},
    {12, "GPSSpeedRef", 3502, false, Letters({Is('K', 3503), Is('M', 3504), Is('N', 3505)}, 3506)},
    {13, "GPSSpeed", 3507, false, {}},
    {14, "GPSTrackRef", 3508, false, Letters({Is('T', 3509), Is('M', 3510)}, 3511)},
    {15, "GPSTrack", 3512, false, {}},
    {16, "GPSImgDirectionRef", 3513, false, Letters({Is('T', 3514), Is('M', 3515)}, 3516)},
    {17, "GPSImgDirection", 3517, false, {}},
    {18, "GPSMapDatum", 3518, false, {}},
    {19, "GPSDestLatitudeRef", 3519, false, Letters({Is('N', 3520), Is('S', 3521)}, 3522)},
    {20, "GPSDestLatitude", 3523, false, {}},
    {21, "GPSDestLongitudeRef", 3524, false, Letters({Is('E', 3525), Is('W', 3526)}, 3527)},
    {22, "GPSDestLongitude", 3528, false, {}},
    {23, "GPSDestBearingRef", 3529, false, Letters({Is('T', 3530), Is('M', 3531)}, 3532)},
    {24, "GPSDestBearing", 3533, false, {}},
    {25, "GPSDestDistanceRef", 3534, false, Letters({Is('K', 3535), Is('M', 3536), Is('N', 3537)}, 3538)},
    {26, "GPSDestDistance", 3539, false, {}},
};

constexpr TExifTagRow kInteropRows[] = {
    {1, "InteroperabilityIndex", 3541, false, {K::kR98, 3542}},
};

struct TExifTable {
  std::span<const TExifTagRow> rows;
  uint32_t fallbackMsg; // a format taking the tag number
};

// A fallback message of 0 marks a set without a table. Set 4 ends up there, so its group lists no
// values although GroupTitleMsg has a title for it.
TExifTable TableOf(uint32_t setId) {
  switch (setId) {
  case 0: return {kMainRows, 3356};
  case 1: return {kExifRows, 3473};
  case 2: return {kGpsRows, 3540};
  case 3: return {kInteropRows, 3543};
  default: return {{}, 0};
  }
}

// Group titles by set identifier; the sets past the EXIF one only in the full view.
uint32_t GroupTitleMsg(uint32_t setId, bool fullView) {
  // With 0 the set gets no group, and ShowExifSet then skips its values and sub-sets as well. In
  // the full view sets 2, 3 and 4 give 3202, 3203 and 3204, so these messages have to stay
  // consecutive.
  switch (setId) {
  case 0: return 3200;
  case 1: return 3201;
  case 2:
  case 3:
  case 4: return fullView ? 3200 + setId : 0;
  default: return 0;
  }
}

// The bytes of a block value (none without its element pointer).
std::span<const uint8_t> BytesOf(const TaggedValSetValue& value) {
  // Bytes are read through the pointer even when there is just one, unlike in NumbersOf. The span
  // only views the value's memory and must not outlive it.
  if (value.type != Contara::kTaggedValBinary || value.count == 0 || value.data.bytes == nullptr) return {};
  return {static_cast<const uint8_t*>(value.data.bytes), value.count};
}

template <class T>
void AppendNumber(std::string& text, T number) {
  // A 32-bit number takes at most 11 characters with its sign. to_chars writes no terminator, so
  // the text is taken up to the end it returns.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  text.append(digits, end);
}

void AppendElement(std::string& text, double number) {
  // In fixed notation the largest double has 309 digits before the point; sign, point and four
  // decimals make that 315 characters, which fit. 50 becomes 50.0000.
  char digits[400];
  const auto end = std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed, 4).ptr;
  text.append(digits, end);
}

// These overloads have to stand before JoinElements, since for built-in types a template finds
// only functions declared ahead of it. Bytes have their own overload so that 10 comes out as 0A
// and not as a decimal number.
void AppendElement(std::string& text, int32_t number) { AppendNumber(text, number); }
void AppendElement(std::string& text, uint32_t number) { AppendNumber(text, number); }
void AppendElement(std::string& text, uint8_t byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  text += kHex[byte >> 4];
  text += kHex[byte & 15];
}

// Elements joined by ",", with a line feed after the element at 16, 32, 48 ... (after its comma).
template <class T>
std::string JoinElements(std::span<const T> elements) {
  std::string text;
  for (size_t i = 0; i < elements.size(); ++i) {
    AppendElement(text, elements[i]);
    if (i + 1 < elements.size()) text += ',';
    // The first line therefore holds 17 elements and the later ones 16. The break is added even
    // after the last element, so a value of exactly 17 elements ends with a line feed, which
    // SplitLines turns into a further line.
    if (i >= 16 && i % 16 == 0) text += '\n';
  }
  return text;
}

// The elements of a number value: held in the record for one, behind its pointer for more.
template <class T>
std::span<const T> NumbersOf(const TaggedValSetValue& value, const T& inlined, const T* array) {
  // The span points at `inlined`, so that has to be a reference into the value itself; a copy made
  // for the call would be gone when the span is read.
  if (value.count == 1) return {&inlined, 1};
  if (value.count == 0 || array == nullptr) return {};
  return {array, value.count};
}

// The message of `number` in the comment's cases, else its other message.
uint32_t CaseMsg(const TExifComment& comment, int64_t number) {
  for (const TExifCase& c : comment.cases) {
    // Without this stop an unused slot, whose range is 0 to 0, would match the number 0 and return
    // message 0 instead of the other message.
    if (c.firstMsg == 0) break;
    // `number` is 64 bits wide so that an unsigned value beyond the int32_t range stays positive
    // and falls through to the other message.
    if (number >= c.from && number <= c.to) return c.firstMsg + static_cast<uint32_t>(number - c.from);
  }
  return comment.otherMsg;
}

bool IsOneUInt(const TaggedValSetValue& value) {
  return value.type == Contara::kTaggedValUInt && value.count == 1;
}

// A value whose type or count does not fit the comment's kind gets no comment, whereas a fitting
// value outside the cases gets the other message. kFixed does not look at the value at all.
std::string CommentOf(const TExifComment& comment, const TaggedValSetValue& value, bool fullView) {
  switch (comment.kind) {
  case K::kNone: return {};
  case K::kFixed: {
    const uint32_t msg = fullView ? comment.fullMsg : comment.shortMsg;
    return msg == 0 ? std::string() : GetAppMessage(msg);
  }
  case K::kOneUInt:
    return IsOneUInt(value) ? GetAppMessage(CaseMsg(comment, value.data.asUInt)) : std::string();
  case K::kOneByte: {
    const auto bytes = BytesOf(value);
    return bytes.size() == 1 ? GetAppMessage(CaseMsg(comment, bytes[0])) : std::string();
  }
  case K::kFirstChar: {
    if (value.type != Contara::kTaggedValString || value.count == 0 || value.data.text == nullptr) return {};
    const std::string_view text = ExifText(value);
    // An empty text is looked up as 0, which no letter case holds, so it gets the other message.
    return GetAppMessage(CaseMsg(comment, text.empty() ? 0 : static_cast<unsigned char>(text.front())));
  }
  case K::kComponents: {
    const auto bytes = BytesOf(value);
    if (bytes.size() != 4) return {};
    std::string text = "(";
    // The messages follow each other without a separator: the bytes 1, 2, 3, 0 give "(", messages
    // 3364, 3365 and 3366, then ")". A byte above 6 adds message 3370.
    for (const uint8_t byte : bytes)
      if (byte != 0) text += GetAppMessage(CaseMsg(comment, byte));
    return text + ")";
  }
  case K::kSubSampling:
    if (value.type != Contara::kTaggedValUInt || value.count != 2 || value.data.uInts == nullptr) return {};
    return Toolra::FormatChecked("(%ld:%ld)", {static_cast<long>(value.data.uInts[0]),
                                                static_cast<long>(value.data.uInts[1])});
  case K::kR98:
    return Vcl::SameText(ExifText(value), "R98") && value.type == Contara::kTaggedValString
               ? GetAppMessage(comment.fullMsg)
               : std::string();
  }
  return {};
}

// A further line of a tag's value ("" included: a value ending with a line break gets an empty last
// line). Breaks are looked for as CR LF first, then CR, then LF.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> pieces;
  while (true) {
    // The pair is tried first so that it counts as one break; taken as two, it would leave an
    // empty line in between.
    size_t at = text.find("\r\n");
    size_t width = 2;
    if (at == std::string_view::npos) {
      width = 1;
      at = text.find('\r');
      if (at == std::string_view::npos) at = text.find('\n');
    }
    if (at == std::string_view::npos) break;
    pieces.push_back(text.substr(0, at));
    text.remove_prefix(at + width);
  }
  // The rest is added even when it is empty, so there is at least one piece and TagNode can take
  // front(). The pieces view the caller's text and must not outlive it.
  pieces.push_back(text);
  return pieces;
}

TExifTreeNode TagNode(const std::string& label, const std::string& valueText) {
  TExifTreeNode node{label + ":", kExifImgTag, {}};
  if (valueText.find_first_of("\r\n") == std::string::npos) {
    node.text = label + ": " + valueText;
    return node;
  }
  // The first line stays beside the label and the others become children: label X with a value of
  // the lines a and b gives the node "X: a" with the child "b".
  const std::vector<std::string_view> pieces = SplitLines(valueText);
  node.text = label + ": " + std::string(pieces.front());
  for (size_t i = 1; i < pieces.size(); ++i) node.children.push_back({std::string(pieces[i]), kExifImgLine, {}});
  return node;
}

// Releases a sub-set handed out with a reference.
struct TSubSetRelease {
  void operator()(ITaggedValSet* set) const { set->Release(); }
};

// Borrows `set` and leaves its release to the caller. Sub-set groups come ahead of the set's own
// tags, and the group is added even if none of its values is shown in this view.
void ShowExifSet(TExifTreeNode& parent, ITaggedValSet* set, bool withSubSets, bool fullView) {
  uint32_t setId = 0xFFFFFFFF;
  if (set->GetSetID(&setId) != Fundal::kOk) return;
  const uint32_t title = GroupTitleMsg(setId, fullView);
  if (title == 0) return;
  // The reference stays valid because the recursion below adds to group.children, not to
  // parent.children, whose growth could move this group.
  TExifTreeNode& group = parent.children.emplace_back(TExifTreeNode{GetAppMessage(title), kExifImgGroup, {}});
  if (withSubSets) {
    uint32_t subSets = 0;
    set->GetSubSetCount(&subSets);
    for (uint32_t i = 0; i < subSets; ++i) {
      ITaggedValSet* sub = nullptr;
      if (set->GetSubSet(i, &sub) != Fundal::kOk || sub == nullptr) continue;
      // Keeps the reference for the length of the recursion and gives it back even when an
      // allocation throws on the way.
      const std::unique_ptr<ITaggedValSet, TSubSetRelease> held(sub);
      ShowExifSet(group, sub, /*withSubSets=*/true, fullView);
    }
  }
  uint32_t values = 0;
  set->GetValueCount(&values);
  for (uint32_t i = 0; i < values; ++i) {
    TaggedValSetValue value{};
    value.size = sizeof value;
    if (set->GetValue(i, &value) != Fundal::kOk) continue;
    const TExifDescription description = DescribeExifValue(setId, value, fullView);
    // This has to come before the test for an empty label, or the interface of a hidden value
    // would keep its reference. FormatExifValue may still take the record afterwards, as it gives
    // an empty text for this type without using the pointer.
    if (value.type == Contara::kTaggedValInterface && value.data.intf != nullptr) value.data.intf->Release();
    if (description.label.empty()) continue;
    std::string valueText = FormatExifValue(value);
    // Added before TagNode splits the text, so the comment of a value of several lines stands on
    // its last line.
    if (!description.comment.empty()) valueText += " " + description.comment;
    group.children.push_back(TagNode(description.label, valueText));
  }
}

void AddItems(QTreeWidgetItem* item, const TExifTreeNode& node) {
  item->setText(0, QString::fromStdString(node.text));
  item->setData(0, Qt::UserRole, node.image);
  const QStyle::StandardPixmap picture = node.image == kExifImgGroup ? QStyle::SP_DirIcon
                                         : node.image == kExifImgTag ? QStyle::SP_FileIcon
                                                                     : QStyle::SP_ArrowRight;
  item->setIcon(0, QApplication::style()->standardIcon(picture));
  // The constructor appends the new item to its parent, which then owns it, so the items keep the
  // order of the nodes.
  for (const TExifTreeNode& child : node.children) AddItems(new QTreeWidgetItem(item), child);
}

} // namespace

std::string_view ExifText(const Contara::TaggedValSetValue& value) {
  if (value.type != Contara::kTaggedValString || value.count == 0 || value.data.text == nullptr) return {};
  // strnlen stops at the count, so a text without a terminator gives exactly `count` characters.
  return {value.data.text, strnlen(value.data.text, value.count)};
}

const TExifTagRow* FindExifTagRow(uint32_t setId, uint32_t tag) {
  const TExifTable table = TableOf(setId);
  // The search does not rely on the order of the rows. The pointer returned leads into the
  // constant tables, not into the local `table`, which is only a view, so it stays valid after the
  // return.
  const auto row = std::find_if(table.rows.begin(), table.rows.end(), [tag](const TExifTagRow& r) { return r.tag == tag; });
  return row == table.rows.end() ? nullptr : &*row;
}

std::vector<TExifTagRow> ExifTagRows(uint32_t setId) {
  const TExifTable table = TableOf(setId);
  return {table.rows.begin(), table.rows.end()};
}

std::string FormatExifValue(const TaggedValSetValue& value) {
  switch (value.type) {
  case Contara::kTaggedValSInt: return JoinElements(NumbersOf(value, value.data.asSInt, value.data.sInts));
  case Contara::kTaggedValUInt: return JoinElements(NumbersOf(value, value.data.asUInt, value.data.uInts));
  case Contara::kTaggedValFloat: return JoinElements(NumbersOf(value, value.data.asFloat, value.data.floats));
  case Contara::kTaggedValString: return std::string(ExifText(value));
  case Contara::kTaggedValBinary: return JoinElements(BytesOf(value));
  default: return {};
  }
}

TExifDescription DescribeExifValue(uint32_t setId, const TaggedValSetValue& value, bool fullView) {
  const TExifTable table = TableOf(setId);
  if (table.fallbackMsg == 0) return {};
  const TExifTagRow* row = FindExifTagRow(setId, value.tag);
  // An unknown tag has no comment rule, so only its label is filled: tag 4 of set 2 puts the
  // number 4 into message 3540.
  if (row == nullptr) {
    if (!fullView) return {};
    return {Toolra::FormatChecked(GetAppMessage(table.fallbackMsg), {static_cast<long>(value.tag)}), {}};
  }
  if (!row->always && !fullView) return {};
  return {GetAppMessage(row->labelMsg), CommentOf(row->comment, value, fullView)};
}

TExifTreeNode BuildExifTree(ITaggedValSet* exif, bool fullView) {
  TExifTreeNode root{GetAppMessage(3205), kExifImgGroup, {}};
  uint32_t values = 0, subSets = 0;
  if (exif != nullptr) {
    exif->GetValueCount(&values);
    exif->GetSubSetCount(&subSets);
  }
  // The expert may hand an empty set for a file without EXIF data.
  if (values != 0 || subSets != 0) {
    // The main set is shown without its sub-sets because the loop below puts them beside it under
    // the root; with true they would appear twice.
    ShowExifSet(root, exif, /*withSubSets=*/false, fullView);
    for (uint32_t i = 0; i < subSets; ++i) {
      ITaggedValSet* sub = nullptr;
      if (exif->GetSubSet(i, &sub) != Fundal::kOk || sub == nullptr) continue;
      const std::unique_ptr<ITaggedValSet, TSubSetRelease> held(sub);
      ShowExifSet(root, sub, /*withSubSets=*/true, fullView);
    }
  }
  // The children are tested, not the counts, so a set that holds values but yields no group also
  // ends with this text.
  if (root.children.empty()) root.text = GetAppMessage(3206);
  return root;
}

void ShowExifTree(QTreeWidget& tree, const TExifTreeNode& root) {
  tree.setUpdatesEnabled(false);
  tree.clear();
  auto* top = new QTreeWidgetItem(&tree);
  AddItems(top, root);
  // Expanding comes after AddItems because it acts on the items already in the tree.
  tree.expandAll();
  tree.setUpdatesEnabled(true);
}

} // namespace Vantor
