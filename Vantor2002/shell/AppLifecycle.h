// Start-up and shut-down of the program, in their fixed order. Start-up: number formats fixed and
// the settings record read (with the message loaders: an unreadable message file ends the process
// with exit code 1), the application title handed to the libraries, the snap markers, the hatch
// registry from "PatRegistry.ini", the start-up window with its wait of at most a second, the main
// window's static objects, the custom cursors; then the main window is created and shown. Shut-down
// runs from the main window's close and destruction (TMainForm.h), ending with ShutdownApp, and then
// FinishProgram. Each step announces itself through TraceStep. User-interface thread only.
#pragma once

#include <string>

class QApplication;

namespace Vantor {

// LoadGlobals for the program at `exePath`, the title (AppTitle) given to Handrex's boxes and to Qt,
// LoadSnapMarkerBitmaps, BuildHatchRegistry without a language extension.
void LoadStartupData(const std::string& exePath);
// FreeHatchRegistry, then SaveGlobals. Called once, by the main window's destruction.
void ShutdownApp();

// Start-up up to the shown main window (MainForm), with the start-up window kept in front of it.
// Needs a QApplication and an installed dialog service. Throws what a step throws.
void StartProgram(const std::string& exePath);
// After the event loop: deletes a main window still there (which shuts down; without one the
// settings are still written back), deletes a start-up window still open, drops the main window's
// static objects and the custom cursors.
void FinishProgram();

// The program's run: StartProgram, the event loop, FinishProgram. An exception that escapes a step
// is shown in a message box with its message (an empty one for anything that is no std::exception)
// and the run ends there. Answers 0; only an unreadable message file ends the process with 1.
int RunProgram(QApplication& application, const std::string& exePath);

} // namespace Vantor
