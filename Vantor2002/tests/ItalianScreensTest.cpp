// The program in Italian as an Italian user meets it, switched from the Help menu's language list: the
// main window with its menus, toolbars and docks, a project with a photograph and its rectified image
// in their windows, every dialog and every page of the wizards, the message boxes of every set of
// buttons, and Qt's own file, colour and printer dialogs. No English word may show (English was left in
// the mosaic wizard and on the buttons of the save question); names such as ORTIVEX and DXF are no words.
#include <QApplication>
#include <QColorDialog>
#include <QMainWindow>
#include <QTimer>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogFixtures.h"
#include "DlgTestControls.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/TOwnedPtr.h"
#include "MosaicFixtures.h"
#include "Planora/ICADDrawingImp.h"
#include "Scanner/IScanDialogService.h"
#include "Scanner/testing/SaneTestBackend.h"
#include "TInstallTree.h"
#include "VantorLib/IVantorVectorsImp.h"
#include "VantorProjectFixtures.h"
#include "Vcl/tests/TempFolder.h"
#include "VisibleTexts.h"
#include "Win32/MessageBox.h"
#include "dialogs/OpenImageProgress.h"
#include "dialogs/TCadenteEditDlg.h"
#include "dialogs/TColorSelDialog.h"
#include "dialogs/TEditRctfCoeffsDialog.h"
#include "dialogs/TGCPointEditDlg.h"
#include "dialogs/TGeoRefWizardDlg.h"
#include "dialogs/THatchSetupDlg.h"
#include "dialogs/TImgInfoDialog.h"
#include "dialogs/TLayersDialog.h"
#include "dialogs/TMosaicSetupDlg.h"
#include "dialogs/TProgressWaitDialog.h"
#include "dialogs/TQtScanDialogService.h"
#include "dialogs/TRctfParmsDialog.h"
#include "dialogs/TRctfdMeasureEditDlg.h"
#include "dialogs/TRectificationSetupDlg.h"
#include "dialogs/TVantorPrintDialog.h"
#include "dialogs/TZEPNDialog.h"
#include "dialogs/VectorExport.h"
#include "shell/AppMessages.h"
#include "shell/PrinterSetup.h"
#include "shell/TAboutBoxForm_Aurevia.h"
#include "shell/TMainForm.h"
#include "shell/TQtDialogService.h"
#include "shell/VantorGlobals.h"

namespace Vantor {
namespace {

using VantorTesting::AddRectifiedImage;
using VantorTesting::DlgClick;
using VantorTesting::DlgShowActive;
using VantorTesting::EnglishWordsIn;
using VantorTesting::ReadableTexts;
using VantorTesting::SourceFile;
using VantorTesting::TProjectWindowRig;
using VantorTesting::TRectifiedIds;

using TTexts = std::vector<std::string>;

constexpr uint16_t kItalianCmd = 1422; // the second entry of the Help menu's language list

// A project of one photograph and its rectified image in the project window under the main window, the
// shipped message files installed, switched to Italian as a user switches. Qt's own texts follow.
struct TItalianProgram {
  TItalianProgram() {
    for (const char* code : {"ENG", "ITA"}) {
      const std::string file = std::string("Vantor2002.") + code;
      rig.tree.Write(file, OrtivexTest::ReadBytes(SourceFile("Vantor2002/data/" + file)));
    }
    ids = AddRectifiedImage(rig, "facciata", 240, 160, "red", VantorTesting::LeftTilePoints());
    rig.Main().show();
    rig.Main().DoCmd_SwitchLanguage(kItalianCmd);
    EXPECT_EQ(AppGlobals->Language, 2);
    QApplication::processEvents();
  }

