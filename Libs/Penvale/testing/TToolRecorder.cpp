#include "Penvale/testing/TToolRecorder.h"

#include "Contara/IPtrList.h"
#include "Penvale/CADToolRecords.h"
#include "Penvale/ICADToolZoom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace PenvaleTesting {

using namespace Penvale;
using Gestra::ToolEventCoords;
using GestraTesting::TOwnerCall;

namespace {

// The record of the call read back as R; false when the call's record is too small for it.
template <class R>
bool As(const TOwnerCall& call, R& out) {
  if (call.bytes.size() < sizeof(R)) return false;
  std::memcpy(&out, call.bytes.data(), sizeof(R));
  return true;
}

template <class T>
T FieldAt(const std::vector<uint8_t>& bytes, size_t offset) {
  T value{};
  if (bytes.size() >= offset + sizeof(T)) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

std::vector<ToolEventCoords> CopyList(Contara::IPtrList* list) {
  std::vector<ToolEventCoords> points;
  if (list == nullptr) return points;
  Contara::IPtrList::Node* node = nullptr;
  list->GetFirst(&node);
  while (node != nullptr) {
    void* data = nullptr;
    list->GetDataEx(node, &data);
    points.push_back(*static_cast<const ToolEventCoords*>(data));
    Contara::IPtrList::Node* next = nullptr;
    list->GetNext(node, &next);
    node = next;
  }
  return points;
}

std::string Value(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "=%.4g", value);
  return text;
}

std::string Points(std::initializer_list<ToolEventCoords> points) {
  std::string text;
  for (const auto& point : points) text += (text.empty() ? "" : " ") + RenderPoint(point);
  return text;
}

std::string VertexText(const TOwnerCall& call) {
  std::string text = "{";
  for (const auto& point : call.reachedPoints) text += (text.size() > 1 ? " " : "") + RenderPoint(point);
  return text + "}";
}

std::string Quoted(const TOwnerCall& call, uint64_t pointer) {
  return pointer == 0 ? "null" : "'" + call.reachedText + "'";
}

std::string Group(const ToolTextPointGroup& group) {
  return Points({group.anchor, group.direction}) + " " + Value(group.angle);
}

std::string NotificationPayload(const TOwnerCall& call) {
  switch (call.bytes.size()) {
    case sizeof(ToolNotificationHdr): return "";
    case sizeof(ToolNotifyOnePoint): {
      ToolNotifyOnePoint r;
      As(call, r);
      return "[" + Points({r.p1}) + "]";
    }
    case sizeof(ToolNotifyTwoPoints): {
      ToolNotifyTwoPoints r;
      As(call, r);
      return "[" + Points({r.p1, r.p2}) + "]";
    }
    case sizeof(ToolNotifyThreePoints): {
      ToolNotifyThreePoints r;
      As(call, r);
      return "[" + Points({r.p1, r.p2, r.p3}) + "]";
    }
    case sizeof(ToolNotifyFourPoints): {
      ToolNotifyFourPoints r;
      As(call, r);
      return "[" + Points({r.p1, r.p2, r.p3, r.p4}) + "]";
    }
    case sizeof(ToolNotifyTwoPointsValue): {
      ToolNotifyTwoPointsValue r;
      As(call, r);
      return "[" + Points({r.p1, r.p2}) + " " + Value(r.value) + "]";
    }
    case sizeof(ToolNotifyVertexList): return VertexText(call);
    case sizeof(ToolNotifyPolyline): {
      ToolNotifyPolyline r;
      As(call, r);
      return VertexText(call) + ((r.flags & kToolFlagClosed) != 0 ? "closed" : "");
    }
    case sizeof(ToolNotifyText): {
      ToolNotifyText r;
      As(call, r);
      return std::string((r.flags & kToolFlagSnapped) != 0 ? "s" : "") + "[" + Group(r.first) + " | " +
             Group(r.second) + " " + Quoted(call, reinterpret_cast<uintptr_t>(r.text)) + "]";
    }
    case sizeof(ToolNotifyZoom): {
      if (dynamic_cast<ICADToolZoom*>(call.tool) != nullptr) {
        ToolNotifyZoom r;
        As(call, r);
        return "[m" + std::to_string(r.mode) + " " + Points({r.p1, r.p2}) + "]";
      }
      ToolNotifySelect r;
      As(call, r);
      return "[" + Points({r.p1, r.p2}) + " f" + std::to_string(r.flag) + "]";
    }
    case sizeof(ToolNotifyHandleDrag): {
      ToolNotifyHandleDrag r;
      As(call, r);
      return "[" + Points({r.point}) + " #" + std::to_string(r.handleRef1) + "/" +
             std::to_string(r.handleRef2) + "]";
    }
    default: return "<" + std::to_string(call.bytes.size()) + " bytes>";
  }
}

std::string DrawPayload(const TOwnerCall& call) {
  switch (call.code) {
    case kToolDrawWindow:
    case kToolDrawLine:
    case kToolDrawRectangle:
    case kToolDrawCircle:
    case kToolDrawDisplacement:
    case kToolDrawMirror:
    case kToolDrawXLine: {
      ToolDrawTwoPoints r;
      if (!As(call, r)) break;
      return "[" + Points({r.p1, r.p2}) + "]";
    }
    case kToolDrawCircle3P:
    case kToolDrawArc3P: {
      ToolDrawThreePoints r;
      if (!As(call, r)) break;
      return "[" + Points({r.p1, r.p2, r.p3}) + "]";
    }
    case kToolDrawRotation:
    case kToolDrawScaling: {
      ToolDrawTwoPointsValue r;
      if (!As(call, r)) break;
      return "[" + Points({r.p1, r.p2}) + " " + Value(r.value) + "]";
    }
    case kToolDrawStretch: {
      ToolDrawFourPoints r;
      if (!As(call, r)) break;
      return "[" + Points({r.p1, r.p2, r.p3, r.p4}) + "]";
    }
    case kToolDrawText: {
      ToolDrawText r;
      if (!As(call, r)) break;
      return "[" + Points({r.p1, r.p2}) + " " + Quoted(call, reinterpret_cast<uintptr_t>(r.text)) + " " +
             Value(r.angle) + "]";
    }
    case kToolDrawGrip: {
      ToolDrawHandleDrag r;
      if (!As(call, r)) break;
      return "[" + Points({r.point}) + " #" + std::to_string(r.handleRef1) + "/" +
             std::to_string(r.handleRef2) + "]";
    }
    case kToolDrawSpline: {
      ToolDrawSpline r;
      if (!As(call, r)) break;
      return VertexText(call) + "[" + Points({r.p1, r.p2}) + "]";
    }
  }
  return "<" + std::to_string(call.bytes.size()) + " bytes>";
}

}  // namespace

