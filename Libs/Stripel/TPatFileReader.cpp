#include "Stripel/TPatFileReader.h"

#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Toolra/CSVRows.h"
#include "Toolra/TMakeAllocSafe.h"
#include "Vcl/AnsiString.h"
#include "Vcl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Stripel {

using Fundal::kFailed;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;

namespace {

constexpr std::string_view kPreviewScaleTag = ";[PrwScale=";
// Five fixed fields and at most six dashes.
constexpr int kMaxFamilyFields = 5 + static_cast<int>(kHatchMaxDashes);

const char* SkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

// The number at the start of `text` as C's "%lf" reads it (blanks, sign, digits); false when none.
bool ParseLeadingNumber(const char* text, double* value) {
  text = SkipBlanks(text);
  if (*text == '+' && text[1] != '-') ++text;
  const char* end = text + std::strlen(text);
  double parsed = 0.0;
  const auto [stop, ec] = std::from_chars(text, end, parsed);
  if (ec != std::errc() || stop == text || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

// Copies at most `room` - 1 bytes of `text` and terminates the copy.
void CopyText(char* dst, std::size_t room, std::string_view text) {
  const std::size_t n = std::min(room - 1, text.size());
  std::memcpy(dst, text.data(), n);
  dst[n] = '\0';
}

// Start and end fractions of the dashes. The last entry ends at exactly 1.0, so a phase below 1
// always finds its entry within one cycle.
void SetDashFractions(HatchPatLine* line) {
  if (line->patternLength == 0.0) return;
  double end = 0.0;
  for (uint32_t i = 0; i < line->dashCount; ++i) {
    HatchPatDash& dash = line->dashes[i];
    dash.start = end;
    end = std::min(1.0, end + std::fabs(dash.length) / line->patternLength);
    dash.end = end;
  }
  line->dashes[line->dashCount - 1].end = 1.0;
}

// Whether a separator stands outside quotes: such a row has a field, so the row splitter answers none
// only when memory ran out.
bool HasSeparatorOutsideQuotes(std::string_view text, char separator) {
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    else if (c == separator && !quoted) return true;
  }
  return false;
}

} // namespace

// -- Reading lines -------------------------------------------------------------------------------------

int32_t TPatFileReader::Open(const char* fileName) {
  {
    Toolra::TMakeAllocSafe guard;
    stream_.reset(Toolra::NewNoThrow<Streamel::IFIOIStreamImp>());
  }
  if (!stream_) return kOutOfMemory;
  if (int32_t rc = stream_->SetFileName(fileName); rc != kOk) return rc;
  return stream_->Open(0);
}

int32_t TPatFileReader::Next(TPatLine* line) {
  const int32_t atEnd = stream_->CheckEOF();
  if (atEnd == kOk) return kNo;
  if (atEnd != kNo) return atEnd;
  const int32_t rc = stream_->ReadStrLn(buffer_, sizeof buffer_, nullptr);
  if (rc == kNo) return Fundal::BadData(); // the line does not fit: not a pattern file
  if (rc != kOk) return rc;
  *line = {};
  line->text = SkipBlanks(buffer_);
  const char first = line->text[0];
  if (first == '\0' || first == '\x1A') return kOk;
  if (first == '*') {
    line->kind = TPatLineKind::kHeader;
  } else if (first != ';') {
    line->kind = TPatLineKind::kFamily;
  } else if (std::strncmp(line->text, kPreviewScaleTag.data(), kPreviewScaleTag.size()) == 0 &&
             ParseLeadingNumber(line->text + kPreviewScaleTag.size(), &line->previewScale)) {
    line->kind = TPatLineKind::kPreviewScale;
    line->previewScale = std::fabs(line->previewScale);
  }
  return kOk;
}

// -- Parsing -------------------------------------------------------------------------------------------

bool ParsePatNumber(std::string_view field, double* value) {
  if (!field.empty() && field.front() == '+') {
    field.remove_prefix(1);
    if (!field.empty() && field.front() == '-') return false;
  }
  double parsed = 0.0;
  const auto [stop, ec] = std::from_chars(field.data(), field.data() + field.size(), parsed);
  if (ec != std::errc() || stop != field.data() + field.size() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

void ParsePatHeader(const char* text, HatchDefinitionHdr* def) {
  const std::string_view rest(text + 1);
  const std::size_t comma = rest.find(',');
  CopyText(def->name, sizeof def->name, rest.substr(0, comma));
  if (comma == std::string_view::npos) return;
  const Vcl::AnsiString description = Vcl::Trim(rest.substr(comma + 1));
  CopyText(def->description, sizeof def->description, description);
}

int32_t ParsePatFamily(const char* text, HatchPatLine* line) {
  Vcl::AnsiString fields[kMaxFamilyFields];
  const int count = Toolra::SplitCSVRow(kMaxFamilyFields, ',', text, fields);
  if (count == 0 && HasSeparatorOutsideQuotes(text, ',')) return kOutOfMemory;
  if (count < 5) return Fundal::BadData();
  double values[kMaxFamilyFields] = {};
  for (int i = 0; i < count; ++i) {
    if (!ParsePatNumber(fields[i], &values[i])) return Fundal::BadData();
  }
  *line = {};
  line->angle = values[0] * std::numbers::pi / 180.0;
  line->originX = values[1];
  line->originY = values[2];
  line->shift = values[3];
  line->spacing = values[4];
  line->dashCount = static_cast<uint32_t>(count - 5);
  for (uint32_t i = 0; i < line->dashCount; ++i) {
    line->dashes[i].length = values[5 + i];
    line->patternLength += std::fabs(values[5 + i]);
  }
  SetDashFractions(line);
  return kOk;
}

} // namespace Stripel
