// The stored form of a tagged value set, read and written at a stream's current position.
//
// All integers are unsigned 32-bit and doubles IEEE 754 binary64, both least significant byte first.
// A set record is a set header, its value records in order, then its sub-set records in order, each a
// complete set record:
//
//   set header (152 bytes)               value record (20 bytes + data)
//     0  size           152                0  size    20 + data bytes
//     4  magic          0x774A6655         4  magic   0x663A5544
//     8  version        0x100              8  tag
//    12  set identifier                   12  type    0 sint32, 1 uint32, 2 double, 3 text, 4 bytes
//    16  name           128 bytes: up to  16  count   elements; for text its length without the
//                       127 characters,                terminator, which is not stored
//                       zero-filled       20  data    count elements (text: count bytes)
//   144  value count
//   148  sub-set count
//
// Interface values are not stored and not counted. Every count read is outside input: a value's data
// must fit in what the stream still holds before anything is allocated for it, and sub-sets may not
// nest deeper than kTaggedValSetMaxLoadDepth, so a crafted stream can neither exhaust memory nor the
// stack.
#include "Contara/ITaggedValSetImp.h"

#include "Contara/ITaggedValSetValues.h"
#include "Fundal/LittleEndian.h"
#include "Fundal/ResultCodes.h"
#include "Streamel/IFIOIStream.h"
#include "Streamel/IFIOOStream.h"
#include "Toolra/TMakeAllocSafe.h"

#include <cstring>
#include <memory>

namespace Contara {

using Fundal::BadData;
using Fundal::GetLE;
using Fundal::kInvalidArg;
using Fundal::kNo;
using Fundal::kOk;
using Fundal::kOutOfMemory;
using Fundal::PutLE;

namespace {

constexpr uint32_t kSetHeaderSize = 152;
constexpr uint32_t kSetMagic = 0x774A6655u;
constexpr uint32_t kSetVersion = 0x100u;
constexpr uint32_t kNameFieldSize = 128;
constexpr uint32_t kValueHeaderSize = 20;
constexpr uint32_t kValueMagic = 0x663A5544u;
static_assert(kTaggedValMaxDataBytes + kValueHeaderSize == 0xFFFFFFFFu,
              "every value's record size fits its 32-bit size word");

struct TaggedValSetStreamHdr {
  uint32_t size = kSetHeaderSize;
  uint32_t magic = kSetMagic;
  uint32_t version = kSetVersion;
  uint32_t setId = 0;
  char name[kNameFieldSize] = {};
  uint32_t valueCount = 0;
  uint32_t subSetCount = 0;

  void Encode(unsigned char (&bytes)[kSetHeaderSize]) const {
    PutLE(bytes + 0, size);
    PutLE(bytes + 4, magic);
    PutLE(bytes + 8, version);
    PutLE(bytes + 12, setId);
    std::memcpy(bytes + 16, name, kNameFieldSize);
    PutLE(bytes + 144, valueCount);
    PutLE(bytes + 148, subSetCount);
  }
  void Decode(const unsigned char (&bytes)[kSetHeaderSize]) {
    size = GetLE<uint32_t>(bytes + 0);
    magic = GetLE<uint32_t>(bytes + 4);
    version = GetLE<uint32_t>(bytes + 8);
    setId = GetLE<uint32_t>(bytes + 12);
    std::memcpy(name, bytes + 16, kNameFieldSize);
    name[kNameFieldSize - 1] = '\0';
    valueCount = GetLE<uint32_t>(bytes + 144);
    subSetCount = GetLE<uint32_t>(bytes + 148);
  }
};

struct TaggedValSetValueStreamHdr {
  uint32_t size = kValueHeaderSize;
  uint32_t magic = kValueMagic;
  uint32_t tag = 0;
  uint32_t type = 0;
  uint32_t count = 0;

