#include "Toolra/DXFWriter.h"

#include "Toolra/TMakeAllocSafe.h"
#include "Vcl/FileIO.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <string>
#include <string_view>

namespace Toolra {

namespace {

// Records are collected in a block of about this size and written when it is full: one system write
// per entity made the writer several times slower than a buffered fprintf of the same bytes.
constexpr std::size_t kFlushBytes = std::size_t{1} << 16;

// One entity's groups, appended to the file's block. Every layer name, text and number is formatted in
// full, so no record can overflow a fixed buffer.
class TDXFRecord {
public:
  explicit TDXFRecord(std::string& text) : text_(text) {}

  TDXFRecord& Text(int code, std::string_view value) {
    // The code goes behind three spare places and is padded from the left to a width of three.
    char field[16];
    char* const digits = field + 3;
    const auto [end, ec] = std::to_chars(digits, field + sizeof field, code);
    char* const begin = end - digits < 3 ? end - 3 : digits;
    std::fill(begin, digits, ' ');
    text_.append(begin, end).append("\r\n").append(value).append("\r\n");
    return *this;
  }
  TDXFRecord& Text(int code, const char* value) { return Text(code, std::string_view(value ? value : "")); }
  // "%.3f" in the C locale: fixed notation, three decimals, no exponent.
  TDXFRecord& Real(int code, double value) {
    char digits[400]; // the longest double in fixed notation has 309 integer digits
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 3);
    return Text(code, std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  TDXFRecord& Integer(int code, int64_t value) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    return Text(code, std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  // AutoCAD colour indices are stored unsigned but written as the signed 32-bit value.
  TDXFRecord& Color(uint32_t color) { return Integer(62, static_cast<int32_t>(color)); }
  TDXFRecord& Point(int code, double x, double y, double z) {
    return Real(code, x).Real(code + 10, y).Real(code + 20, z);
  }

private:
  std::string& text_;
};

// The export goes to a temporary file that replaces the named one only when DXFClose finds every
// record written: a failed export never destroys an earlier file of that name.
class TDXFFile {
public:
  bool Open(const char* fileName) {
    try {
      block_.reserve(kFlushBytes + 1024);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return file_.Open(fileName);
  }

  // Appends one record; 1 when it is in the block and every write so far succeeded. A record that
  // cannot be built for lack of memory is left out and answers 0; the file goes on.
  template <class Build>
  int32_t Append(Build build) {
    if (failed_) return 0;
    const std::size_t start = block_.size();
    try {
      TDXFRecord record(block_);
      build(record);
    } catch (const std::bad_alloc&) {
      block_.resize(start); // shrinking never allocates
      return 0;
    }
    return block_.size() < kFlushBytes || Flush() ? 1 : 0;
  }

  // Writes what the block holds and gives the file its name; false when any write failed.
  bool Commit() { return Flush() && file_.Commit(); }

private:
  bool Flush() {
    failed_ = failed_ || !file_.Write(block_);
    block_.clear();
    return !failed_;
  }

  Vcl::TReplacingFile file_;
  std::string block_;
  bool failed_ = false;
};

template <class Build>
int32_t WriteRecord(void* handle, Build build) {
  return handle != nullptr ? static_cast<TDXFFile*>(handle)->Append(build) : 0;
}

int32_t BeginPolyline(void* handle, const char* layer, int32_t flags, uint32_t color) {
  return WriteRecord(handle, [&](TDXFRecord& r) {
    r.Text(0, "POLYLINE").Text(8, layer).Text(66, "1").Text(10, "0").Text(20, "0").Text(30, "0");
    r.Integer(70, flags).Color(color);
  });
}

int32_t EndPolyline(void* handle, const char* layer) {
  return WriteRecord(handle, [&](TDXFRecord& r) { r.Text(0, "SEQEND").Text(8, layer); });
}

} // namespace

int32_t DXFCreate(const char* fileName, void** handle) {
  if (handle == nullptr) return 0;
  *handle = nullptr;
  if (fileName == nullptr) return 0;
  TMakeAllocSafe guard;
  auto* file = NewNoThrow<TDXFFile>();
  if (file == nullptr) return 0;
  if (!file->Open(fileName)) {
    delete file;
    return 0;
  }
  // A failed header write shows at DXFClose, which then keeps the earlier file.
  const bool header = file->Append([](TDXFRecord& r) {
    r.Text(0, "SECTION").Text(2, "HEADER").Text(9, "$ACADVER").Text(1, "AC1009");
    r.Text(9, "$INSBASE").Text(10, "0.0").Text(20, "0.0").Text(30, "0.0").Text(0, "ENDSEC");
    r.Text(0, "SECTION").Text(2, "ENTITIES");
  });
  if (!header) {
    delete file;
    return 0;
  }
  *handle = file;
  return 1;
}

int32_t DXFClose(void* handle) {
  if (handle == nullptr) return 0;
  const int32_t written = WriteRecord(handle, [](TDXFRecord& r) { r.Text(0, "ENDSEC").Text(0, "EOF"); });
  auto* file = static_cast<TDXFFile*>(handle);
  const bool committed = written != 0 && file->Commit();
  delete file;
  return committed ? 1 : 0;
}

int32_t DXFLine(void* handle, double x1, double y1, double z1, double x2, double y2, double z2,
                const char* layer) {
  return WriteRecord(handle, [&](TDXFRecord& r) {
    r.Text(0, "LINE").Text(8, layer).Point(10, x1, y1, z1).Point(11, x2, y2, z2);
  });
}

int32_t DXFLineC(void* handle, double x1, double y1, double z1, double x2, double y2, double z2,
                 const char* layer, uint32_t color) {
  return WriteRecord(handle, [&](TDXFRecord& r) {
    r.Text(0, "LINE").Text(8, layer).Color(color).Point(10, x1, y1, z1).Point(11, x2, y2, z2);
  });
}

int32_t DXF3DFace(void* handle, double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                  double y3, double z3, const char* layer, uint32_t color) {
  return WriteRecord(handle, [&](TDXFRecord& r) {
    r.Text(0, "3DFACE").Text(8, layer).Color(color).Point(10, x1, y1, z1).Point(11, x2, y2, z2);
    r.Point(12, x3, y3, z3).Point(13, x3, y3, z3);
  });
}

int32_t DXFPoint(void* handle, double x, double y, double z, const char* layer) {
  return WriteRecord(handle, [&](TDXFRecord& r) { r.Text(0, "POINT").Text(8, layer).Point(10, x, y, z); });
}

int32_t DXFText(void* handle, double x, double y, double z, const char* layer, const char* text) {
  const std::string_view value(text != nullptr ? text : "");
  return WriteRecord(handle, [&](TDXFRecord& r) {
    r.Text(0, "TEXT").Text(8, layer).Point(10, x, y, z);
    r.Integer(40, static_cast<int64_t>(value.size())).Text(1, value);
  });
}

int32_t DXFCircleCR(void* handle, double x, double y, double z, double radius, const char* layer) {
  return WriteRecord(handle, [&](TDXFRecord& r) {
    r.Text(0, "CIRCLE").Text(8, layer).Point(10, x, y, z).Real(40, radius);
  });
}

int32_t DXFBeginPoly(void* handle, const char* layer, double /*unused*/, int32_t closed, uint32_t color) {
  return BeginPolyline(handle, layer, closed != 0 ? 1 : 0, color);
}

int32_t DXFPolyVertex(void* handle, double x, double y, const char* layer, uint32_t color) {
  return WriteRecord(handle, [&](TDXFRecord& r) {
    r.Text(0, "VERTEX").Text(8, layer).Real(10, x).Real(20, y).Color(color);
  });
}

int32_t DXFEndPoly(void* handle, const char* layer) { return EndPolyline(handle, layer); }

int32_t DXFBeginPoly3D(void* handle, const char* layer, int32_t closed, uint32_t color) {
  return BeginPolyline(handle, layer, closed != 0 ? 9 : 8, color);
}

int32_t DXFPolyVertex3D(void* handle, double x, double y, double z, const char* layer, uint32_t color) {
  return WriteRecord(handle, [&](TDXFRecord& r) {
    r.Text(0, "VERTEX").Text(8, layer).Point(10, x, y, z).Color(color).Text(70, "32");
  });
}

int32_t DXFEndPoly3D(void* handle, const char* layer) { return EndPolyline(handle, layer); }

} // namespace Toolra
