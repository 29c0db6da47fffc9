// The program's dialogs that edit one record or a few settings, each made over records a test may show:
// the walks that go through every dialog (their texts in Italian, their tab order) share this list.
#pragma once

#include <functional>

#include "VantorLib/VantorModelRecords.h"
#include "VantorProjectFixtures.h"

class QDialog;
class QMainWindow;

namespace Vantor {

// A rectified image with three control points, a known and a computed measure, and a vanishing line and
// a control point on its photograph.
struct TDialogRecords {
  TDialogRecords();

  VantorLib::Testing::TRectifiedRig images;
  VantorLib::VantorRctfdMeasure measure{};
  VantorLib::VantorSrcCadente cadente{};
  VantorLib::VantorSrcGCPoint sourcePoint{};
  VantorLib::VantorRctfdGCPoint rectifiedPoint{};
};

// Makes each of those dialogs over `main` in turn and hands it to `visit` with a name for failures; the
// print dialogs name `printedFile`. Each dialog is destroyed before the next is made.
void ForEachRecordDialog(QMainWindow* main, TDialogRecords& records, const char* printedFile,
                         const std::function<void(const char* name, QDialog& dialog)>& visit);

} // namespace Vantor
