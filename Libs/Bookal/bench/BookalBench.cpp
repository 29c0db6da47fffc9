// Loading and saving a large field book: 100,000 points, as many readings, 25,000 polylines of 75,000
// vertices and 50,000 triangles (350,000 records, about 38 MB), written once into a temporary folder.
// Loading reads the sections and passes over the tables (its bytes are the file's); saving reads the
// loaded book table by table through its data source and writes a new file (its items are records).
#include "../tests/BookalFixtures.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace Bookal;
using namespace Bookal::Testing;

constexpr uint32_t kPoints = 100000;
constexpr int64_t kRecords = 2 * kPoints + 200 + kPoints / 4 + 3 * (kPoints / 4) + kPoints / 2;

// The book, saved from memory once for every benchmark of the run, removed at exit.
class TLargeBookFile {
public:
  TLargeBookFile() {
    char folder[] = "/tmp/bookal-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    folder_ = folder;
    Fundal::TOwnedPtr<TFakeDataSource> fake(new TFakeDataSource());
    MakeLargeBook(*fake, kPoints);
    if (SaveSource(*fake, Path()) != Fundal::kOk) std::abort();
  }
  ~TLargeBookFile() { std::filesystem::remove_all(folder_); }
  std::string Path() const { return folder_ + "/large.fbk"; }
  std::string SavedPath() const { return folder_ + "/saved.fbk"; }

private:
  std::string folder_;
};

const TLargeBookFile& Book() {
  static const TLargeBookFile book;
  return book;
}

void BM_LoadLargeBook(benchmark::State& state) {
  const TLargeBookFile& book = Book();
  for (auto _ : state) {
    uint32_t points = 0;
    const int32_t code =
        LoadFile(book.Path(), [&](IFBKDataSource& source) { return source.GetFBNumPoints(&points); });
    if (code != Fundal::kOk || points != kPoints) state.SkipWithError("the book did not load");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(book.Path())));
}
BENCHMARK(BM_LoadLargeBook)->Unit(benchmark::kMillisecond);

void BM_SaveLoadedLargeBook(benchmark::State& state) {
  const TLargeBookFile& book = Book();
  const int32_t code = LoadFile(book.Path(), [&](IFBKDataSource& source) {
    for (auto _ : state) {
      if (SaveSource(source, book.SavedPath()) != Fundal::kOk) state.SkipWithError("the book was not saved");
    }
    return Fundal::kOk;
  });
  if (code != Fundal::kOk) state.SkipWithError("the book did not load");
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SaveLoadedLargeBook)->Unit(benchmark::kMillisecond);

} // namespace
