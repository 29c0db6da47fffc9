// The CSV readers on arbitrary bytes. Input: a separator byte, then the row (also read as a whole file
// of lines).
//
// Checks: the array form stores exactly the list form's leading fields; no reader writes past the room
// it was given (the arrays are of that exact size); integers read from a row and composed again read
// back as the same values; a file's lines hold no line end and join back to the file up to line ends.
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/FuzzScratch.h"
#include "Toolra/CSVRows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrtivexFuzz {

namespace {

constexpr int kMaxFields = 16;
constexpr int kMaxValues = 64;

void CheckArrayFormAgainstListForm(char separator, const Vcl::AnsiString& row) {
  const std::unique_ptr<Vcl::TStringList> list = Toolra::SplitCSVRow(separator, row);
  const auto fields = std::make_unique<Vcl::AnsiString[]>(kMaxFields);
  const int count = Toolra::SplitCSVRow(kMaxFields, separator, row, fields.get());
  ORTIVEX_ASSERT(count >= 0 && count <= kMaxFields);
  if (count == 0) return;
  ORTIVEX_ASSERT(list != nullptr);
  for (int i = 0; i < count && i < list->Count(); ++i) ORTIVEX_ASSERT(fields[i] == (*list)[i]);
  // The array form also stores a last field that is empty after trimming; the list form drops it.
  ORTIVEX_ASSERT(count <= list->Count() || (count == list->Count() + 1 && fields[count - 1].empty()));
}

void CheckIntsRoundTrip(char separator, const Vcl::AnsiString& row) {
  const auto values = std::make_unique<int[]>(kMaxValues);
  const int count = Toolra::ParseCSVRowOfInts(kMaxValues, separator, row, values.get());
  ORTIVEX_ASSERT(count >= 0 && count <= kMaxValues);
  if (separator == '-' || (separator >= '0' && separator <= '9') || separator == '"' || separator == '+' ||
      static_cast<unsigned char>(separator) <= ' ') {
    return; // a separator that is part of a number or is trimmed cannot hold numbers apart
  }
  const Vcl::AnsiString composed = Toolra::ComposeCSVRowOfInts(count, separator, values.get());
  const auto again = std::make_unique<int[]>(kMaxValues);
  const int countAgain = Toolra::ParseCSVRowOfInts(kMaxValues, separator, composed, again.get());
  ORTIVEX_ASSERT(countAgain == count && std::equal(values.get(), values.get() + count, again.get()));
}

void CheckFileLines(const uint8_t* data, size_t size) {
  const std::string path = Fundal::Testing::TFuzzScratch::Write("rows.csv", data, size);
  const std::unique_ptr<Vcl::TStringList> lines = Toolra::LoadCSVFile(path);
  ORTIVEX_ASSERT(lines != nullptr);
  std::string joined;
  for (int i = 0; i < lines->Count(); ++i) {
    ORTIVEX_ASSERT((*lines)[i].find_first_of("\r\n") == std::string::npos);
    joined += (*lines)[i];
  }
  std::string withoutLineEnds(reinterpret_cast<const char*>(data), size);
  withoutLineEnds.erase(std::remove_if(withoutLineEnds.begin(), withoutLineEnds.end(),
                                       [](char c) { return c == '\r' || c == '\n'; }),
                        withoutLineEnds.end());
  ORTIVEX_ASSERT(joined == withoutLineEnds);
}

} // namespace

int CSVRows(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char separator = static_cast<char>(data[0]);
  const Vcl::AnsiString row(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckArrayFormAgainstListForm(separator, row);
  CheckIntsRoundTrip(separator, row);
  CheckFileLines(data + 1, size - 1);
  return 0;
}

} // namespace OrtivexFuzz
