#include "dialogs/TPrintOutput.h"

#include "Win32/TReplacingFile.h"

#include <QIODevice>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <string>
#include <string_view>

namespace Vantor {

// The PDF writer's many small writes gathered into large writes of the replacement. Its buffer is
// made once, when it opens, so no write allocates inside Qt's painting.
class TReplacingDevice final : public QIODevice {
 public:
  bool Open(const std::string& target) {
    if (!file_.Open(target)) return false;
    buffer_.reserve(kBufferBytes);
    return open(QIODevice::WriteOnly);
  }
  bool Failed() const { return failed_; }
  bool Commit() {
    Flush();
    close();
    return !failed_ && file_.Commit();
  }
  // Every later write is refused at once; the replacement's temporary file goes with the device.
  void Discard() {
    failed_ = true;
    buffer_.clear();
  }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (failed_ || size < 0) return -1;
    const auto bytes = static_cast<std::size_t>(size);
    if (buffer_.size() + bytes > kBufferBytes) Flush();
    if (bytes >= kBufferBytes)
      failed_ = failed_ || !file_.Write(std::string_view(data, bytes));
    else
      buffer_.append(data, bytes);
    return failed_ ? -1 : size;
  }

 private:
  static constexpr std::size_t kBufferBytes = 256 * 1024;

  void Flush() {
    if (!failed_ && !buffer_.empty()) failed_ = !file_.Write(buffer_);
    buffer_.clear();
  }

  Win32::TReplacingFile file_;
  std::string buffer_;
  bool failed_ = false;
};

TPrintOutput::TPrintOutput(QPrinter& printer) : printer_(printer) {}

TPrintOutput::~TPrintOutput() = default;

bool TPrintOutput::Open(const QString& title) {
  if (printer_.outputFileName().isEmpty()) {
    printer_.setDocName(title);
    return true;
  }
  auto file = std::make_unique<TReplacingDevice>();
  if (!file->Open(printer_.outputFileName().toStdString())) return false;
  writer_ = std::make_unique<QPdfWriter>(file.get());
  file_ = std::move(file);
  writer_->setPdfVersion(printer_.pdfVersion());
  writer_->setResolution(printer_.resolution());
  writer_->setPageLayout(printer_.pageLayout());
  writer_->setTitle(title);
  writer_->setCreator(printer_.creator());
  return true;
}

QPagedPaintDevice& TPrintOutput::Device() {
  if (writer_) return *writer_;
  return printer_;
}

bool TPrintOutput::Grey() const { return printer_.colorMode() == QPrinter::GrayScale; }

bool TPrintOutput::WriteFailed() const { return file_ && file_->Failed(); }

bool TPrintOutput::Commit() {
  if (!file_) return true;
  const bool committed = file_->Commit();
  writer_.reset();
  file_.reset();
  return committed;
}

void TPrintOutput::Abandon() {
  if (file_)
    file_->Discard();
  else
    printer_.abort();
}

}  // namespace Vantor
