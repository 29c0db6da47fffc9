/*
 * Splits delimited rows into fields, and converts between rows and integers. Both splitting forms
 * run the same TRowSplitter walk and differ in how they treat the text left after the last
 * separator. The integer parser builds on the list form and passes each field to StoreField, which
 * expands ranges; the composer folds runs back into ranges. Splitting and composing run inside
 * AnswerOnOutOfMemory, which is given the answer for a failed allocation.
 */
#include "Toolra/CSVRows.h"

#include "Fundal/OutOfMemory.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Vcl/SysUtils.h"

#include <charconv>
#include <climits>
#include <optional>
#include <string_view>

namespace Toolra {

namespace {

// Walks the row's characters: a quote toggles quoting and is dropped, a separator outside quotes
// ends a field. `onField` gets each ended field, trimmed; `onOther` is told of every quote and field
// character. Either answers false to stop the walk. The unfinished last field stays in `field`.
struct TRowSplitter {
  explicit TRowSplitter(char separatorChar) : separator(separatorChar) {}

  char separator;
  // Collected untrimmed; trimming happens when the field is handed over.
  std::string field;
  // A quote that is never closed keeps this set, so later separators become part of the last
  // field.
  bool inQuotes = false;

  // For a,"b,c" split at commas, onField gets a, and b,c stays in `field` for the caller to take.
  template <class OnField, class OnOther>
  void Walk(std::string_view row, OnField onField, OnOther onOther) {
    for (char c : row) {
      if (c == '"') {
        inQuotes = !inQuotes;
        if (!onOther()) return;
      } else if (c == separator && !inQuotes) {
        if (!onField(Vcl::Trim(field))) return;
        field.clear();
      } else {
        field += c;
        if (!onOther()) return;
      }
    }
  }
};

std::unique_ptr<Vcl::TStringList> NewList() {
  TMakeAllocSafe guard;
  return std::unique_ptr<Vcl::TStringList>(NewNoThrow<Vcl::TStringList>());
}

// Reads what C's "%ld" reads at the start of `text`: blanks, an optional sign, digits. Nothing when
// no digit follows; out-of-range values are reported through `inRange`.
std::optional<long long> ReadLong(std::string_view& text, bool& inRange) {
  // `text` moves forward only when a number was read. From "-5--3" the first call takes -5 and
  // leaves "--3"; StoreField drops one '-' and the second call reads -3.
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const std::size_t digits = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  if (at == digits) return std::nullopt;
  // Only digits are parsed here, so the magnitude is not negative and negating it cannot overflow.
  // On overflow from_chars leaves it at 0 and reports through `ec`, which clears `inRange`.
  long long magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data() + digits, text.data() + at, magnitude);
  const long long value = negative ? -magnitude : magnitude;
  if (ec != std::errc() || value < INT_MIN || value > INT_MAX) inRange = false;
  text.remove_prefix(at);
  return value;
}

// Stores one field's values; answers the new count.
int StoreField(std::string_view field, int count, int maxValues, int* values) {
  // Shared by both reads and only ever cleared, so one number out of range drops the whole field.
  bool inRange = true;
  const std::optional<long long> first = ReadLong(field, inRange);
  if (!first) return count;
  std::optional<long long> last = first;
  if (!field.empty() && field.front() == '-') {
    field.remove_prefix(1);
    // Without a second number, as in "5-" or "5-x", the range stays at the first value.
    if (const std::optional<long long> second = ReadLong(field, inRange)) last = second;
  }
  if (!inRange) return count;
  // The wide counter lets a range ending at INT_MAX finish without overflow. With count 1 and
  // maxValues 3, "3-5" stores 3 and 4 and answers 3.
  for (long long v = *first; v <= *last && count < maxValues; ++v) values[count++] = static_cast<int>(v);
  return count;
}

void AppendNumber(Vcl::AnsiString& text, int value) {
  // Room for the longest int text, "-2147483648", which has 11 characters.
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, end);
}

} // namespace

