// Printing an image of the project: the print dialog, then the print job over the image's raster and
// the drawing of its window, under its progress window. A sheet plan of more pages than a person can
// lay out is asked about first: a scale typed a thousand times too small runs to millions of pages.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pixora/IRasterImage.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/ProjectPaths.h"
#include "dialogs/TProgressWaitDialog.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TVantorImagePrintExpert.h"
#include "dialogs/TVantorPrintDialog.h"
#include "dialogs/WriteFailure.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/TSourceImageForm.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/PrinterSetup.h"
#include "shell/TMainForm.h"

#include <QLabel>
#include <QPrinter>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace Vantor {

using namespace ProjectFormText;

namespace {

// The four lines of the box refusing a print at a scale of an image without georeference.
constexpr uint32_t kMsgNoGeoreference[] = {10150, 10151, 10152, 10153};

// A print of more pages is asked about first.
constexpr int32_t kPagesWithoutAsking = 100;
constexpr uint32_t kMsgManyPages = 7600, kMsgCheckScale = 7601, kMsgPrintThemAll = 7602;
// The phase of the progress window: a page, the end of the document.
constexpr uint32_t kMsgPrintingPage = 7605, kMsgEndingDocument = 7606;
// The box of a print that could not be written: what happened, the remedies, the outcome.
constexpr uint32_t kMsgNotWritten = 7607, kMsgNothingWritten = 7611;
constexpr TWriteRemedies kPrintRemedies{7608, 7609, 7610};

// The box refusing a scale: the scale; what it gives on paper (smaller than a dot, or too many
// pages); the scales that print the image, or that none does.
constexpr uint32_t kMsgScaleRefused = 7612, kMsgSmallerThanADot = 7613, kMsgTooManyPages = 7614,
                   kMsgScalesThatPrint = 7615, kMsgNoScalePrints = 7616;

// A scale's denominator in its shortest form, written out (0.0000421, 20300) unless that takes more
// than about 15 digits (1e-320, 1e+308).
std::string ScaleText(double scale) {
  char text[32];
  const bool writtenOut = scale >= 1e-6 && scale < 1e15;
  const auto end = writtenOut ? std::to_chars(text, text + sizeof text, scale, std::chars_format::fixed).ptr
                              : std::to_chars(text, text + sizeof text, scale).ptr;
  return std::string(text, end);
}

// A size or a count for the box: three significant digits, whole numbers under 10^15 in full, the
// very large and very small (what 1:1e-320 and 1:1e308 give) with an exponent.
std::string FiguresText(long double value) {
  char text[64];
  if (value >= 1e15L || (value != 0 && value < 1e-4L))
    std::snprintf(text, sizeof text, "%.3Lg", value);
  else if (value == std::trunc(value) || value >= 100)
    std::snprintf(text, sizeof text, "%.0Lf", value);
  else
    std::snprintf(text, sizeof text, "%.*Lf", 2 - static_cast<int>(std::floor(std::log10(value))), value);
  std::string shown = text;
  // Fixed decimals carry zeros that add nothing: 0.50 is 0.5.
  if (shown.find('.') != std::string::npos && shown.find('e') == std::string::npos) {
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.') shown.pop_back();
  }
  return shown;
}

// `value` to `digits` significant digits rounded up (`up`) or down, as a double: the decimal is formed
// exactly, and the conversion of a decimal on one side of a double never lands on the other side.
double RoundedTo(double value, int digits, bool up) {
  char text[64];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1).ptr;
  char* const e = std::find(text, end, 'e');
  std::string mantissa(text, e);
  mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
  // The exponent is read within what to_chars wrote: the buffer holds no terminator after it, and
  // from_chars takes no '+'.
  const char* const power = e + 1 < end && e[1] == '+' ? e + 2 : e + 1;
  int scientific = 0;
  std::from_chars(power, end, scientific);
  const int exponent = scientific - (digits - 1);
  const auto decimal = [&](long long m) {
    const std::string written = std::to_string(m) + "e" + std::to_string(exponent);
    double parsed = 0;
    std::from_chars(written.data(), written.data() + written.size(), parsed);
    return parsed;
  };
  const long long m = std::stoll(mantissa);
  const double nearest = decimal(m);
  if (up ? nearest >= value : nearest <= value) return nearest;
  return decimal(up ? m + 1 : m - 1);
}

// The scales that print, as a person reads them: the least rounded up and the greatest rounded down
// to as few significant digits as keep them in order.
std::pair<double, double> ReadableScales(double least, double greatest) {
  for (int digits = 3; digits < 17; ++digits) {
    const double from = RoundedTo(least, digits, /*up=*/true), to = RoundedTo(greatest, digits, /*up=*/false);
    if (std::isfinite(from) && std::isfinite(to) && from <= to) return {from, to};
  }
  return {least, greatest};
}

