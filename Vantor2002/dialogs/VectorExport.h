// What the project window's vector export hands the exporter besides the vectors: the format and
// version codes of the file type chosen in the export dialog, and the size of one image pixel in
// points of 1/72 inch (world coordinates taken as millimetres), which scales the exported texts. And
// what it tells the user of the vectors the file could not take.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QPointer>

#include "Win32/Win32File.h"
#include "dialogs/TProgressWaitDialog.h"

namespace Pixora {
class IImgIOExpert;
}
namespace VantorLib {
class IVantorCmpImage;
class IVantorLayers;
struct VantorLeftOutVector;
} // namespace VantorLib

namespace Vantor {

class IClock;

// The export dialog's file types, fixed (not translated); their positions select the codes.
inline constexpr char kVectExportFilter[] =
    "Arc+ (*.dmp)|*.dmp|DXF v14 (*.dxf)|*.dxf|DXF v2000 (*.dxf)|*.dxf|DWG v14 (*.dwg)|*.dwg|DWG v2000 (*.dwg)|*.dwg";
// Positions of kVectExportFilter that a choice is remembered by.
inline constexpr int kVectExportDxf14 = 2;
inline constexpr int kVectExportDxf2000 = 3;
inline constexpr int kVectExportDwg14 = 4;
inline constexpr int kVectExportDwg2000 = 5;

// The export's file types chosen in this run, never written to the settings file: the last one
// written (what the export dialog starts on) and the last DXF and DWG versions. The run starts on the
// newest DXF: the type most drawing programs read.
struct TVectExportChoices {
  int lastType = kVectExportDxf2000;
  int lastDxf = kVectExportDxf2000;
  int lastDwg = kVectExportDwg2000;
};
extern TVectExportChoices VectExportChoices;

// What the export writes for a name typed under the file type at `filterIndex`.
struct TVectExportTarget {
  std::string fileName;
  int filterIndex = 0;
  bool operator==(const TVectExportTarget&) const = default;
};

// The file's name says its type: a name whose extension (in any case) is another type's of the list
// takes that type, ".dxf" in the DXF version last chosen and ".dwg" in the DWG one; a name without an
// extension gets the chosen type's appended. A name with any other extension is kept as typed, in
// the chosen type (the dialog confirmed replacing a file under that very name).
TVectExportTarget VectExportTargetOf(const std::string& fileName, int filterIndex, const TVectExportChoices& choices);

// Whether the export may write `target` where the file dialog answered `typed`, the dialog titled
// `title`: the dialog asked before replacing the file it answered, so only a name the type's rule
// changed ("plan." written as "plan.dxf") is asked about here, when such a file exists, in the
// dialog's words and box (Yes replaces, No is the default).
bool MayWriteVectExport(const std::string& typed, const std::string& target, const std::string& title);

// Remembers `filterIndex` as the type last written and, for a DXF or DWG type, as that format's version.
void NoteVectExportChoice(int filterIndex, TVectExportChoices& choices);

struct TVectExportCodes {
  uint32_t format = 0;
  uint32_t version = 0;
  bool operator==(const TVectExportCodes&) const = default;
};

// The codes of the file type at `filterIndex` (from 1) of kVectExportFilter; both 0, which the
// export refuses, for any other position.
TVectExportCodes VectExportCodesOf(int filterIndex);

struct TExportPixelSize {
  double x = 1.0;
  double y = 1.0;
};

// 72 / W x |dx| / 25.4 and 72 / H x |dy| / 25.4, where W x H is the size the image I/O expert reads
// from the computed image's file and (dx, dy) the extent of the corners (0, 0) and (W, H) mapped
// through the image's roto-translation. 1.0 each unless `image` is a rectified image whose file
// gives a size of at least one pixel and whose roto-translation has been computed.
TExportPixelSize ExportPixelSizeOf(VantorLib::IVantorCmpImage& image, Pixora::IImgIOExpert* expert);

// The progress window of a vector export; its texts are set when it is made. Like the print's, it
// blocks every other window while it is up: nothing may change the vectors being written.
class TVectExportWaitDialog : public TProgressWaitDialog {
  Q_OBJECT
public:
  explicit TVectExportWaitDialog(QWidget* owner);
};

// The open window, for the tests; null while none is open.
extern QPointer<TVectExportWaitDialog> VectExportWaitDialog;

// The report of one export to `fileName` (VantorVectorsExportParms::progress, with the object as its
// user value). For the first second nothing is shown; from then on the progress window over
// `mainWindow` shows the share of the figures taken in and, once all are, that the file is being
// written, of which the writer tells no share (the bar then shows no share either). A writing that
// begins after half a second shows the window at once: a drawing that long to take in is long to
// write too. Its cancel stops the export while it takes the figures in, which then writes nothing.
// While it lives, the writes of this thread (the file's bytes and its flush to the disk, seconds on a
// slow disk) report to it too: the window shows once the writing has gone on for half a second, without
// a cancel (a write cannot stop), and repaints as it goes. The window goes with the object.
class TVectExportProgress {
public:
  TVectExportProgress(QWidget* mainWindow, const std::string& fileName);
  TVectExportProgress(const TVectExportProgress&) = delete;
  TVectExportProgress& operator=(const TVectExportProgress&) = delete;

  static int32_t Report(uint32_t done, uint32_t total, void* user);

  // How long an export goes on before its window shows.
  static constexpr uint32_t kQuietMs = 1000;

private:
  bool GoOn(uint32_t done, uint32_t total);
  void Wrote();
  QString Phase(bool writing) const;

  std::string fileName_;
  IClock& clock_;
  TQuietProgressWindow<TVectExportWaitDialog> window_;
  uint32_t lastLookMs_ = 0;
  Win32::TWriteProgress writes_; // last: reports only reach a whole object
};

// The clock an export's second is measured by: tests give their own; null gives the steady clock back.
void SetVectExportClock(IClock* clock);

// The name of layer `index` of `layers`; "?" without one.
std::string LayerNameOf(VantorLib::IVantorLayers* layers, uint32_t index);

// A box names at most this many left-out vectors one by one.
inline constexpr std::size_t kLeftOutListed = 10;

// The text that tells which vectors an export left out and why: the count, then a line for each of
// the first kLeftOutListed (its kind, the name of its layer in `layers` or "?" without one, its first
// point, the reason), then how many more there are. Empty for an empty list.
std::string LeftOutText(const std::vector<VantorLib::VantorLeftOutVector>& leftOut,
                        VantorLib::IVantorLayers* layers);

} // namespace Vantor
