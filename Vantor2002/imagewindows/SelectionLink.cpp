#include "imagewindows/SelectionLink.h"

#include <cstring>

#include "Fundal/ResultCodes.h"
#include "Planora/ICADDrawing.h"
#include "imagewindows/TBaseImageForm.h"
#include "shell/SelectionProps.h"
#include "shell/TMainFormDataLinker.h"

namespace Vantor {

void LinkSelection(TBaseImageForm& window, const std::function<bool(TMnFormLinkData& block)>& describe) {
  Planora::ICADDrawing* drawing = window.CADDrawing();
  if (drawing == nullptr) return;
  TMainFormDataLinker& linker = MainFormDataLinker();
  uint32_t selected = 0;
  drawing->GetSelectedCount(&selected);
  if (selected == 0) {
    linker.SetCurrentBlock(&window, 0, true);
    return;
  }
  TMnFormLinkData block;
  linker.GetLinkData(&window, 1, block);
  block.selection.size = sizeof block.selection;
  if (drawing->GetSelectionInfos(&block.selection) != Fundal::kOk || !describe(block)) return;
  CollectSelectedEntityProps(block);
  linker.SetLinkDataEx(&window, 1, false, block);
  // The panels show the linker's active window, whether or not the main window has the keyboard focus
  // (a dialog, another program or the command line's history may hold it).
  QWidget* shown = nullptr;
  linker.GetCurrentLinkData(nullptr, nullptr, &shown, nullptr);
  linker.SetCurrentBlock(&window, 1, shown == &window);
}

void LinkNewWindow(TBaseImageForm& window, TMnFormLinkData block) {
  TMainFormDataLinker& linker = MainFormDataLinker();
  if (!linker.AddForm(&window)) return;
  block.textStyleKind = kTextSame;
  block.textStyle.size = sizeof block.textStyle;
  std::strncpy(block.textStyle.faceName, "Arial", sizeof block.textStyle.faceName - 1);
  block.textStyle.height = 120; // 12 points in tenths
  block.textStringKind = kTextSame;
  linker.SetLinkData(&window, 0, block);
  block.selection.size = sizeof block.selection;
  linker.SetLinkData(&window, 1, block);
  linker.SetActiveForm(&window, true);
}

} // namespace Vantor
