// The text entity (kind 10): one line of text between an anchor P1 and a direction point P2, with its font
// settings; the draw target lays the glyphs out, so box and handles come from the two points alone. Two
// handles (0 at P1, 1 at P2, each joined to the other); points, box, offset and the transformations are
// the two-point kinds' (TCADTwoPointKindImp): text and font stay as they are.
#pragma once

#include "Planora/ICADEntityText.h"
#include "Planora/TCADTwoPointKindImp.h"

namespace Planora {

class ICADEntityTextImp : public ICADEntityText, public TCADTwoPointKindImp<CADEntityData_Text> {
public:
  // Answers the ICADEntityText interface.
  static const char* const ClassID;

  ICADEntityTextImp(ICADDrawing* drawing, CADEntityDataHdr* record);

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetNumHandles(uint32_t* count) override;
  int32_t GetHandleInfo(uint32_t index, CADEntityHandleInfo* info) override;
  // SetPoint of the handle's index (0 or 1).
  int32_t HandleMoved(const CADEntityHandleInfo* info) override;

  int32_t GetText(char* buffer, uint32_t* length) override;
  int32_t SetText(const char* text) override;
  int32_t GetFontSettings(CADEntityTextFontSettings* settings) override;
  int32_t SetFontSettings(const CADEntityTextFontSettings* settings) override;
};

} // namespace Planora
