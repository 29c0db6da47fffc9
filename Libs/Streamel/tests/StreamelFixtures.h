// Builders shared by the Streamel tests: a private temporary folder with a short path (names near the
// 259-character limit must fit), whole-file reads and writes, and streams opened on a path.
#pragma once

#include <cstdint>
#include <string>

#include <memory>

#include "Fundal/IStdInterface.h"
#include "Fundal/TOwnedPtr.h"
#include "Streamel/IFIOIStreamImp.h"
#include "Streamel/IFIOOStreamImp.h"

namespace Streamel {

// A fresh folder under /tmp, removed with its contents at the end of the scope.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::string& Path() const { return path_; }
  // The path of `name` inside the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
// n bytes of a fixed pseudo-random sequence (the same for the same seed).
std::string PseudoRandomBytes(size_t n, uint32_t seed);
// The CRC-32 bit by bit straight from its definition, independent of the library's code.
uint32_t ReferenceCRC32(const std::string& bytes);

using TInputHolder = Fundal::TOwnedPtr<IFIOIStreamImp>;
using TOutputHolder = Fundal::TOwnedPtr<IFIOOStreamImp>;

// A stream named `path` and opened with `flags`; null (and a test failure) when it does not open.
TInputHolder OpenInput(const std::string& path, uint32_t flags = 0);
TOutputHolder OpenOutput(const std::string& path, uint32_t flags = 0);

} // namespace Streamel
