// The program: the application object, locale-free numbers, the dialog service and the fonts, then
// the run of the shell (shell/AppLifecycle.h).
#include "Scanner/IScanDialogService.h"
#include "dialogs/SrcImgRectificationRun.h"
#include "dialogs/TColorSelDialog.h"
#include "dialogs/TProjectFormImp.h"
#include "dialogs/TQtScanDialogService.h"
#include "imagewindows/ImageCmdCtx.h"
#include "shell/AppLifecycle.h"
#include "shell/DialogService.h"
#include "shell/ProgramFonts.h"
#include "shell/TMainForm.h"
#include "shell/TQtDialogService.h"
#include "shell/VantorGlobals.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  Vantor::FixNumberFormats(); // QApplication has just set the user's locale for the C library
  Vantor::TQtDialogService dialogs;
  Vantor::InstallDialogService(&dialogs);
  Vantor::InstallColorSelDialogRunner(&Vantor::ExecColorSelDialog);
  Vantor::InstallProgramFonts();
  Vantor::NewAppProjectForm = &Vantor::NewProjectFormImp;
  Vantor::InstallImageWindowOffering();
  Vantor::InstallSrcImgRectification();
  Vantor::TQtScanDialogService scanDialogs;
  Scanner::SetDialogService(&scanDialogs);
  // A project named on the command line opens at the first idle moment.
  if (const QStringList arguments = QCoreApplication::arguments(); arguments.size() > 1)
    Vantor::CommandLineProject = arguments[1].toStdString();
  const int exitCode = Vantor::RunProgram(application, QCoreApplication::applicationFilePath().toStdString());
  Scanner::SetDialogService(nullptr);
  Vantor::InstallDialogService(nullptr);
  return exitCode;
}
