// The handlers of the drawing commands: point, line, polyline, polygon, rectangle, square, spline,
// free hand, two- and three-point circle, three-point arc, text and construction line. Each prompts
// the phases of its tool and replays typed answers to it; the window turns the finished tool into an
// entity. Ids from 1000 (the construction line of a rectified image from 2000: both construction-line
// classes read one list).
//
// Departures from the pattern:
// - Circle3P, C at step 1: application command 579 (the two-point circle); Circle2P, C at step 1:
//   580 (the three-point circle). The tools switch inside the call, so nothing is prompted after it.
// - Circle2P, N (a radius r) at step 2: the point r to the right of the centre (known point 0), clicked
//   as a value; a radius not above 0 (or not finite) prints 1006 naming it and asks again, nothing
//   sent, and one whose rim falls on the centre within the coordinates' rounding, in the image or in
//   the world, prints 23150 naming it and asks again.
// - Pline, C and F at step 2: a finish action, closed for C; when the tool refuses it, message 1006
//   (C) or 1005 (F) and the prompt again. Pgon, C: the closed finish, 1005 on refusal.
// - Spline, F at step 2: the space key, 1005 on refusal; C: application command 668 (close figure)
//   dispatched upwards from the window's context, then the prompt again.
// - Rect: D at step 2 enters step 3, where P gives the width and height: below 1e-5 in either
//   message 1006 (nothing else); otherwise the first corner (known point 0) moved by them is clicked.
// - XLine2 and XLine, at step 2 from the first point B (known point 0): H clicks B + (20, 0), V
//   B + (0, 20) (keeping B's z in real mode), A (degrees) B + 20 (cos, sin) with z 0, each clicked as
//   a value (a direction, not a place the window judges: TPatternCmdHandler). XLine works in
//   image coordinates only; XLine2 prints 2005 when R finds no roto-translation.
// - Text: step 3, the words (1005 with the tool's text as the default, 1006 without one), comes before
//   the anchor: the tool's phase 0 brings it, its words bring step 1. No words to keep, or words of
//   blanks only: message 1007 and the question again; words longer than an answer holds
//   (Ordonna::kAnswerTextSize - 1 bytes): message 1008 with that limit and the question again, nothing
//   kept.
// - Every figure refuses, with its message, a point that would leave it without size (TPointRule),
//   within the precision its points were given in (a typed coordinate's rounding, a click's screen
//   pixel): a line's, a circle's or a construction line's second point on the first, a rectangle's or
//   square's corner on the first's x or y, a vertex of a polyline, polygon or spline on the last, an
//   arc's points on each other or on one line.
#pragma once

#include <string>

#include "Handrex/TTableCmdHandler.h"

namespace Penvale {
class ICADToolText;
}

namespace Handrex {

extern const TCmdPatternTable kPointTable;
extern const TCmdPatternTable kLineTable;
extern const TCmdPatternTable kPlineTable;
extern const TCmdPatternTable kPgonTable;
extern const TCmdPatternTable kRectTable;
extern const TCmdPatternTable kSquareTable;
extern const TCmdPatternTable kSplineTable;
extern const TCmdPatternTable kFreeHandTable;
extern const TCmdPatternTable kCircle2PTable;
extern const TCmdPatternTable kCircle3PTable;
extern const TCmdPatternTable kArc3PTable;
extern const TCmdPatternTable kTextTable;
extern const TCmdPatternTable kXLine2Table;
extern const TCmdPatternTable kXLineTable;

class ICHPoint final : public TTableCmdHandler<ICHPoint, kPointTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHLine final : public TTableCmdHandler<ICHLine, kLineTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHPline final : public TTableCmdHandler<ICHPline, kPlineTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
};

class ICHPgon final : public TTableCmdHandler<ICHPgon, kPgonTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
};

class ICHRect final : public TTableCmdHandler<ICHRect, kRectTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
};

class ICHSquare final : public TTableCmdHandler<ICHSquare, kSquareTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHSpline final : public TTableCmdHandler<ICHSpline, kSplineTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
};

class ICHFreeHand final : public TTableCmdHandler<ICHFreeHand, kFreeHandTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHCircle2P final : public TTableCmdHandler<ICHCircle2P, kCircle2PTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
};

class ICHCircle3P final : public TTableCmdHandler<ICHCircle3P, kCircle3PTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
};

class ICHArc3P final : public TTableCmdHandler<ICHArc3P, kArc3PTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

// The text asks for its words before its two points: typed words become the tool's text, an empty
// line keeps the tool's text (the text toolbar's, or the last one typed). With no words to keep, or
// words of blanks only, message 1007 and the question again: no text is made without words.
class ICHText final : public TTableCmdHandler<ICHText, kTextTable> {
 public:
  using TTableCmdHandler::TTableCmdHandler;

  // Words longer than an answer holds are refused whole, with the limit, instead of being cut.
  int32_t InternalHandleUserInput(const char* line) override;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
  // The tool's text; none when it has no text.
  bool PromptDefault(Ordonna::TApplyPromptDefExtra& extra) override;

 private:
  Penvale::ICADToolText* TextTool() const;
  // The tool's text; empty without one.
  std::string ToolText() const;
};

// The direction answers H, V and A both construction-line classes share.
class TXLineCmdHandler : public TPatternCmdHandler {
 public:
  using TPatternCmdHandler::TPatternCmdHandler;

 protected:
  void HandleAnswer(const Ordonna::TCmdHandlerParsedAnswer& answer) override;
};

class ICHXLine2 final : public TTableCmdHandler<ICHXLine2, kXLine2Table, TXLineCmdHandler> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

class ICHXLine final : public TTableCmdHandler<ICHXLine, kXLineTable, TXLineCmdHandler> {
 public:
  using TTableCmdHandler::TTableCmdHandler;
};

}  // namespace Handrex
