/*
 * Copies the data behind the records' pointers during each owner call, then renders and compares
 * calls from those copies. CaptureReached fills a call's reachedPoints or reachedText, which
 * TWriter prints and DrawKey adds to the key in place of the raw pointer. RenderCall tells the
 * payload of a notification by the size of its record and that of a draw request by its code. Log
 * and VisibleText are lists of such rendered calls.
 */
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
  // A longer record passes too, and just its leading part is copied. On false `out` is left
  // untouched, which for the callers here means uninitialised, so it must not be read.
  if (call.bytes.size() < sizeof(R)) return false;
  std::memcpy(&out, call.bytes.data(), sizeof(R));
  return true;
}

// Reads one field at a byte offset. It uses memcpy because the records are packed and 8-byte
// fields can lie unaligned, such as the list pointer at offset 12 of the spline request. A record
// too short for the field yields zero, which reads as a null pointer.
template <class T>
T FieldAt(const std::vector<uint8_t>& bytes, size_t offset) {
  T value{};
  if (bytes.size() >= offset + sizeof(T)) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// Walks the list from its first node and copies each point by value, so the result stays valid
// after the tool empties the list and frees its records. A null list gives no points.
std::vector<ToolEventCoords> CopyList(Contara::IPtrList* list) {
  std::vector<ToolEventCoords> points;
  if (list == nullptr) return points;
  Contara::IPtrList::Node* node = nullptr;
  list->GetFirst(&node);
  while (node != nullptr) {
    void* data = nullptr;
    list->GetDataEx(node, &data);
    points.push_back(*static_cast<const ToolEventCoords*>(data));
    // Starts as null, so the walk ends if GetNext writes nothing.
    Contara::IPtrList::Node* next = nullptr;
    list->GetNext(node, &next);
    node = next;
  }
  return points;
}

// Writes points, values, vertex lists and texts as the file comment of the header describes.
class TWriter {
public:
  explicit TWriter(const TOwnerCall& call) : call_(call) {}

  TWriter& Text(const char* text) {
    text_ += text;
    return *this;
  }
  TWriter& Number(uint64_t value) {
    text_ += std::to_string(value);
    return *this;
  }
  // Each point after a blank, unless it opens the text or a bracket.
  TWriter& Points(std::initializer_list<ToolEventCoords> points) {
    for (const auto& point : points) Point(point);
    return *this;
  }
  // Four significant digits turn 0.261799 into "=0.2618". The longest results, such as
  // "=-1.235e+308", are far below the 32 bytes of the buffer.
  TWriter& Value(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "=%.4g", value);
    return Blank().Text(text);
  }
  // Takes the points from the captured copy, never through the record's pointer. The brace follows
  // the previous text without a blank, as in "A{0,0 5,0}".
  TWriter& Vertices() {
    text_ += '{';
    for (const auto& point : call_.reachedPoints) Point(point);
    text_ += '}';
    return *this;
  }
  // The pointer serves only to tell a null text, written null, from an empty one, written ''. The
  // characters come from the captured copy.
  TWriter& Quoted(uint64_t pointer) {
    Blank();
    if (pointer == 0) return Text("null");
    text_ += '\'';
    text_ += call_.reachedText;
    text_ += '\'';
    return *this;
  }
  // Writes for example "0,0 -10,-2 =0.1974": anchor, direction point, angle.
  TWriter& Group(const ToolTextPointGroup& group) {
    return Points({group.anchor, group.direction}).Value(group.angle);
  }
  // Both references are written in decimal, as in "3,2 #7/4".
  TWriter& Grip(const ToolEventCoords& point, uint64_t ref1, uint32_t ref2) {
    Points({point}).Blank().Text("#").Number(ref1).Text("/").Number(ref2);
    return *this;
  }
  const std::string& Str() const { return text_; }

private:
  // Separators go in front of an item, so no trailing blank has to be removed. Text does not call
  // this, which is why literals such as " |" and " f" bring their own blank.
  TWriter& Blank() {
    if (!text_.empty() && text_.back() != '[' && text_.back() != '{') text_ += ' ';
    return *this;
  }
  void Point(const ToolEventCoords& point) {
    Blank();
    text_ += std::to_string(point.device.x);
    text_ += ',';
    text_ += std::to_string(point.device.y);
  }

  // Held by reference, so the call must outlive the writer.
  const TOwnerCall& call_;
  std::string text_;
};