// The box refusing a print at `scale` for what `outcome` says it gives.
void ShowScaleRefusal(const TScaleOutcome& outcome, double scale) {
  std::string text = ProjectFormText::Msg(kMsgScaleRefused, {ScaleText(scale)}) + "\n";
  const std::string width = FiguresText(outcome.widthMm), height = FiguresText(outcome.heightMm);
  if (outcome.dotMm > 0)
    text += ProjectFormText::Msg(kMsgSmallerThanADot, {width, height, FiguresText(outcome.dotMm)});
  else
    text += ProjectFormText::Msg(kMsgTooManyPages, {width, height, FiguresText(outcome.across * outcome.down),
                                                    FiguresText(outcome.across), FiguresText(outcome.down)});
  text += "\n";
  if (outcome.greatestScale > 0) {
    const auto [from, to] = ReadableScales(outcome.leastScale, outcome.greatestScale);
    text += ProjectFormText::Msg(kMsgScalesThatPrint, {ScaleText(from), ScaleText(to)});
  } else {
    text += ProjectFormText::Msg(kMsgNoScalePrints);
  }
  Box(text, Win32::MB_OK | Win32::MB_ICONERROR);
}

// Whether the user wants all of a print's pages.
bool MayPrintPages(const TPageGrid& grid, double scale) {
  const std::string text =
      ProjectFormText::Msg(kMsgManyPages, {grid.across * grid.down, grid.across, grid.down}) + "\n" +
      ProjectFormText::Msg(kMsgCheckScale, {ScaleText(scale)}) + "\n" +
      ProjectFormText::Msg(kMsgPrintThemAll);
  return Box(text, Win32::MB_YESNO | Win32::MB_ICONQUESTION | Win32::MB_DEFBUTTON2) == Win32::IDYES;
}

// Told after a print to `file` failed to be written, by the cause Win32's last error names.
void ShowPrintWriteFailure(const std::string& file) {
  const std::string why = WriteFailureText(LastWriteFailure(), file, kPrintRemedies);
  Box(ProjectFormText::Msg(kMsgNotWritten, {FileNameOf(file)}) + "\n\n" + why + "\n" +
          ProjectFormText::Msg(kMsgNothingWritten),
      Win32::MB_OK | Win32::MB_ICONERROR);
}

// The progress window's phase once `done` of `pages` are printed.
QString PrintPhase(int32_t done, int32_t pages) {
  return QString::fromStdString(done < pages ? ProjectFormText::Msg(kMsgPrintingPage, {done + 1, pages})
                                             : ProjectFormText::Msg(kMsgEndingDocument));
}

// Runs the print of `pages` pages under its progress window, which shows the page being printed and
// stops the print when the user cancels.
int32_t RunUnderProgressWindow(const TImagePrintJob& job, int32_t pages) {
  const TProgressWindowRun<TPrintWaitDialog> progress(PrintWaitDialog, MainForm, PrintPhase(0, pages));
  return TVantorImagePrintExpert(job).Run([&](int32_t done, int32_t total) {
    progress->SetPhase(PrintPhase(done, total));
    return progress->Step(PercentDone(done, total));
  });
}

// The drawing of the image's window, with its selection cleared so that no selection marks are
// printed; null when the window is not one that has a drawing.
Planora::ICADDrawing* PrintableDrawingOf(QWidget* window) {
  if (auto* rectified = dynamic_cast<TRectifiedImageForm*>(window)) {
    rectified->DoCmd_UnselectAll(/*reselect=*/true);
    return rectified->Drawing();
  }
  if (auto* source = dynamic_cast<TSourceImageForm*>(window)) {
    source->DoCmd_UnselectAll();
    return source->Drawing();
  }
  return nullptr;
}

// An image ready to print: held, with its transform (none unless a rectified image has one) and its
// loaded raster, and the job over them at a scale.
struct TPrintSubject {
  Fundal::TRefPtr<VantorLib::IVantorSrcImage> source;
  Fundal::TRefPtr<VantorLib::IVantorCmpImage> computed; // null: the source image is printed
  Fundal::TRefPtr<Pictal::IGfxRotoTrans> transform;
  Fundal::TOwnedPtr<Pixora::IRasterImage> raster;
  TImagePrintJob job{};
};

// The subject over the images `held` (a held image of the project window) holds.
template <class Held>
TPrintSubject SubjectOf(Held& held) {
  TPrintSubject subject;
  subject.source = std::move(held.source);
  subject.computed = std::move(held.computed);
  return subject;
}

enum class TPrintReadiness {
  kReady,
  kRefused, // the user was told why; the choices can be mended
  kNothing, // the image's file cannot be loaded: nothing is printed and nothing said
};

