// Printing an image of the project: the print dialog, then the print job over the image's raster and
// the drawing of its window.
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Fundal/TRefPtr.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pixora/IRasterImage.h"
#include "VantorLib/IVantorCmpImage.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorLib/IVantorSrcImage.h"
#include "dialogs/ProjectFormMessages.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TVantorImagePrintExpert.h"
#include "dialogs/TVantorPrintDialog.h"
#include "imagewindows/TRectifiedImageForm.h"
#include "imagewindows/TSourceImageForm.h"
#include "shell/DialogService.h"
#include "shell/ExceptionBox.h"
#include "shell/PrinterSetup.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace Vantor {

using namespace ProjectFormText;

namespace {

// The four lines of the box refusing a print at a scale of an image without georeference.
constexpr uint32_t kMsgNoGeoreference[] = {10150, 10151, 10152, 10153};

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

}  // namespace

void TProjectFormImp::DoCmd_Print(int64_t srcId, int64_t cmpId) {
  RunGuarded(kClassName, "DoCmd_Print", [&] {
    THeldImage held;
    if (!HoldImage(srcId, cmpId, held)) return;
    const std::string file = std::move(held.file);
    held = {};  // the images are not held while the dialog is open
    int result = kModalCancel;
    {
      TVantorPrintDialog dialog(this, cmpId < 0, file);
      result = Dialogs().RunModal(dialog);
    }
    // There is no print preview: Preview ends the command like Close.
    if (result == kModalPrint) PrintImageNow(srcId, cmpId);
  });
}

void TProjectFormImp::PrintImage(int64_t srcId, int64_t cmpId) {
  RunGuarded(kClassName, "PrintImage", [&] { PrintImageNow(srcId, cmpId); });
}

void TProjectFormImp::PrintImageNow(int64_t srcId, int64_t cmpId) {
  THeldImage held;
  if (!HoldImage(srcId, cmpId, held)) return;
  const bool computed = cmpId >= 0;
  Fundal::TRefPtr<Pictal::IGfxRotoTrans> transform;
  if (auto* rectified = Fundal::CastTo<VantorLib::IVantorRectifiedImage, VantorLib::IVantorRectifiedImageImp>(
          held.computed.get())) {
    Pictal::IGfxRotoTrans* got = nullptr;
    if (rectified->GetRotoTrans(&got) == Fundal::kOk)
      transform = Fundal::TRefPtr<Pictal::IGfxRotoTrans>::Adopt(got);
  }
  if (computed && PrintChoices.FitToPage == 0 && !transform) {
    std::string text;
    for (const uint32_t id : kMsgNoGeoreference) text += ProjectFormText::Msg(id);
    Box(text, Win32::MB_OK | Win32::MB_ICONERROR);
    return;
  }
  Pixora::IRasterImage* loaded = nullptr;
  if (LoadImageFromFile(held.file, &loaded) != Fundal::kOk || loaded == nullptr) return;
  const Fundal::TOwnedPtr<Pixora::IRasterImage> raster(loaded);

  TImagePrintJob job{};
  job.image = computed ? static_cast<VantorLib::IVantorImage*>(held.computed.get()) : held.source.get();
  job.raster = raster.get();
  job.transform = transform.get();
  if (PrintChoices.RasterOnly == 0) {
    // The opening operation reports a window it cannot open; the raster is then printed alone.
    const auto source = static_cast<uint32_t>(srcId); // in range: the image is held
    QWidget* window =
        computed ? OpenCmpImageForm(source, static_cast<uint32_t>(cmpId)) : OpenSrcImageForm(source);
    job.drawing = PrintableDrawingOf(window);
  }
  job.printer = &CurrentPrinter();
  std::snprintf(job.title, sizeof job.title, "%s", AppGlobals != nullptr ? AppGlobals->AppTitle.c_str() : "");
  job.flags = !computed || PrintChoices.FitToPage != 0 ? kPrintFitToPage : 0;
  job.scale = PrintChoices.Scale;
  TVantorImagePrintExpert(job).Run();
}

}  // namespace Vantor
