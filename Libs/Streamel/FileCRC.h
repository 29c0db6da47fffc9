// The file checksum trailer: the CRC-32 (ISO-HDLC, see CRC32.h) of all bytes of a file before its last
// four, stored there least significant byte first. Files are read in blocks of kCRCBlockSize bytes.
#pragma once

#include <cstdint>
#include <functional>

namespace Streamel {

class IFIOIStream;

// Hears of a long read as it goes: `done` of `total` bytes read (a slow disk takes seconds over a
// large file, which a caller may want to show).
using TReadObserver = std::function<void(uint64_t done, uint64_t total)>;

inline constexpr uint32_t kCRCBlockSize = 32000;

// Continues the CRC-32 value in *crc over `count` bytes of an open stream from offset ofs. kInvalidArg
// for a null argument; kOutOfMemory when the read buffer cannot be had; the code of a failing seek or
// read (a file shorter than ofs + count fails); else kOk. *crc is updated block by block, and `read`,
// when given, hears of each block with the bytes done of `count`.
int32_t InternalCalcFileCRC(IFIOIStream* stream, uint32_t ofs, uint32_t count, uint32_t* crc,
                            const TReadObserver& read = {});

// *crc becomes the CRC-32 of the whole file (0 for an empty one). kInvalidArg for a null argument;
// kOutOfMemory when a stream cannot be made; the failing step's code (kFailed for a file that cannot
// be opened or read); else kOk.
int32_t CalcFileCRC(const char* path, uint32_t* crc);
// CalcFileCRC, `read` hearing of each block read.
int32_t CalcFileCRCWithProgress(const char* path, uint32_t* crc, const TReadObserver& read);

// Appends the trailer to an existing file and gives the CRC-32 in *crc. Codes as CalcFileCRC; a missing
// file answers kFailed and nothing is created.
int32_t WriteFileCRC(const char* path, uint32_t* crc);

// kOk when the file's trailer equals the CRC-32 of the bytes before it; kNo when it differs or the file
// is shorter than four bytes; else the failing step's code as CalcFileCRC. *crc gets the computed value
// (0 when none was computed).
int32_t CheckFileCRC(const char* path, uint32_t* crc);

} // namespace Streamel
