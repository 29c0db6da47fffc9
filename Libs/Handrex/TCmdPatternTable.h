// The constant table that describes one tool-driven handler class: which step each tool phase brings,
// the prompt and error ids of every step, the answer keys each step takes and the value kinds of
// those answers, and the variants of the pattern the class uses. The handlers run from it, and the
// data check of the shipped message lists reads the same tables.
//
// Message ids are those of the command's own message list. A prompt definition of a step must offer
// exactly the step's keys: P a point (P3 where its z is used, else P2 or P3) unless the table makes it
// a word, the keys of `realKeys` a real (type F or A), the keys of `textKeys` any text (type S, which
// takes every line: only for a step that asks for words), every other key a word (C[...]) or the empty
// line.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace Handrex {

// What a step does with the point answer P.
enum class TPointUse : uint8_t {
  kClick,         // clicks the point itself
  kDisplacement,  // clicks the tool's base point moved by the typed vector
  kDimensions,    // clicks the tool's first corner moved by the typed width and height
};

struct TCmdStep {
  uint32_t realId = 0;      // the prompt in real mode (0: the step shows none)
  uint32_t logicId = 0;     // the prompt in logic mode; the same id where the class knows one mode
  uint32_t errorId = 0;     // printed, with the prompt again, for a line that matches no answer
  std::string_view keys{};  // the answer keys the step takes; matched answers of other keys do nothing
  TPointUse pointUse = TPointUse::kClick;
};

// Where a point given at a tool phase (typed or clicked) may lie, against the points before it: the
// tool's known point phase - 1 is the one before. "Apart" is within the precision the points were given
// in (Fundal/PointPrecision.h): a typed coordinate's rounding, a clicked point's screen pixel; judged in
// image and in real coordinates, since the figure keeps both.
enum class TPointRule : uint8_t {
  kAny,          // anywhere
  kApart,        // apart from the one before (no line of no length, no circle of no radius, no vertex
                 // twice, no edit from its base onto its base)
  kSidesApart,   // apart from the one before in x and in y (no rectangle of no area)
  kOffTheLine,   // kApart, and at phase 2 off the line through the two before (an arc)
  kPixelApart,   // at least an image pixel from the one before: a mark on the image itself, whose pixels
                 // are what it is given in
  kKeepsFigures, // kApart, and no figure the edit reshapes is left without size (the window judges)
};

enum class TCoordUse : uint8_t {
  kRealOrLogic,  // real coordinates when the window has a roto-translation, switched by L and R
  kImage,        // image coordinates only: points clicked with z 0 and flag 1
};

struct TCmdPatternTable {
  std::array<int8_t, 4> stepOfPhase{-1, -1, -1, -1};  // the step a tool phase 0-3 brings; -1 keeps it
  std::span<const TCmdStep> steps{};                  // by step number
  std::string_view realKeys{};                        // keys answered with a real
  std::string_view textKeys{};                        // keys answered with any line of text (type S)
  TCoordUse coords = TCoordUse::kRealOrLogic;
  uint32_t refusalId = 0;     // printed after R when the window has no roto-translation (0: none)
  std::array<TPointRule, 4> pointRules{};  // by tool phase 0-3
  // Printed, with the prompt again, for a point the phase's rule refuses; the tool never sees it.
  uint32_t refusedPointId = 0;
  // Printed instead for a point kKeepsFigures refuses because a figure would lose its size.
  uint32_t figureRefusedId = 0;
  // A value's point lies the value's distance from the point before it (a circle's radius from its
  // centre): a value that leaves them within a thousandth of a pixel, in the image or in the world, is
  // refused naming it (Fundal::IndistinctDistance), the figure being no more than a point.
  bool valueIsDistance = false;
  uint32_t enteredStep = 0;   // the step entered by the answer D (0: none); its I goes back without Escape
  uint32_t basePoint = 0;     // the tool's known point a displacement is added to
  uint32_t defaultStep = 0;   // the step whose prompts show a default in their one "%s" (0: none)
  uint32_t defaultlessId = 0; // that step's prompt when the class has no default to show (0: none)
  bool zFromPoint = false;    // the answer P gives its z in every mode (the Z and elevation handlers)
  bool pointIsWord = false;   // P is a word, not a point (the PN handlers' "positive")
  bool ignoresLines = false;  // typed lines are matched and then ignored: no error, no prompt
  std::span<const uint32_t> lines{};        // further messages the class prints as they stand
  std::span<const uint32_t> filledLines{};  // further messages whose one "%s" the class fills
};

}  // namespace Handrex
