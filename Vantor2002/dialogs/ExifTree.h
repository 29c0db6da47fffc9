// The EXIF page of the image information dialog as a tree of texts: one group per tag set, one node
// per tag with its translated label, its value and a comment (unit or meaning of an enumerated value),
// continuation lines for values of several lines. Two views: the short one keeps what a
// photogrammetrist needs (camera, dates, focal length, distances); the full one adds every known tag,
// the GPS, interoperability and FlashPix groups and one line per unknown tag.
//
// The tree is plain data so that it can be checked without a window; ShowExifTree puts it into a
// QTreeWidget. Bad values (a count of 0, a null element pointer, a text without its terminator) give
// an empty value text or no comment, never a read outside their elements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QTreeWidget;

namespace Contara {
class ITaggedValSet;
struct TaggedValSetValue;
} // namespace Contara

namespace Vantor {

// A text value's characters: up to its terminator, never past its count; empty for a value of
// another type or without its element pointer.
std::string_view ExifText(const Contara::TaggedValSetValue& value);

// Picture of a node (index into the tree's image list).
inline constexpr int kExifImgGroup = 1; // the root and the groups
inline constexpr int kExifImgTag = 2;
inline constexpr int kExifImgLine = 3; // a further line of a tag's value

struct TExifTreeNode {
  std::string text;
  int image = kExifImgGroup;
  std::vector<TExifTreeNode> children;
};

// How a tag's comment is chosen.
enum class TExifCommentKind : uint8_t {
  kNone,
  kFixed,       // the full or short view's message, whatever the value
  kOneUInt,     // one unsigned integer, looked up in the cases
  kOneByte,     // a block of one byte, looked up in the cases
  kFirstChar,   // a text whose first character is looked up in the cases
  kComponents,  // four bytes: "(" + 1..6 as messages, 0 as nothing + ")"
  kSubSampling, // two unsigned integers "(a:b)"
  kR98,         // a text equal to "R98" without regard to case
};

// Values from..to map to firstMsg, firstMsg + 1 ...; a case with firstMsg 0 ends the list.
struct TExifCase {
  int32_t from = 0;
  int32_t to = 0;
  uint32_t firstMsg = 0;
};

struct TExifComment {
  TExifCommentKind kind = TExifCommentKind::kNone;
  uint32_t fullMsg = 0;  // kFixed in the full view; kR98's message
  uint32_t shortMsg = 0; // kFixed in the short view (0: none)
  TExifCase cases[4] = {};
  uint32_t otherMsg = 0; // a looked-up value no case holds
};

// One row of a set's describer table.
struct TExifTagRow {
  uint32_t tag;
  const char* name; // the tag's name in the EXIF and TIFF standards
  uint32_t labelMsg;
  bool always; // shown in the short view too
  TExifComment comment;
};

// The row of `tag` in the table of set `setId` (0 main, 1 EXIF, 2 GPS, 3 interoperability), else null.
const TExifTagRow* FindExifTagRow(uint32_t setId, uint32_t tag);
// Every row of a set's table, in tag order (empty for another set).
std::vector<TExifTagRow> ExifTagRows(uint32_t setId);

// The value as the tree shows it: integers "%ld"/"%lu", doubles "%0.4lf", bytes "%02lX", joined by
// ",", a line feed after every 16th element from the 17th on; a text as it is (up to its terminator or
// its count); an interface or an unknown type empty.
std::string FormatExifValue(const Contara::TaggedValSetValue& value);

struct TExifDescription {
  std::string label;   // empty: the value is not shown in this view
  std::string comment; // empty: none
};
// Label and comment of a value of set `setId`. An unknown tag is shown only in the full view, labelled
// with the set's fallback message filled with the tag number; set 4 and unknown sets show nothing.
TExifDescription DescribeExifValue(uint32_t setId, const Contara::TaggedValSetValue& value, bool fullView);

// The whole tree for `exif` (null or an empty set: no EXIF data): a root with the main group and, beside it, each
// sub-set of the root set with its own sub-sets. A root without children says there is no EXIF data.
// Throws std::bad_alloc.
TExifTreeNode BuildExifTree(Contara::ITaggedValSet* exif, bool fullView);

// Replaces the content of `tree` by `root`, every node expanded, each with its picture index in
// Qt::UserRole.
void ShowExifTree(QTreeWidget& tree, const TExifTreeNode& root);

} // namespace Vantor
