// A display list: what a drawing produced on one view, recorded as small ops in integer device
// coordinates, grouped per drawn object, so the view can be repainted, picked and partly redrawn
// without walking the drawing again.
//
// The object holds a primary list (index 0) and up to seven secondary lists; every recording, replay,
// pick and dump acts on the current list. Each group carries 16 bytes of application references and
// is held through the OnHoldGroup hook while recorded; OnReleaseGroup is called exactly once for every
// group that leaves a list (DeleteGroup, Clear, a deleted list, destruction). Groups nest and close in
// reverse order of opening; one hatch at a time is open per list.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"
#include "Vistara/VistaraRecords.h"

namespace Contara {
class IRecList;
}
namespace Stripel {
struct HatchID_Dummy;
}

namespace Vistara {

class IDisplayList : public virtual Fundal::IStdInterface {
public:
  // -- Options ----------------------------------------------------------------------------------------------
  // Id kDLOptionHatchReplay: *value (when given) the switch, kOk; a null value kInvalidArg. Other ids:
  // *value 0 (when given) and kInvalidArg.
  virtual int32_t GetOption(uint32_t id, int32_t* value) = 0;
  // Id kDLOptionHatchReplay: on for any non-zero value, kOk. Other ids kInvalidArg.
  virtual int32_t SetOption(uint32_t id, int32_t value) = 0;

  // -- The current list -------------------------------------------------------------------------------------
  // Drops every op (each recorded group is released), the open groups and the open hatch; the pen
  // state becomes pen down at (0, 0) with colour, width and style 0. kOk.
  virtual int32_t Clear() = 0;
  // kOk (yes) when the current list holds no block; kNo otherwise.
  virtual int32_t IsEmpty() = 0;

  // -- Groups -----------------------------------------------------------------------------------------------
  // Opens a group with info->refs and `flags` bit 0 as its selected flag, then calls OnHoldGroup
  // with info, whose block and opIndex now name the begin op and whose box is zero. A hold answered
  // by neither kOk nor kNotImplemented takes the group back, calls OnReleaseGroup once (info's block
  // null again) and answers the hold's value. Otherwise the pen state is reset as Clear does, so the
  // first PenColor(0) or MoveTo(0, 0) of a group records nothing, and the hold's answer (kOk or
  // kNotImplemented) is answered. Null or short info: kInvalidArg; lists missing: kOutOfMemory.
  virtual int32_t BeginGroup(TVistaraOpInfo* info, uint32_t flags) = 0;
  // Closes the innermost open group, whose key must equal info->refs' key (else kFailed, nothing
  // recorded); the pen state is reset as at BeginGroup. No open group, null info or lists missing:
  // kInvalidArg. The info's size and other fields are not used.
  virtual int32_t EndGroup(const TVistaraOpInfo* info) = 0;
  // Deletes a closed group with its nested groups, each released once; its slots become empty (never
  // reused) and a block whose every op was emptied by this call is dropped. info->block null: the
  // first group in list order with info->refs' key; kNo when there is none. info->block non-null: it
  // must be a block of the current list, info->opIndex below its op count and that slot a begin
  // op, else kFailed with nothing changed. A group still open: kFailed. Null or short info:
  // kInvalidArg; lists missing: kOutOfMemory.
  virtual int32_t DeleteGroup(const TVistaraOpInfo* info) = 0;
  // Hooks for derived lists (the program holds a counted reference to the drawn object); the base
  // answers kOk. Their answers are not used, except OnHoldGroup's by BeginGroup.
  virtual int32_t OnHoldGroup(const TVistaraOpInfo* info) = 0;
  virtual int32_t OnReleaseGroup(const TVistaraOpInfo* info) = 0;

  // -- Lists ------------------------------------------------------------------------------------------------
  // Adds a list; *index (when given) its index. The current list does not change. With eight lists
  // in use: *index 0xFFFFFFFF and kFailed. A list whose record lists cannot be made stays without
  // them (its operations answer kOutOfMemory); the answer is still kOk.
  virtual int32_t NewSecondaryDList(uint32_t* index) = 0;
  // Frees list `index` (its groups are released) and moves the later lists down by one. The current
  // index is not changed: select a list after deleting one (an index left past the last list names
  // a list without record lists). Index 0 or not below the count: kInvalidArg.
  virtual int32_t DeleleSecondaryDList(uint32_t index) = 0;
  // kOk.
  virtual int32_t SelectPrimaryDList() = 0;
  // Index 0 or not below the count: kInvalidArg.
  virtual int32_t SelectSecondaryDList(uint32_t index) = 0;
  // kOk (yes) when 0 < index < the number of lists, else kNo.
  virtual int32_t HasSecondaryDList(uint32_t index) = 0;