// The payload of a notification, told by the record's size (and, for the two records of 132 bytes,
// by the tool that sent it).
void NotificationPayload(const TOwnerCall& call, TWriter& out) {
  // Each case proves the size of the record, so the result of As is not checked below. Two records
  // of equal size cannot both be case labels; a new one that matches an existing size has to be
  // told apart inside that case, as the zoom and select records are.
  switch (call.bytes.size()) {
    case sizeof(ToolNotificationHdr): return;
    case sizeof(ToolNotifyOnePoint): {
      ToolNotifyOnePoint r;
      As(call, r);
      out.Text("[").Points({r.p1}).Text("]");
      return;
    }
    case sizeof(ToolNotifyTwoPoints): {
      ToolNotifyTwoPoints r;
      As(call, r);
      out.Text("[").Points({r.p1, r.p2}).Text("]");
      return;
    }
    case sizeof(ToolNotifyThreePoints): {
      ToolNotifyThreePoints r;
      As(call, r);
      out.Text("[").Points({r.p1, r.p2, r.p3}).Text("]");
      return;
    }
    case sizeof(ToolNotifyFourPoints): {
      ToolNotifyFourPoints r;
      As(call, r);
      out.Text("[").Points({r.p1, r.p2, r.p3, r.p4}).Text("]");
      return;
    }
    case sizeof(ToolNotifyTwoPointsValue): {
      ToolNotifyTwoPointsValue r;
      As(call, r);
      out.Text("[").Points({r.p1, r.p2}).Value(r.value).Text("]");
      return;
    }
    case sizeof(ToolNotifyVertexList): out.Vertices(); return;
    case sizeof(ToolNotifyPolyline): {
      ToolNotifyPolyline r;
      As(call, r);
      out.Vertices().Text((r.flags & kToolFlagClosed) != 0 ? "closed" : "");
      return;
    }
    case sizeof(ToolNotifyText): {
      ToolNotifyText r;
      As(call, r);
      // Both groups are written whichever one is to be used; the leading s alone tells which. The
      // bar separates them, as in "[0,0 -10,-2 =0.1974 | ...".
      out.Text((r.flags & kToolFlagSnapped) != 0 ? "s[" : "[").Group(r.first).Text(" |").Group(r.second);
      out.Quoted(reinterpret_cast<uintptr_t>(r.text)).Text("]");
      return;
    }
    case sizeof(ToolNotifyZoom): {
      // This looks at the tool itself rather than at a copy, so the tool must still exist when the
      // call is rendered.
      if (dynamic_cast<ICADToolZoom*>(call.tool) != nullptr) {
        ToolNotifyZoom r;
        As(call, r);
        out.Text("[m").Number(r.mode).Points({r.p1, r.p2}).Text("]");
        return;
      }
      ToolNotifySelect r;
      As(call, r);
      out.Text("[").Points({r.p1, r.p2}).Text(" f").Number(r.flag).Text("]");
      return;
    }
    case sizeof(ToolNotifyHandleDrag): {
      ToolNotifyHandleDrag r;
      As(call, r);
      out.Text("[").Grip(r.point, r.handleRef1, r.handleRef2).Text("]");
      return;
    }
  }
  // A record of any other size shows up as its byte count, so a script comparison fails visibly
  // instead of reading wrong fields.
  out.Text("<").Number(call.bytes.size()).Text(" bytes>");
}

