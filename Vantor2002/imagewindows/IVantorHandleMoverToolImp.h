// The grip mover of an image window: the snap search restricted to the grips of selected entities,
// attached to "_select" and searching only while that tool waits for its first point. It changes no
// entity: the window shows the grip found, and a press on it makes the tool owner start the grip drag.
#pragma once

#include "imagewindows/IVantorSnapToolImp.h"

namespace Vantor {

class IVantorHandleMoverToolImp : public IVantorSnapToolImp {
public:
  static const char* const ClassID;

  using IVantorSnapToolImp::IVantorSnapToolImp;

  void* CastTo(Fundal::ClassIdRef classId) override;

protected:
  bool SearchesInPhaseZeroOnly() const override { return true; }
  uint32_t SelectedOnly() const override { return 1; }
};

// The rectified-image window's grip mover.
class IVantorHandleMoverToolImp_RctfImg : public TRctfdSnapFriend<IVantorHandleMoverToolImp> {
public:
  using TSnapFriend::TSnapFriend;
};

// The source-image window's grip mover.
class IVantorHandleMoverToolImp_SrcImg : public TSrcSnapFriend<IVantorHandleMoverToolImp> {
public:
  using TSnapFriend::TSnapFriend;
};

} // namespace Vantor
