// A recording tool owner that knows the CAD tools' records: during each call it copies what the
// records' pointers reach (the vertex lists, the text), keys draw requests by that content rather than
// by the pointers, and renders calls as short text for scripted tests:
//   ON, OFF, END       notifications 0, 1, 6
//   P1                 notification 2, the tool's phase during the call
//   F[..] A[..]        feedback and action done with their payload
//   +10[..] -10[..]    a draw request that put its kind on screen or took it off; ~ when it drew nothing
// Points are written by their device coordinates "x,y"; values with 4 significant digits; a vertex list
// as {x,y ...} (with "closed" after a closed polyline); a text as 'text'; a text record whose snapped
// group is the one to use as Fs[..] or As[..].
#pragma once

#include "Gestra/testing/TRecordingOwner.h"

#include <string>
#include <vector>

namespace PenvaleTesting {

class TToolRecorder : public GestraTesting::TRecordingOwner {
public:
  using TRecordingOwner::TRecordingOwner;

  // The calls made since the last ClearCalls, rendered and joined by spaces; queries are left out.
  std::string Log() const;
  // The requests on screen, rendered, sorted, joined by spaces.
  std::string VisibleText() const;
  // Every action-done record received, in order, as copies.
  std::vector<GestraTesting::TOwnerCall> ActionsDone() const;

protected:
  void CaptureReached(GestraTesting::TOwnerCall& call, const void* record) override;
  std::vector<uint8_t> DrawKey(const GestraTesting::TOwnerCall& call) override;
  // The rotation and scaling requests end with a word of padding after their flags.
  uint32_t DrawFlags(const GestraTesting::TOwnerCall& call) override;
};

// One call as text (see the file comment); "" for a query.
std::string RenderCall(const GestraTesting::TOwnerCall& call);
// A point as "x,y" (device coordinates).
std::string RenderPoint(const Gestra::ToolEventCoords& point);

}  // namespace PenvaleTesting
