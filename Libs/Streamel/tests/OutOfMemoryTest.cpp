// Every allocating operation of the streams, run with each of its allocations failing in turn: it
// answers its failure code (never an exception) and leaks nothing (LeakSanitizer).
#include "Com/IStream.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/NewFailure.h"
#include "Streamel/FileCRC.h"
#include "Streamel/IFIOROMemMapping.h"
#include "Streamel/IFIOTextScannerImp.h"
#include "StreamelFixtures.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include <gtest/gtest.h>

namespace Streamel {
namespace {

using Fundal::kFailed;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::Testing::ExpectFailureAnswersWhenNewFails;

// Prepares files in a temporary folder, then hands a lambda with the operation under test to a
// helper that runs it again for each allocation made to fail. The lambdas therefore have to be
// repeatable and give back what they obtained before returning. The scanner test inspects each run
// itself, because it accepts two failure codes and also checks the source file's contents.
TEST(FileCRC, OutOfMemoryAnswersOutOfMemory) {
  TTempDir dir;
  const std::string path = dir.File("a file with a checksum");
  WriteFileBytes(path, PseudoRandomBytes(40000, 3)); // more than one read block
  uint32_t crc = 0;
  ExpectFailureAnswersWhenNewFails([&] { return CalcFileCRC(path.c_str(), &crc); });
  // The first failure is returned at once, so an allocation failing in either the write or the
  // check reaches the helper as the answer.
  ExpectFailureAnswersWhenNewFails([&] {
    const int32_t code = WriteFileCRC(path.c_str(), &crc);
    return code != kOk ? code : CheckFileCRC(path.c_str(), &crc);
  });
}

TEST(IFIOIStream, OutOfMemoryInTheAdaptersAnswersOutOfMemory) {
  TTempDir dir;
  const std::string path = dir.File("a");
  WriteFileBytes(path, "mapped and streamed bytes");
  // Opened outside the lambdas, so that only the allocations made for the mapping and the adapters
  // are failed.
  TInputHolder input = OpenInput(path);
  TOutputHolder output = OpenOutput(dir.File("b"));
  ASSERT_TRUE(input && output);
  ExpectFailureAnswersWhenNewFails([&] {
    IFIOROMemMapping* mapping = nullptr;
    const int32_t code = input->CreateReadOnlyMemMapping(&mapping);
    // Freed within the run: the next run starts with a new null pointer and would lose this
    // mapping.
    if (mapping != nullptr) Fundal::StdClassFree(mapping);
    return code;
  });
  // The casts give both elements one type; a braced list of two different pointer types would not
  // compile here.
  for (IFIOIStream* stream : {static_cast<IFIOIStream*>(input.get()), static_cast<IFIOIStream*>(output.get())}) {
    ExpectFailureAnswersWhenNewFails([&] {
      Com::IStream* adapter = nullptr;
      const int32_t code = stream->GetCOMStream(&adapter);
      if (adapter != nullptr) adapter->Release();
      return code;
    });
  }
}

// Changes the line in place and keeps its length. The cast to unsigned char is needed because
// toupper is undefined for negative values other than EOF.
int32_t Upper(uint32_t, const char*, char* work, void*) {
  for (char* c = work; *c != '\0'; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  return 1;
}

// The final copy over the source goes through the platform's file replacement, which reports a lack
// of memory as a failed copy.
TEST(IFIOTextScannerExecute, OutOfMemoryAnswersFailureAndKeepsTheSource) {
  TTempDir dir;
  const std::string source = dir.File("source");
  const std::string destination = dir.File("destination");
  // One scanner serves all runs, so a failed Execute must leave it fit to execute again.
  Fundal::TOwnedPtr<IFIOTextScannerImp> scanner(new IFIOTextScannerImp);
  ASSERT_EQ(scanner->SetSrcFileName(source.c_str()), kOk);
  ASSERT_EQ(scanner->SetDstFileName(destination.c_str()), kOk);
  ASSERT_EQ(scanner->SetOption(0, 1), kOk);
  WriteFileBytes(source, "first\nsecond\n");
  uint32_t failedRuns = 0;
  Fundal::Testing::ForEveryNewFailure([&] { return scanner->Execute(Upper, nullptr); },
                                      [&](int32_t code, uint32_t failing) {
                                        // Zero marks the run without a failing allocation. It has
                                        // to come last, since it replaces the source that the
                                        // failing runs expect unchanged.
                                        if (failing == 0) {
                                          EXPECT_EQ(code, kOk);
                                          EXPECT_EQ(ReadFileBytes(source), "FIRST\r\nSECOND\r\n");
                                          return;
                                        }
                                        ++failedRuns;
                                        EXPECT_TRUE(code == kOutOfMemory || code == kFailed) << failing;
                                        EXPECT_EQ(ReadFileBytes(source), "first\nsecond\n") << failing;
                                      });
  // Without a failing run the checks above would pass without testing anything.
  EXPECT_GT(failedRuns, 0u);
}

} // namespace
} // namespace Streamel