  // -- Recording --------------------------------------------------------------------------------------------
  // Each records one op at the end of the current list. Lists missing: kOutOfMemory; when memory
  // runs out, kOutOfMemory with nothing recorded.
  // A value equal to the current one records nothing (kOk); otherwise a pen op, and it becomes current.
  virtual int32_t PenColor(uint32_t color) = 0;
  virtual int32_t PenWidth(int32_t width) = 0;
  virtual int32_t PenStyle(uint32_t style) = 0;
  // Set or clear the pen-down flag that later move-tos record. Nothing is recorded. kOk.
  virtual int32_t PenDown() = 0;
  virtual int32_t PenUp() = 0;
  // The current point records nothing (kOk). Otherwise a move-to with the pen-down flag; (x, y)
  // becomes current and widens the box of every open group.
  virtual int32_t MoveTo(int32_t x, int32_t y) = 0;
  // Opens a hatch: the pattern (the registry's identifier, not looked at here), fill mode, scale
  // (multiplied by the replay's hatch scale) and angle in radians, counter-clockwise as seen on the
  // device (whose y runs down): the replay lays the pattern out as in a frame with y up. A hatch
  // already open: kFailed.
  virtual int32_t BeginHatch(Stripel::HatchID_Dummy* pattern, uint32_t fillMode, double scale,
                             double angleRad) = 0;
  // One boundary vertex: its path index, two 16-bit values handed to the hatching, its position,
  // which widens the hatch's box only. No open hatch: kFailed.
  virtual int32_t HatchVertex(uint32_t path, uint16_t value1, uint16_t value2, int32_t x, int32_t y) = 0;
  // Closes the hatch; a hatch with vertices widens every open group's box by its own box. No open
  // hatch: kFailed.
  virtual int32_t EndHatch() = 0;
  // A text from the current point to (x, y), which becomes current and widens every open group's
  // box; the first 128 bytes of `text` (not terminated when they fill them) and the whole font are
  // kept. Callers record PenUp, MoveTo (first point), Text2P (second point). Null text or font:
  // kInvalidArg.
  virtual int32_t Text2P(int32_t x, int32_t y, const char* text, const DLFontDef* font) = 0;

  // -- Replay, dump and picks -------------------------------------------------------------------------------
  // Replays the current list onto parms->renderer (see IDisplayListRender for the calls) after
  // keeping a copy of parms as the list's last replay parameters. Changes nothing recorded but each
  // replayed group's kDLGroupOutsideClip flag. Answers kOk, or the CheckBreak value that ended the
  // replay; kOk without drawing when BeginRender refuses or the list has no block list. Null or short
  // parms, null renderer: kInvalidArg.
  virtual int32_t Execute(const TVistaraExecuteParms* parms) = 0;
  // Writes the current list as text, one CR LF line per op slot. Null name: kInvalidArg; the stream
  // cannot be made: kOutOfMemory; the file cannot be written: the stream's code (kFailed).
  virtual int32_t DumpToFile(const char* fileName) = 0;
  // A new record list (free it through the base object model) of one TVistaraOpInfo per group taken,
  // in list order, nested groups examined only inside taken ones. With a rectangle a group is taken
  // when its box meets it (borders included); without one, when it did not miss the clip at the last
  // replay. None taken: kNo and *out null. Null out: kInvalidArg; lists missing or memory short:
  // kOutOfMemory with *out null.
  virtual int32_t GetGroupRefsByClipRect(const Fundal::T_IRECT2D* rect, Contara::IRecList** out) = 0;
  // As GetGroupRefsByClipRect, and a group must also have its box, widened by |tolerance| on every
  // side, contain the point. A null point: GetGroupRefsByClipRect's answer.
  virtual int32_t GetGroupRefsByClipRectAndPt(const Fundal::T_IRECT2D* rect, const Fundal::T_IPOINT2D* point,
                                              int32_t tolerance, Contara::IRecList** out) = 0;
};

} // namespace Vistara