// The payload of a draw request, told by its kind.
void DrawPayload(const TOwnerCall& call, TWriter& out) {
  // Kinds that share a record layout share a case. The code does not prove the size, so As is
  // checked, and a record that is too short falls through to the byte count at the end.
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
      out.Text("[").Points({r.p1, r.p2}).Text("]");
      return;
    }
    case kToolDrawCircle3P:
    case kToolDrawArc3P: {
      ToolDrawThreePoints r;
      if (!As(call, r)) break;
      out.Text("[").Points({r.p1, r.p2, r.p3}).Text("]");
      return;
    }
    case kToolDrawRotation:
    case kToolDrawScaling: {
      ToolDrawTwoPointsValue r;
      if (!As(call, r)) break;
      out.Text("[").Points({r.p1, r.p2}).Value(r.value).Text("]");
      return;
    }
    case kToolDrawStretch: {
      ToolDrawFourPoints r;
      if (!As(call, r)) break;
      out.Text("[").Points({r.p1, r.p2, r.p3, r.p4}).Text("]");
      return;
    }
    case kToolDrawText: {
      ToolDrawText r;
      if (!As(call, r)) break;
      out.Text("[").Points({r.p1, r.p2}).Quoted(reinterpret_cast<uintptr_t>(r.text)).Value(r.angle).Text("]");
      return;
    }
    case kToolDrawGrip: {
      ToolDrawHandleDrag r;
      if (!As(call, r)) break;
      out.Text("[").Grip(r.point, r.handleRef1, r.handleRef2).Text("]");
      return;
    }
    case kToolDrawSpline: {
      ToolDrawSpline r;
      if (!As(call, r)) break;
      // Vertices first, then the pending segment: vertices (0,0) and (5,0) with the cursor at
      // (7,1) give "{0,0 5,0}[5,0 7,1]".
      out.Vertices().Text("[").Points({r.p1, r.p2}).Text("]");
      return;
    }
  }
  out.Text("<").Number(call.bytes.size()).Text(" bytes>");
}

const char* NotificationName(uint32_t code) {
  switch (code) {
    case Gestra::kToolNotifyActivated: return "ON";
    case Gestra::kToolNotifyDeactivated: return "OFF";
    case Gestra::kToolNotifyPhaseChanged: return "P";
    case Gestra::kToolNotifyEndOfCycle: return "END";
    case Gestra::kToolNotifyActionDone: return "A";
    case Gestra::kToolNotifyFeedback: return "F";
    // RenderCall adds the code number after this letter, so unnamed notifications stay
    // distinguishable.
    default: return "N";
  }
}

}  // namespace

std::string RenderPoint(const ToolEventCoords& point) {
  // An empty call, there just to satisfy the writer's reference; writing a point does not read it.
  TOwnerCall none;
  return TWriter(none).Points({point}).Str();
}

std::string RenderCall(const TOwnerCall& call) {
  TWriter out(call);
  switch (call.kind) {
    case TOwnerCall::Kind::kQuery:
    // Empty text, which Joined leaves out of the log.
    case TOwnerCall::Kind::kMgrRequest: return "";
    case TOwnerCall::Kind::kDraw:
      // The sign is exactly one character, which VisibleText relies on. A request that drew
      // nothing gets ~ whatever its visibility.
      out.Text(!call.drawn ? "~" : call.visibleAfter ? "+" : "-").Number(call.code);
      DrawPayload(call, out);
      return out.Str();
    case TOwnerCall::Kind::kNotification: break;
  }
  out.Text(NotificationName(call.code));
  switch (call.code) {
    case Gestra::kToolNotifyPhaseChanged: out.Number(static_cast<uint64_t>(call.phase)); break;
    case Gestra::kToolNotifyActionDone:
    case Gestra::kToolNotifyFeedback: NotificationPayload(call, out); break;
    case Gestra::kToolNotifyActivated:
    case Gestra::kToolNotifyDeactivated:
    case Gestra::kToolNotifyEndOfCycle: break;
    default: out.Number(call.code); NotificationPayload(call, out);
  }
  return out.Str();
}

