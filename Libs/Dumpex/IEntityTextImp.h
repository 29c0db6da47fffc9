// The text kind (type code 3): points as a new line's, no text or face name, font size 1.0 and
// alignment 10.
#pragma once

#include "Dumpex/IEntityImp.h"
#include "Dumpex/IEntityText.h"
#include "Dumpex/TOwnedText.h"
#include "Dumpex/TPointPair.h"

namespace Dumpex {

// Like the line, it shares one virtual IEntity with IEntityImp, which supplies the common
// attributes, while the members below hold what only a text has.
class IEntityTextImp : public IEntityText, public virtual IEntityImp {
public:
  static const char* const ClassID; // "IEntityText"

  IEntityTextImp();

  void* CastTo(Fundal::ClassIdRef classId) override;
  int32_t GetPoint(uint32_t index, Fundal::T_POINT3D* out) override;
  int32_t SetPoint(uint32_t index, const Fundal::T_POINT3D* point) override;
  int32_t GetText(char* buffer, uint32_t* length) override;
  int32_t SetText(const char* text) override;
  int32_t GetFaceName(char* buffer, uint32_t* length) override;
  int32_t SetFaceName(const char* name) override;
  int32_t GetFontSize(double* out) override;
  int32_t SetFontSize(double size) override;
  int32_t GetAlignment(uint32_t* first, uint32_t* second) override;
  int32_t SetAlignment(uint32_t first, uint32_t second) override;
  ~IEntityTextImp() override;

private:
  // Indexed 0 and 1, with the same range rules as a line's end points.
  TPointPair points_;
  // Owns its copy, so the caller's string need not outlive SetText.
  TOwnedText text_;
  TOwnedText faceName_;
  double fontSize_ = 1.0;
  // Tens and above are the first part, the last digit the second, so a new text reads as 10 and 0.
  uint32_t alignment_ = 10;
};

} // namespace Dumpex
