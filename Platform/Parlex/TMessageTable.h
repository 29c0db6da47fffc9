// The texts of one message file, by id, and the reader of the file format.
//
// Message file format (UTF-8 text, one message per line):
//
//   # a comment: a line whose first byte is '#'
//   100<TAB>_version
//   121<TAB>Unknown command "%s".
//   1001<TAB>first line\nsecond line
//
// - A line is `<id><TAB><text>`: the id is one or more ASCII digits (a value up to 4294967295, leading
//   zeros allowed), then exactly one TAB; everything after that TAB up to the line end is the text
//   (more TABs included). In the text, `\n` stands for a line feed, `\t` for a TAB and `\\` for a
//   backslash; a backslash followed by anything else, or ending the line, is an error.
// - Lines end with LF or CRLF; the last line may lack its line end. Empty lines and lines of blanks
//   (spaces and TABs) are skipped, and so are comment lines. A UTF-8 byte-order mark at the very
//   start of the file is skipped.
// - The bytes must be valid UTF-8 without NUL and without a CR that does not end a line.
// - A line that is neither a comment, blank nor a message, a bad id, a bad escape or an id that
//   occurs twice makes the whole file bad.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Parlex {

class TMessageTable {
public:
  // Replaces the table by the messages of `bytes`, the whole content of a message file. kFailed (the
  // table unchanged) when the bytes break the format. Throws std::bad_alloc when memory runs out.
  int32_t Parse(std::string_view bytes);

  // The terminated text of message `id`, valid until the next Parse; null when no message has it.
  const char* Find(uint32_t id) const;
  // The ids in ascending order.
  std::vector<uint32_t> Ids() const;
  size_t Count() const { return index_.size(); }

private:
  struct TEntry {
    uint32_t id;
    size_t offset; // of the text in texts_
  };

  // Every text, each followed by its terminator, in file order.
  std::string texts_;
  // Sorted by id.
  std::vector<TEntry> index_;
};

} // namespace Parlex