std::string RenderPoint(const ToolEventCoords& point) {
  return std::to_string(point.device.x) + "," + std::to_string(point.device.y);
}

std::string RenderCall(const TOwnerCall& call) {
  switch (call.kind) {
    case TOwnerCall::Kind::kQuery:
    case TOwnerCall::Kind::kMgrRequest: return "";
    case TOwnerCall::Kind::kDraw: {
      const char* change = !call.drawn ? "~" : call.visibleAfter ? "+" : "-";
      return change + std::to_string(call.code) + DrawPayload(call);
    }
    case TOwnerCall::Kind::kNotification: break;
  }
  switch (call.code) {
    case Gestra::kToolNotifyActivated: return "ON";
    case Gestra::kToolNotifyDeactivated: return "OFF";
    case Gestra::kToolNotifyPhaseChanged: return "P" + std::to_string(call.phase);
    case Gestra::kToolNotifyEndOfCycle: return "END";
    case Gestra::kToolNotifyActionDone: return "A" + NotificationPayload(call);
    case Gestra::kToolNotifyFeedback: return "F" + NotificationPayload(call);
    default: return "N" + std::to_string(call.code) + NotificationPayload(call);
  }
}

std::string TToolRecorder::Log() const {
  std::string log;
  for (const auto& call : Calls()) {
    const std::string text = RenderCall(call);
    if (!text.empty()) log += (log.empty() ? "" : " ") + text;
  }
  return log;
}