std::unique_ptr<Vcl::TStringList> LoadCSVFile(const Vcl::AnsiString& fileName) {
  std::unique_ptr<Vcl::TStringList> list = NewList();
  if (list == nullptr || !list->LoadFromFile(fileName)) return nullptr;
  return list;
}

std::unique_ptr<Vcl::TStringList> SplitCSVRow(char separator, const Vcl::AnsiString& row) {
  std::unique_ptr<Vcl::TStringList> list = NewList();
  if (list == nullptr) return nullptr;
  const bool split = Fundal::AnswerOnOutOfMemory(false, [&] {
    // Carries a failed Add out of the walk; the last field is then not tried and the result is
    // null.
    bool added = true;
    TRowSplitter splitter(separator);
    splitter.Walk(
        Vcl::Trim(row), [&](Vcl::AnsiString field) { return (added = list->Add(field) >= 0); }, [] { return true; });
    if (const Vcl::AnsiString last = Vcl::Trim(splitter.field); added && !last.empty()) added = list->Add(last) >= 0;
    return added;
  });
  if (!split || list->Count() == 0) return nullptr;
  return list;
}

std::unique_ptr<Vcl::TStringList> SplitCSVRow(char separator, const Vcl::TStringList* list, int index) {
  if (list == nullptr || index < 0 || index >= list->Count()) return nullptr;
  return SplitCSVRow(separator, (*list)[index]);
}

int SplitCSVRow(int maxFields, char separator, const Vcl::AnsiString& row, Vcl::AnsiString* fields) {
  if (fields == nullptr || maxFields <= 0) return 0;
  return Fundal::AnswerOnOutOfMemory(0, [&] {
    int count = 0;
    bool pending = true; // a character or a quote came after the last separator
    TRowSplitter splitter(separator);
    splitter.Walk(
        Vcl::Trim(row),
        [&](Vcl::AnsiString field) {
          // The write needs no check first: maxFields is at least 1, and the walk stops as soon as
          // the count reaches it.
          fields[count++] = std::move(field);
          pending = false;
          return count < maxFields;
        },
        [&] {
          pending = true;
          return true;
        });
    // A count above 0 shows that a separator was passed. "a,b" stores b here, "a," does not
    // because no character set `pending` again, and "a" alone gives 0.
    if (pending && count > 0 && count < maxFields) fields[count++] = Vcl::Trim(splitter.field);
    return count;
  });
}

int ParseCSVRowOfInts(int maxValues, char separator, const Vcl::AnsiString& row, int* values) {
  if (values == nullptr || maxValues <= 0) return 0;
  const std::unique_ptr<Vcl::TStringList> fields = SplitCSVRow(separator, row);
  if (fields == nullptr) return 0;
  int count = 0;
  // The count runs on from field to field, so each one stores behind the values of those before
  // it.
  for (int i = 0; i < fields->Count() && count < maxValues; ++i) count = StoreField((*fields)[i], count, maxValues, values);
  return count;
}

Vcl::AnsiString ComposeCSVRowOfInts(int count, char separator, const int* values) {
  if (values == nullptr) return {};
  return Fundal::AnswerOnOutOfMemory(Vcl::AnsiString(), [&] {
    Vcl::AnsiString row;
    // Each pass writes one run and continues behind it. {1,2,3,5,7,8} has the index runs 0-2, 3
    // and 4-5.
    for (int start = 0; start < count;) {
      // The neighbours are compared as long long, so a value of INT_MAX does not overflow when 1
      // is added.
      int end = start; // last index of the run
      while (end + 1 < count && static_cast<long long>(values[end + 1]) == static_cast<long long>(values[end]) + 1) ++end;
      if (start > 0) row += separator;
      AppendNumber(row, values[start]);
      if (end > start) {
        row += '-';
        AppendNumber(row, values[end]);
      }
      start = end + 1;
    }
    return row;
  });
}

} // namespace Toolra