  TProjectWindowRig rig;
  TRectifiedIds ids{};
};

// No English word in `texts`, which are not none; each one found is a failure of its own.
void ExpectItalian(const TTexts& texts) {
  EXPECT_FALSE(texts.empty());
  for (const std::string& english : EnglishWordsIn(texts)) ADD_FAILURE() << english;
}

// The texts of the modal window `open` runs (Qt's dialogs and the program's real message boxes), read
// while it is up; it then ends without an answer.
TTexts TextsOfModal(const std::function<void()>& open) {
  TTexts texts;
  bool read = false;
  std::function<void()> look;
  look = [&] {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (modal == nullptr) return QTimer::singleShot(10, look);
    texts = ReadableTexts(*modal);
    read = true;
    modal->done(QDialog::Rejected);
  };
  QTimer::singleShot(0, look);
  open();
  EXPECT_TRUE(read);
  return texts;
}

// The program's real dialog service while it lives: boxes and Qt's dialogs open as the program opens them.
struct TRealDialogs {
  TRealDialogs() : previous(InstallDialogService(&service)) {}
  ~TRealDialogs() { InstallDialogService(previous); }
  TQtDialogService service;
  IDialogService* previous;
};

// The main window with its menus (the Window menu's list of windows too), toolbars, docks, data tables
// and property panel, the project window, and the photograph's and the rectified image's windows with
// their read-outs, hints and context menus.
TEST(ItalianScreens, TheMainWindowTheProjectAndTheImageWindows) {
  TItalianProgram program;
  ASSERT_NE(program.rig.Window().OpenSrcImageForm(program.ids.srcId), nullptr);
  ASSERT_NE(program.rig.Window().OpenCmpImageForm(program.ids.srcId, program.ids.cmpId), nullptr);
  QApplication::processEvents();
  ExpectItalian(ReadableTexts(program.rig.Main()));
}


// Every dialog of the program shown as the program shows it, each page of a wizard and a tab control
// with it; the georeferencing wizard also with its results and its failure page's reason.
TEST(ItalianScreens, EveryDialogAndEveryPage) {
  TItalianProgram program;
  QMainWindow* main = &program.rig.Main();
  TDialogRecords records;
  const auto texts = [](QWidget& window) {
    if (auto* dialog = qobject_cast<QDialog*>(&window)) DlgShowActive(*dialog);
    else window.show();
    QApplication::processEvents();
    TTexts read = ReadableTexts(window);
    window.hide();
    return read;
  };
  const auto check = [&](const char* name, QWidget& window) {
    SCOPED_TRACE(name);
    ExpectItalian(texts(window));
  };
  ForEachRecordDialog(main, records, "/prj/facciata.bmp", check);
  {
    TRectifyWaitDialog rectifying(main);
    check("rectification progress", rectifying);
    TMosaicizingWaitDialog mosaicizing(main);
    check("mosaic progress", mosaicizing);
    TPrintWaitDialog printing(main);
    check("print progress", printing);
    TOpenImageWaitDialog opening(main);
    check("opening progress", opening);
    TVectExportWaitDialog exporting(main);
    check("export progress", exporting);
  }
  {
    auto* about = new TAboutBoxForm_Aurevia(main);
    check("about box", *about);
    delete about;
  }
  {
    TMosaicSetupParms parms{};
    TMosaicSetupDlg wizard(main, &program.rig.Project(), &program.rig.Window(), &parms);
    check("mosaic wizard", wizard);
  }
  {
    TGeoRefWizardDlg wizard(main, records.images.rectified, nullptr);
    check("georeferencing wizard", wizard);
    DlgShowActive(wizard);
    for (const char* step : {"Main_Kind_PtAbs", "NextBtn", "NextBtn"}) DlgClick(wizard, step);
    EXPECT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_GEOREFBTPT_RESOK"));
    check("georeferencing wizard's framing", wizard);
    DlgShowActive(wizard);
    for (const char* step : {"PrevBtn", "PrevBtn", "Main_Kind_ScaleMs", "NextBtn", "NextBtn"}) DlgClick(wizard, step);
    EXPECT_EQ(wizard.CurrentPageName(), QStringLiteral("PG_SCALEBYMS_RESOK"));
    check("georeferencing wizard's scaling", wizard);
  }
}

// The message boxes of every set of buttons, as the program's dialog service shows them (the question
// before a project is closed has Yes, No and Cancel).
TEST(ItalianScreens, MessageBoxesOfEverySetOfButtons) {
  TItalianProgram program;
  TRealDialogs real;
  for (const uint32_t buttons : {Win32::MB_OK, Win32::MB_OKCANCEL, Win32::MB_ABORTRETRYIGNORE, Win32::MB_YESNOCANCEL,
                                 Win32::MB_YESNO, Win32::MB_RETRYCANCEL}) {
    SCOPED_TRACE(buttons);
    ExpectItalian(TextsOfModal([&] {
      real.service.MessageBox(GetAppMessage(5378), AppGlobals->AppTitle, buttons | Win32::MB_ICONQUESTION);
    }));
  }
}

// The scanner's dialogs over SANE's test device: the choice of the device and its options (the modes
// in the user's language).
TEST(ItalianScreens, TheScannersDialogs) {
  const Scanner::Testing::TSaneConfig sane;
  TItalianProgram program;
  TRealDialogs real;
  TQtScanDialogService scanDialogs;
  Scanner::SetDialogService(&scanDialogs);
  {
    SCOPED_TRACE("device");
    ExpectItalian(TextsOfModal([&] { program.rig.Window().DoCmd_TWAINSelectSource(); }));
  }
  {
    SCOPED_TRACE("options");
    ExpectItalian(TextsOfModal([&] { program.rig.Window().DoCmd_TWAINAcquireImage(0); }));
  }
  Scanner::SetDialogService(nullptr);
}

// Qt's own dialogs, which the program opens: the file dialogs, the mosaic wizard's colour dialog, the
// printer and page set-up.
TEST(ItalianScreens, QtsOwnDialogs) {
  TItalianProgram program;
  TRealDialogs real;
  TFileDialogRequest request;
  request.title = GetAppMessage(9900);
  request.filter = GetAppMessage(7006) + "|" + GetAppMessage(7007);
  request.initialDir = program.rig.PrjFolder();
  TFileDialogAnswer answer;
  {
    SCOPED_TRACE("open");
    ExpectItalian(TextsOfModal([&] { real.service.GetOpenFileName(request, answer); }));
  }
  {
    SCOPED_TRACE("save");
    ExpectItalian(TextsOfModal([&] { real.service.GetSaveFileName(request, answer); }));
  }
  {
    SCOPED_TRACE("colour");
    QColorDialog dialog(Qt::magenta, &program.rig.Main());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    ExpectItalian(TextsOfModal([&] { Dialogs().RunModal(dialog); }));
  }
  {
    SCOPED_TRACE("printer");
    ExpectItalian(TextsOfModal([&] { ExecPrinterSetupDlg(&program.rig.Main()); }));
  }
  {
    SCOPED_TRACE("page");
    int32_t margins[4] = {};
    ExpectItalian(TextsOfModal([&] { ExecPageSetupDlg(&program.rig.Main(), margins); }));
  }
}

} // namespace
} // namespace Vantor
