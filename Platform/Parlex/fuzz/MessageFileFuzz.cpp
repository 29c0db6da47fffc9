// The message file reader on any bytes: through a real file, the loader must agree with the table's
// own parse, hand out every message cut at any buffer size as a terminated prefix of valid UTF-8, and
// pass every text through a filter that uses it as a placeholder format, without reading or writing
// out of bounds.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/FuzzScratch.h"
#include "Parlex/IMessageLoaderImp.h"
#include "Parlex/MessageText.h"
#include "Parlex/TMessageTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace OrtivexFuzz {
int MessageFile(const uint8_t* data, size_t size);
}

namespace {

constexpr size_t kMaxIdsChecked = 64;
constexpr uint32_t kBufferSizes[] = {1, 2, 3, 7, 64, 4096};

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "MessageFile fuzz: %s\n", what);
  std::abort();
}

char* PlaceholderFilter(uint32_t, void*, const char* raw, char* buffer, uint32_t size) {
  Parlex::FillStringPlaceholder(raw, "\xC3\xA8%s%%", buffer, size);
  return buffer;
}

} // namespace

int OrtivexFuzz::MessageFile(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Parlex::TMessageTable table;
  const int32_t parsed = table.Parse(bytes);
  Require(parsed == Fundal::kOk || parsed == Fundal::kFailed, "Parse answered an unknown code");

  const std::string path = Fundal::Testing::TFuzzScratch::Write("messages", data, size);
  Fundal::TOwnedPtr<Parlex::IMessageLoaderImp> loader(new Parlex::IMessageLoaderImp());
  Require(loader->LoadFromFile(path.c_str()) == parsed, "the loader and the table disagree");
  if (parsed != Fundal::kOk) return 0;

  std::vector<char> buffer(4096);
  const std::vector<uint32_t> ids = table.Ids();
  for (size_t i = 0; i < ids.size() && i < kMaxIdsChecked; ++i) {
    const std::string_view full = table.Find(ids[i]);
    Require(Parlex::IsValidUtf8(full), "a stored text is not UTF-8");
    for (uint32_t cut : kBufferSizes) {
      loader->SetTextFilter(nullptr, nullptr);
      Require(loader->GetMsg(ids[i], buffer.data(), cut) == Fundal::kOk, "a stored id is missing");
      const std::string_view text(buffer.data(), std::strlen(buffer.data()));
      Require(text.size() < cut && full.starts_with(text) && Parlex::IsValidUtf8(text), "bad cut text");
      loader->SetTextFilter(PlaceholderFilter, nullptr);
      Require(loader->GetMsg(ids[i], buffer.data(), cut) == Fundal::kOk, "a filtered id is missing");
      Require(std::strlen(buffer.data()) < cut && Parlex::IsValidUtf8(buffer.data()), "bad filtered text");
    }
  }
  if (ids.empty() || ids.back() != UINT32_MAX) {
    const uint32_t absent = ids.empty() ? 0 : ids.back() + 1;
    Require(loader->GetMsg(absent, buffer.data(), 8) == Fundal::kNo && buffer[0] == '\0', "an absent id was found");
  }
  return 0;
}
