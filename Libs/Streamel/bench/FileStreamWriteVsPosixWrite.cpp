// Writing a 128 MiB file in 4 KiB pieces: the output file stream's Write against plain POSIX write
// calls on a file descriptor. Both files must hold the same bytes.
//
// Usage: FileStreamWriteVsPosixWrite [folder] (see TBenchFolder).
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/testing/TComparison.h"
#include "Streamel/IFIOOStreamImp.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kPiece = 4096;
constexpr std::size_t kPieces = 32768; // 128 MiB
constexpr int kRepetitions = 9;

// One random piece, from a fixed seed, serves every write of both sides, so making the data stays
// outside the timed calls.
std::vector<char> RandomPiece() {
  std::vector<char> piece(kPiece);
  std::mt19937 random(2026);
  for (char& c : piece) c = static_cast<char>(random());
  return piece;
}

// One call covers the whole life of the file: naming, opening, 32768 writes and closing. The name
// has to be set before Open, and Close is checked because some systems report a lost write only
// there.
void OursWrite(const std::string& name, const std::vector<char>& piece) {
  Fundal::TOwnedPtr<Streamel::IFIOOStreamImp> stream(new Streamel::IFIOOStreamImp);
  if (stream->SetFileName(name.c_str()) != Fundal::kOk || stream->Open(0) != Fundal::kOk) std::abort();
  for (std::size_t i = 0; i < kPieces; ++i)
    if (stream->Write(piece.data(), kPiece) != Fundal::kOk) std::abort();
  if (stream->Close() != Fundal::kOk) std::abort();
}

void PeerWrite(const std::string& name, const std::vector<char>& piece) {
  // O_TRUNC empties the file left by the former repetition, so each run writes it from the start.
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) std::abort();
  // A short write counts as a failure and is not resumed, so a run that returns has written 32768
  // * 4096 = 134,217,728 bytes.
  for (std::size_t i = 0; i < kPieces; ++i)
    if (::write(fd, piece.data(), kPiece) != static_cast<ssize_t>(kPiece)) std::abort();
  if (::close(fd) != 0) std::abort();
}

std::string Bytes(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv) {
  const OrtivexBench::TBenchFolder folder(argc, argv);
  const std::string ours = folder.File("ours.bin");
  const std::string peer = folder.File("peer.bin");
  const std::vector<char> piece = RandomPiece();
  OursWrite(ours, piece);
  PeerWrite(peer, piece);
  // Compared before the timing; both files are held in memory whole, 256 MiB at once.
  if (Bytes(ours) != Bytes(peer)) {
    std::fprintf(stderr, "the files differ\n");
    return 1;
  }
  OrtivexBench::Compare("128 MiB in 4 KiB writes", kRepetitions, [&] { OursWrite(ours, piece); },
                        [&] { PeerWrite(peer, piece); });
  return 0;
}