// Makes `subject` (its images held, from `file`) ready to print at `scale` under the print choices:
// a print at a scale without georeference, or at a scale that gives no page or too many, is refused
// with its box, and a sheet plan of many pages asked about, before the image's window is touched.
TPrintReadiness MakeReady(TProjectFormImp& form, TPrintSubject& subject, const std::string& file, double scale) {
  // A print to a file never goes over the project's own files.
  if (const QString output = CurrentPrinter().outputFileName();
      !output.isEmpty() && form.RefusedAsProjectsFile(output.toStdString()))
    return TPrintReadiness::kRefused;
  const bool computed = subject.computed.get() != nullptr;
  if (auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(
          subject.computed.get())) {
    Pictal::IGfxRotoTrans* got = nullptr;
    if (rectified->GetRotoTrans(&got) == Fundal::kOk)
      subject.transform = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(got);
  }
  if (computed && PrintChoices.FitToPage == 0 && !subject.transform) {
    std::string text;
    for (const uint32_t id : kMsgNoGeoreference) text += ProjectFormText::Msg(id);
    Box(text, Win32::MB_OK | Win32::MB_ICONERROR);
    return TPrintReadiness::kRefused;
  }
  Pixora::IRasterImage* loaded = nullptr;
  if (form.LoadImageFromFile(file, &loaded) != Fundal::kOk || loaded == nullptr) return TPrintReadiness::kNothing;
  subject.raster = Fundal::TOwnedPtr<Pixora::IRasterImage>(loaded);

  TImagePrintJob& job = subject.job;
  job.image = computed ? static_cast<VantorLib::IVantorImage*>(subject.computed.get()) : subject.source.get();
  job.raster = subject.raster.get();
  job.transform = subject.transform.get();
  job.printer = &CurrentPrinter();
  std::snprintf(job.title, sizeof job.title, "%s", AppGlobals != nullptr ? AppGlobals->AppTitle.c_str() : "");
  job.flags = !computed || PrintChoices.FitToPage != 0 ? kPrintFitToPage : 0;
  job.scale = scale;
  if (const std::optional<TScaleOutcome> outcome = TVantorImagePrintExpert(job).ScaleOutcome();
      outcome && !outcome->prints) {
    ShowScaleRefusal(*outcome, scale);
    return TPrintReadiness::kRefused;
  }
  // Answered No, the print dialog stays with the scale typed, for the user to mend it.
  const TPageGrid grid = TVantorImagePrintExpert(job).Pages();
  if (grid.across * grid.down > kPagesWithoutAsking && !MayPrintPages(grid, scale)) return TPrintReadiness::kRefused;
  return TPrintReadiness::kReady;
}

// Prints a ready `subject`, of the image `srcId` / `cmpId`: the drawing of the image's window over the
// raster unless the raster alone is chosen.
void PrintReady(TProjectFormImp& form, TPrintSubject& subject, int64_t srcId, int64_t cmpId) {
  TImagePrintJob& job = subject.job;
  const TPageGrid grid = TVantorImagePrintExpert(job).Pages();
  const int32_t pages = grid.across * grid.down;
  if (PrintChoices.RasterOnly == 0) {
    // The opening operation reports a window it cannot open; the raster is then printed alone.
    const auto source = static_cast<uint32_t>(srcId); // in range: the image is held
    QWidget* window = cmpId >= 0 ? form.OpenCmpImageForm(source, static_cast<uint32_t>(cmpId))
                                 : form.OpenSrcImageForm(source);
    job.drawing = PrintableDrawingOf(window);
  }
  if (RunUnderProgressWindow(job, pages) == Fundal::kFailed)
    ShowPrintWriteFailure(job.printer->outputFileName().toStdString());
}

}  // namespace

void TProjectFormImp::DoCmd_Print(int64_t srcId, int64_t cmpId) {
  RunGuarded(kClassName, "DoCmd_Print", [&] {
    THeldImage held;
    if (!HoldImage(srcId, cmpId, held)) return;
    const std::string file = std::move(held.file);
    held = {};  // the images are not held while the dialog is open
    int result = kModalCancel;
    std::optional<TPrintSubject> ready;
    {
      TVantorPrintDialog dialog(this, cmpId < 0, file);
      dialog.SetOutputFileJudge([this](const std::string& output) { return RefusedAsProjectsFile(output); });
      // A refused print leaves the dialog open with what was typed, for the user to mend it.
      dialog.SetPrintCheck([&](double scale) {
        ready.reset();
        THeldImage image;
        if (!HoldImage(srcId, cmpId, image)) return true; // gone: the print does nothing
        TPrintSubject subject = SubjectOf(image);
        const TPrintReadiness readiness = MakeReady(*this, subject, image.file, scale);
        if (readiness == TPrintReadiness::kReady) ready.emplace(std::move(subject));
        return readiness != TPrintReadiness::kRefused;
      });
      result = Dialogs().RunModal(dialog);
    }
    // There is no print preview: Preview ends the command like Close.
    if (result == kModalPrint && ready) PrintReady(*this, *ready, srcId, cmpId);
  });
}

void TProjectFormImp::PrintImage(int64_t srcId, int64_t cmpId) {
  RunGuarded(kClassName, "PrintImage", [&] { PrintImageNow(srcId, cmpId); });
}

void TProjectFormImp::PrintImageNow(int64_t srcId, int64_t cmpId) {
  THeldImage held;
  if (!HoldImage(srcId, cmpId, held)) return;
  TPrintSubject subject = SubjectOf(held);
  if (MakeReady(*this, subject, held.file, PrintChoices.Scale) == TPrintReadiness::kReady)
    PrintReady(*this, subject, srcId, cmpId);
}

}  // namespace Vantor