std::string TToolRecorder::VisibleText() const {
  std::vector<std::string> shown;
  for (const auto& [key, call] : Visible()) shown.push_back(RenderCall(call).substr(1));
  std::sort(shown.begin(), shown.end());
  std::string text;
  for (const auto& entry : shown) text += (text.empty() ? "" : " ") + entry;
  return text;
}

std::vector<TOwnerCall> TToolRecorder::ActionsDone() const {
  std::vector<TOwnerCall> actions;
  for (const auto& call : Calls()) {
    if (call.kind == TOwnerCall::Kind::kNotification && call.code == Gestra::kToolNotifyActionDone) {
      actions.push_back(call);
    }
  }
  return actions;
}

void TToolRecorder::CaptureReached(TOwnerCall& call, const void*) {
  if (call.kind == TOwnerCall::Kind::kNotification) {
    const size_t size = call.bytes.size();
    if (size == sizeof(ToolNotifyVertexList) || size == sizeof(ToolNotifyPolyline)) {
      call.reachedPoints =
          CopyList(FieldAt<Contara::IPtrList*>(call.bytes, offsetof(ToolNotifyVertexList, vertices)));
    } else if (size == sizeof(ToolNotifyText)) {
      const auto* text = FieldAt<const char*>(call.bytes, offsetof(ToolNotifyText, text));
      if (text != nullptr) call.reachedText = text;
    }
  } else if (call.kind == TOwnerCall::Kind::kDraw) {
    if (call.code == kToolDrawSpline) {
      call.reachedPoints =
          CopyList(FieldAt<Contara::IPtrList*>(call.bytes, offsetof(ToolDrawSpline, vertices)));
    } else if (call.code == kToolDrawText) {
      const auto* text = FieldAt<const char*>(call.bytes, offsetof(ToolDrawText, text));
      if (text != nullptr) call.reachedText = text;
    }
  }
}

uint32_t TToolRecorder::DrawFlags(const TOwnerCall& call) {
  if (call.code == kToolDrawRotation || call.code == kToolDrawScaling) {
    return FieldAt<uint32_t>(call.bytes, offsetof(ToolDrawTwoPointsValue, flags));
  }
  return TRecordingOwner::DrawFlags(call);
}

std::vector<uint8_t> TToolRecorder::DrawKey(const TOwnerCall& call) {
  std::vector<uint8_t> key = TRecordingOwner::DrawKey(call);
  // Pointers are replaced by what they reach: freed and reused memory must not match.
  const auto zero = [&key](size_t recordOffset, size_t width) {
    const size_t at = recordOffset - offsetof(ToolDrawRequestHdr, kind);
    if (key.size() >= at + width) std::fill_n(key.begin() + static_cast<std::ptrdiff_t>(at), width, 0);
  };
  if (call.code == kToolDrawSpline) {
    zero(offsetof(ToolDrawSpline, vertices), sizeof(void*));
    const auto* bytes = reinterpret_cast<const uint8_t*>(call.reachedPoints.data());
    key.insert(key.end(), bytes, bytes + call.reachedPoints.size() * sizeof(ToolEventCoords));
  } else if (call.code == kToolDrawText) {
    const bool hasText = FieldAt<const char*>(call.bytes, offsetof(ToolDrawText, text)) != nullptr;
    zero(offsetof(ToolDrawText, text), sizeof(void*));
    key.push_back(hasText ? 1 : 0);
    key.insert(key.end(), call.reachedText.begin(), call.reachedText.end());
  }
  return key;
}

}  // namespace PenvaleTesting
