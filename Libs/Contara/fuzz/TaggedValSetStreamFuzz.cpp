// The tagged value set stream reader on arbitrary bytes. Whatever it accepts must save and load again
// to the same bytes: a set that loads but does not survive its own round trip is a fault.
#include "Contara/ITaggedValSetImp.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/FuzzScratch.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Streamel/IFIOOStreamImp.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace OrtivexFuzz {

namespace {

using Fundal::Testing::TFuzzScratch;
template <class T>
using TOwned = Fundal::TOwnedPtr<T>;

// Loads a set from the file; kOk and the set, or the reader's code.
int32_t Load(const std::string& path, TOwned<Contara::ITaggedValSetImp>& set) {
  TOwned<Streamel::IFIOIStreamImp> stream(new Streamel::IFIOIStreamImp);
  set.reset(new Contara::ITaggedValSetImp);
  if (stream->SetFileName(path.c_str()) != Fundal::kOk || stream->Open(0) != Fundal::kOk) return Fundal::kFailed;
  return set->LoadFromStream(stream.get());
}

std::string Save(Contara::ITaggedValSetImp* set, const std::string& path) {
  {
    TOwned<Streamel::IFIOOStreamImp> stream(new Streamel::IFIOOStreamImp);
    ORTIVEX_ASSERT(stream->SetFileName(path.c_str()) == Fundal::kOk && stream->Open(0) == Fundal::kOk);
    ORTIVEX_ASSERT(set->SaveToStream(stream.get()) == Fundal::kOk);
  }
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

int TaggedValSetStream(const uint8_t* data, size_t size) {
  const std::string input = TFuzzScratch::Write("input", data, size);
  TOwned<Contara::ITaggedValSetImp> loaded;
  if (Load(input, loaded) != Fundal::kOk) return 0;
  const std::string saved = TFuzzScratch::File("saved");
  const std::string first = Save(loaded.get(), saved);
  TOwned<Contara::ITaggedValSetImp> again;
  ORTIVEX_ASSERT(Load(saved, again) == Fundal::kOk);
  ORTIVEX_ASSERT(Save(again.get(), TFuzzScratch::File("saved again")) == first);
  return 0;
}

} // namespace OrtivexFuzz