namespace {

// The texts joined by single blanks, empty ones left out.
std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const auto& text : texts) {
    if (text.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += text;
  }
  return joined;
}

}  // namespace

std::string TToolRecorder::Log() const {
  std::vector<std::string> texts;
  for (const auto& call : Calls()) texts.push_back(RenderCall(call));
  return Joined(texts);
}

std::string TToolRecorder::VisibleText() const {
  std::vector<std::string> shown;
  // Cuts the sign, so an entry reads "10[0,0 10,0]". The entries must be draw requests: substr(1)
  // throws on the empty text of a query.
  for (const auto& [key, call] : Visible()) shown.push_back(RenderCall(call).substr(1));
  // Makes the text independent of the order in which Visible holds its entries.
  std::sort(shown.begin(), shown.end());
  return Joined(shown);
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

// Has to run while the owner is being called, since a vertex-list tool empties its list once the
// action is accepted. It reads the pointers from the copied bytes, so the raw record parameter
// stays unnamed.
void TToolRecorder::CaptureReached(TOwnerCall& call, const void*) {
  if (call.kind == TOwnerCall::Kind::kNotification) {
    const size_t size = call.bytes.size();
    if (size == sizeof(ToolNotifyVertexList) || size == sizeof(ToolNotifyPolyline)) {
      // Both records are read at the offset of ToolNotifyVertexList, so the polyline record must
      // keep its list pointer at the same place.
      call.reachedPoints =
          CopyList(FieldAt<Contara::IPtrList*>(call.bytes, offsetof(ToolNotifyVertexList, vertices)));
    } else if (size == sizeof(ToolNotifyText)) {
      const auto* text = FieldAt<const char*>(call.bytes, offsetof(ToolNotifyText, text));
      // A null text leaves reachedText as it was; Quoted and DrawKey look at the pointer to tell
      // null from empty.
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
  // These two records need their flags read by name, because padding follows them; other kinds are
  // left to the base class.
  if (call.code == kToolDrawRotation || call.code == kToolDrawScaling) {
    return FieldAt<uint32_t>(call.bytes, offsetof(ToolDrawTwoPointsValue, flags));
  }
  return TRecordingOwner::DrawFlags(call);
}

// Extends the base class's key so that two requests match when their content matches, even if the
// list or text lies at another address.
std::vector<uint8_t> TToolRecorder::DrawKey(const TOwnerCall& call) {
  std::vector<uint8_t> key = TRecordingOwner::DrawKey(call);
  // Pointers are replaced by what they reach: freed and reused memory must not match.
  const auto zero = [&key](size_t recordOffset, size_t width) {
    // The key starts at the record's kind field, not at the record's start. With kind at offset 8
    // and the spline's list pointer at 12, bytes 4 to 11 of the key are cleared.
    const size_t at = recordOffset - offsetof(ToolDrawRequestHdr, kind);
    if (key.size() >= at + width) std::fill_n(key.begin() + static_cast<std::ptrdiff_t>(at), width, 0);
  };
  if (call.code == kToolDrawSpline) {
    zero(offsetof(ToolDrawSpline, vertices), sizeof(void*));
    // The points go in as raw bytes, so a changed coordinate or an added vertex makes a different
    // key. An empty list adds nothing.
    const auto* bytes = reinterpret_cast<const uint8_t*>(call.reachedPoints.data());
    key.insert(key.end(), bytes, bytes + call.reachedPoints.size() * sizeof(ToolEventCoords));
  } else if (call.code == kToolDrawText) {
    const bool hasText = FieldAt<const char*>(call.bytes, offsetof(ToolDrawText, text)) != nullptr;
    zero(offsetof(ToolDrawText, text), sizeof(void*));
    // With the pointer zeroed, a null text and an empty one would give the same key; this byte
    // keeps them apart.
    key.push_back(hasText ? 1 : 0);
    key.insert(key.end(), call.reachedText.begin(), call.reachedText.end());
  }
  return key;
}

}  // namespace PenvaleTesting
