/*
 * Prepares sample images and records, then opens the record dialogs on them one after another for
 * a caller's check. The constructor of TDialogRecords fills the data, and ForEachRecordDialog
 * builds each dialog from it and passes it to the visit callback with a readable name. A dialog
 * lives just for its own visit, so a callback must not keep a reference to it.
 */
#include "DialogFixtures.h"

#include <QMainWindow>

#include <cstring>

#include <gtest/gtest.h>

#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "Planora/ICADDrawingImp.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "dialogs/TCadenteEditDlg.h"
#include "dialogs/TColorSelDialog.h"
#include "dialogs/TEditRctfCoeffsDialog.h"
#include "dialogs/TGCPointEditDlg.h"
#include "dialogs/THatchSetupDlg.h"
#include "dialogs/TImgInfoDialog.h"
#include "dialogs/TLayersDialog.h"
#include "dialogs/TRctfParmsDialog.h"
#include "dialogs/TRctfdMeasureEditDlg.h"
#include "dialogs/TRectificationSetupDlg.h"
#include "dialogs/TVantorPrintDialog.h"
#include "dialogs/TZEPNDialog.h"

namespace Vantor {

TDialogRecords::TDialogRecords() {
    // Each row is photograph x, y and then object x, y. Moving 1000 along either photograph axis
    // moves the object point by 10, a scale of 0.01, and the three points do not lie on one line.
    const double points[3][4] = {{0, 0, 100, 200}, {1000, 0, 110, 200}, {0, 1000, 100, 210}};
    for (const auto& p : points) {
      VantorLib::VantorRctfdGCPoint point{};
      point.size = sizeof point;
      point.id = 0xFFFFFFFF;
      std::strcpy(point.code, "P");
      point.photoPt = {p[0], p[1]};
      point.objPt = {p[2], p[3], 0};
      // A constructor cannot use ASSERT, which returns from the function, so failures here are
      // recorded and the filling goes on.
      EXPECT_EQ(images.rectified->AddGCPoint(&point, nullptr), Fundal::kOk);
    }
    measure.size = sizeof measure;
    measure.id = 0xFFFFFFFF;
    std::strcpy(measure.code, "K1");
    measure.p2 = {100, 0};
    measure.length = 2.0;
    EXPECT_EQ(images.rectified->AddKnownMeasure(&measure, nullptr), Fundal::kOk);
    // This record and the two points below are filled but not added to an image; they are what the
    // edit dialogs are opened on.
    cadente.size = sizeof cadente;
    std::strcpy(cadente.code, "V1");
    cadente.p2 = {0, 100};
    cadente.length = 4.0;
    cadente.weight = 1.0;
    sourcePoint.size = sizeof sourcePoint;
    std::strcpy(sourcePoint.code, "A1");
    rectifiedPoint.size = sizeof rectifiedPoint;
    std::strcpy(rectifiedPoint.code, "A2");
}

void ForEachRecordDialog(QMainWindow* main, TDialogRecords& records, const char* printedFile,
                         const std::function<void(const char* name, QDialog& dialog)>& visit) {
  {
    TCadenteEditDlg dialog(main, *records.images.source, records.cadente);
    visit("vanishing line", dialog);
  }
  {
    TGCPointEditDlg dialog(main, *records.images.source, records.sourcePoint);
    visit("control point of a photograph", dialog);
  }
  {
    TRctfdGCPointEditDlg dialog(main, *records.images.rectified, records.rectifiedPoint);
    visit("control point of a rectified image", dialog);
  }
  {
    // The dialog gets a copy, so nothing it writes there reaches records.measure, from which the
    // computed measure below starts too.
    VantorLib::VantorRctfdKnownMeasure known = records.measure;
    TRctfdKMeasureEditDlg dialog(main, records.images.rectified, known);
    visit("known measure", dialog);
  }
  {
    VantorLib::VantorRctfdComputedMeasure computed = records.measure;
    TRctfdCMeasureEditDlg dialog(main, records.images.rectified, computed);
    visit("computed measure", dialog);
  }
  {
    // Declared before the dialog so that it outlives it; the coefficients, settings, vectors and
    // drawing in the later blocks follow the same order.
    TColorSelRec choice{1, 0};
    TColorSelDialog dialog(main, choice);
    visit("colour", dialog);
  }
  {
    TRctfCoeffs3D coeffs{0.0, 0.0, 0.0, 0.036};
    TEditRctfCoeffsDialog dialog(main, coeffs);
    visit("3D framing", dialog);
  }
  {
    THatchSetupDlg dialog(main);
    visit("hatch", dialog);
  }
  {
    // The image information dialog is opened for the photograph, with a null pointer for the
    // argument after it.
    TImgInfoDialog dialog(main, records.images.project.get(), records.images.source.get(), nullptr, 0);
    visit("image information", dialog);
  }
  {
    Fundal::TOwnedPtr<VantorLib::IVantorVectors> vectors{new VantorLib::IVantorVectorsImp};
    Planora::ICADDrawingImp drawing;
    TLayersDialog dialog(main, &drawing, vectors.get());
    visit("layers", dialog);
  }
  {
    TRctfParmsDialog dialog(main, *records.images.project);
    visit("search parameters", dialog);
  }
  {
    TRectificationSetupDlg dialog(main, *records.images.project, *records.images.source);
    visit("rectification set-up", dialog);
  }
  // The print dialog is visited twice, once for each kind of image, with the same printedFile; the
  // name passed to visit tells the two apart.
  for (const bool source : {true, false}) {
    TVantorPrintDialog dialog(main, source, printedFile);
    visit(source ? "print of a photograph" : "print of a rectified image", dialog);
  }
  {
    // The settings start zeroed, so the dialog opens on defined values.
    TZEPNSettings settings{};
    TZEPNDialog dialog(main, settings);
    visit("Z, elevation and solid sign", dialog);
  }
}

} // namespace Vantor
