// The device one print is painted on. A printer set to print to a file gets a PDF writer of its own
// for each print, which writes through the safe replacement of the file: the file takes its name only
// once it is whole, so a print that fails or is stopped leaves whatever was there before, and Win32's
// last error names why a write failed. The program's printer object itself never writes the file: its
// PDF engine, once a write had failed, wrote nothing more for the rest of the run and said nothing.
// A printer that prints on paper is painted on directly.
#pragma once

#include <memory>

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;
class QString;

namespace Vantor {

class TReplacingDevice;

class TPrintOutput {
 public:
  explicit TPrintOutput(QPrinter& printer);
  // Abandons the print unless it was committed.
  ~TPrintOutput();
  TPrintOutput(const TPrintOutput&) = delete;
  TPrintOutput& operator=(const TPrintOutput&) = delete;

  // Makes the device, with the printer's page layout and resolution, for a document named `title`.
  // False when the file cannot be made (Win32's last error names why); the device is then unusable.
  bool Open(const QString& title);
  // The device to paint on; valid after Open succeeded.
  QPagedPaintDevice& Device();
  // Whether the print is to be drawn in grey: the printer is set so. A printer on paper greys what it
  // is given itself; the PDF writer cannot, so the drawing must be grey already.
  bool Grey() const;
  // Whether a write of the file has failed: the print can no longer be whole (the last error names
  // why). Always false on paper.
  bool WriteFailed() const;
  // After the painter has ended the document: puts the file under its name. False when it could not be
  // written whole (the last error names why); the name then keeps what it held.
  bool Commit();
  // Drops the document: on paper the printer is asked to cancel it (Qt's engines cannot, and then
  // finish it); a file's bytes are discarded, before or after the painter ends.
  void Abandon();

 private:
  QPrinter& printer_;
  std::unique_ptr<TReplacingDevice> file_;  // null on paper
  std::unique_ptr<QPdfWriter> writer_;
};

}  // namespace Vantor