  void Encode(unsigned char (&bytes)[kValueHeaderSize]) const {
    PutLE(bytes + 0, size);
    PutLE(bytes + 4, magic);
    PutLE(bytes + 8, tag);
    PutLE(bytes + 12, type);
    PutLE(bytes + 16, count);
  }
  void Decode(const unsigned char (&bytes)[kValueHeaderSize]) {
    size = GetLE<uint32_t>(bytes + 0);
    magic = GetLE<uint32_t>(bytes + 4);
    tag = GetLE<uint32_t>(bytes + 8);
    type = GetLE<uint32_t>(bytes + 12);
    count = GetLE<uint32_t>(bytes + 16);
  }
};

// Exactly n bytes or bad data. The read asks for the count it got, because an output stream read
// through this interface answers success after a short read.
int32_t ReadExact(Streamel::IFIOIStream* stream, void* buf, uint32_t n) {
  uint32_t got = 0;
  const int32_t code = stream->Read(buf, n, &got);
  if (code != kOk) return code;
  return got == n ? kOk : BadData();
}

// Bad data when the stream holds fewer than `bytes` more bytes.
int32_t CheckRemaining(Streamel::IFIOIStream* stream, uint64_t bytes) {
  if (bytes == 0) return kOk;
  if (bytes > 0xFFFFFFFFu) return BadData();
  const int32_t code = stream->CanRead(static_cast<uint32_t>(bytes));
  return code == kNo ? BadData() : code;
}

// Bytes of a stored value's data in the stream.
uint64_t StoredDataBytes(const TaggedValSetValue& v) {
  const uint64_t elements = v.type == kTaggedValString ? v.count - 1u : v.count;
  return elements * TaggedValElementSize(v.type);
}

struct TFreeValue {
  void operator()(TaggedValSetValue* v) const { FreeTaggedValue(v); }
};

} // namespace

int32_t ITaggedValSetImp::SaveToStream(Streamel::IFIOOStream* stream) {
  if (stream == nullptr) return kInvalidArg;
  TaggedValSetStreamHdr header;
  header.setId = setId_;
  if (name_ != nullptr) std::strncpy(header.name, name_, kNameFieldSize - 1);
  const uint32_t valueCount = ValueCount();
  for (uint32_t i = 0; i < valueCount; ++i) {
    if (StoredValue(i)->type != kTaggedValInterface) ++header.valueCount;
  }
  header.subSetCount = SubSetCount();
  unsigned char bytes[kSetHeaderSize];
  header.Encode(bytes);
  int32_t code = stream->Write(bytes, kSetHeaderSize);
  for (uint32_t i = 0; code == kOk && i < valueCount; ++i) {
    const TaggedValSetValue& v = *StoredValue(i);
    if (v.type != kTaggedValInterface) code = SaveValue(stream, v);
  }
  for (uint32_t i = 0, n = SubSetCount(); code == kOk && i < n; ++i) {
    code = StoredSubSet(i)->SaveToStream(stream);
  }
  return code;
}

int32_t ITaggedValSetImp::SaveValue(Streamel::IFIOOStream* stream, const TaggedValSetValue& v) {
  // A stored text always holds at least its terminator.
  ORTIVEX_ASSERT(v.type != kTaggedValString || v.count > 0);
  const uint64_t dataBytes = StoredDataBytes(v);
  ORTIVEX_ASSERT(dataBytes <= kTaggedValMaxDataBytes);
  TaggedValSetValueStreamHdr header;
  header.size = kValueHeaderSize + static_cast<uint32_t>(dataBytes);
  header.tag = v.tag;
  header.type = v.type;
  header.count = v.type == kTaggedValString ? v.count - 1u : v.count;
  unsigned char bytes[kValueHeaderSize];
  header.Encode(bytes);
  int32_t code = stream->Write(bytes, kValueHeaderSize);
  if (code != kOk || dataBytes == 0) return code;
  if (IsInlineValue(v)) {
    unsigned char element[8];
    if (v.type == kTaggedValFloat) {
      PutLE(element, v.data.asFloat);
    } else {
      PutLE(element, v.data.asUInt);
    }
    return stream->Write(element, static_cast<uint32_t>(dataBytes));
  }
  // Element arrays are in the host's order, which LittleEndian.h pins to the stored order: one
  // write moves the whole array.
  return stream->Write(v.data.bytes, static_cast<uint32_t>(dataBytes));
}

int32_t ITaggedValSetImp::LoadFromStream(Streamel::IFIOIStream* stream) {
  if (stream == nullptr) return kInvalidArg;
  return LoadAtDepth(stream, 0);
}

int32_t ITaggedValSetImp::LoadAtDepth(Streamel::IFIOIStream* stream, uint32_t depth) {
  unsigned char bytes[kSetHeaderSize];
  int32_t code = ReadExact(stream, bytes, kSetHeaderSize);
  if (code != kOk) return code;
  TaggedValSetStreamHdr header;
  header.Decode(bytes);
  if (header.size != kSetHeaderSize || header.magic != kSetMagic || header.version != kSetVersion) {
    return BadData();
  }
  code = Clear();
  if (code == kOk) code = SetSetID(header.setId);
  if (code == kOk) code = SetSetName(header.name[0] != '\0' ? header.name : nullptr);
  for (uint32_t i = 0; code == kOk && i < header.valueCount; ++i) code = LoadValue(stream);
  if (code == kOk && header.subSetCount > 0 && depth >= kTaggedValSetMaxLoadDepth) return BadData();
  Toolra::TMakeAllocSafe guard;
  for (uint32_t i = 0; code == kOk && i < header.subSetCount; ++i) {
    auto* sub = Toolra::NewNoThrow<ITaggedValSetImp>();
    if (sub == nullptr) return kOutOfMemory;
    code = sub->LoadAtDepth(stream, depth + 1);
    if (code != kOk) {
      Fundal::StdClassFree(sub);
    } else {
      code = AdoptNewSubSet(sub);
    }
  }
  return code;
}

int32_t ITaggedValSetImp::LoadValue(Streamel::IFIOIStream* stream) {
  unsigned char bytes[kValueHeaderSize];
  int32_t code = ReadExact(stream, bytes, kValueHeaderSize);
  if (code != kOk) return code;
  TaggedValSetValueStreamHdr header;
  header.Decode(bytes);
  if (header.size < kValueHeaderSize || header.magic != kValueMagic || header.type > kTaggedValBinary) {
    return BadData();
  }
  // A text gets one more element for its terminator, which the zeroed allocation provides.
  const bool isText = header.type == kTaggedValString;
  if (isText && header.count == 0xFFFFFFFFu) return BadData();
  const uint64_t dataBytes = uint64_t{header.count} * TaggedValElementSize(header.type);
  code = CheckRemaining(stream, dataBytes);
  if (code != kOk) return code;

  TaggedValSetValue* made = nullptr;
  code = NewTaggedValue(header.type, isText ? header.count + 1 : header.count, &made);
  if (code != kOk) return code;
  std::unique_ptr<TaggedValSetValue, TFreeValue> value(made);
  value->tag = header.tag;
  if (IsInlineValue(*value)) {
    unsigned char element[8];
    code = ReadExact(stream, element, static_cast<uint32_t>(dataBytes));
    if (code != kOk) return code;
    if (header.type == kTaggedValFloat) {
      value->data.asFloat = GetLE<double>(element);
    } else {
      value->data.asUInt = GetLE<uint32_t>(element);
    }
  } else if (dataBytes > 0) {
    code = ReadExact(stream, value->data.bytes, static_cast<uint32_t>(dataBytes));
    if (code != kOk) return code;
  }
  // The record read is stored as it is; a copy would only move large arrays twice.
  return StoreValue(value.release(), nullptr);
}

} // namespace Contara
