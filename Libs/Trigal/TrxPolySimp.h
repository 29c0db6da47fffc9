// Approximates an open chain of 2D points by consecutive straight lines: the chain is cut into runs,
// each run gets a least-squares line, and rounds of splitting, border moves and merging refine the
// cut. Call order: AddBasePt for the whole chain, Execute, then read lines or points; Clear before
// a new chain.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"

namespace Contara {
class IRecList;
struct TRecListNodeType_Dummy;
} // namespace Contara

namespace Trigal {

class T_POLYSIMPLIFIER;

// One fitted run: A*x + B*y + C = 0 with (A, B) of unit length, or all zero when no line could be
// fitted; ResSum is the sum of the run points' distances from the line, ResMean its mean.
struct TPolySimpLine {
  Contara::IRecList* Pts; // the run's T_POINT2D points, owned by the simplifier
  Fundal::T_POINT2D Centroid;
  double A;
  double B;
  double C;
  double ResSum;
  double ResMean;
};

// Called after every refinement round with the number of that round (from 1); false asks to stop.
using TPolySimpCallback = bool (*)(T_POLYSIMPLIFIER* simplifier, uintptr_t userData, uint32_t round);

inline constexpr uint32_t kPolySimpMoveBorders = 1;  // move points across run borders
inline constexpr uint32_t kPolySimpMerge = 2;        // merge nearly parallel, close neighbours
inline constexpr uint32_t kPolySimpRelaxMerge = 4;   // any angle below 90 degrees counts as parallel

struct TPolySimpParms {
  double Tolerance;       // largest acceptable mean distance of a run from its line; < 0: automatic
  uint32_t MaxIterations; // bound on the rounds driven by splits; 0: the number of base points
  uint32_t Flags;         // kPolySimp... bits
  TPolySimpCallback Callback; // may be null
  uintptr_t UserData;     // handed to the callback
};

class T_POLYSIMPLIFIER {
public:
  T_POLYSIMPLIFIER();
  virtual ~T_POLYSIMPLIFIER();
  T_POLYSIMPLIFIER(const T_POLYSIMPLIFIER&) = delete;
  T_POLYSIMPLIFIER& operator=(const T_POLYSIMPLIFIER&) = delete;

  // Drops the lines and the base points.
  void Clear();
  // Appends a point to the chain; answers its index, or -1 when it could not be stored.
  int32_t AddBasePt(const Fundal::T_POINT2D* point);
  uint32_t GetBastPtCount() const;
  // The stored point, or null when the index is out of range.
  Fundal::T_POINT2D* GetBasePt(uint32_t index) const;

  // Simplifies the chain, replacing any earlier result. False when the callback's last answer was
  // false (or memory ran out), else true.
  bool Execute(const TPolySimpParms* parms);
  // Drops the lines (with their run point lists).
  void ClearSimp();

  uint32_t GetSimpLnCount() const;
  // Copies line `index` out; its Pts stays owned by the simplifier and lives until the lines change.
  bool GetSimpLn(uint32_t index, TPolySimpLine* out) const;
  // Two points per line: even indices the run's first point, odd ones its last, moved onto the line.
  uint32_t GetSimpPtCount() const;
  bool GetSimpPt(uint32_t index, Fundal::T_POINT2D* out) const;
  // Lines + 1 points (0 without lines): the chain's ends on their lines and, between two lines, the
  // midpoint of the one's last and the other's first point on their lines.
  uint32_t GetSimpPtCountEx() const;
  bool GetSimpPtEx(uint32_t index, Fundal::T_POINT2D* out) const;
  // True when the Ex pair describes the chain better: no base points, or point spacing so uneven
  // that the mean squared step exceeds four times the smallest one.
  bool SuggestGetOrGetEx() const;

  // Clear procedure of the line list: frees the run point list of a removed line record.
  static void ListListClearProc(void* record, Contara::TRecListNodeType_Dummy* node, void* user);

private:
  struct LineRec;
  bool StoreRun(Contara::IRecList* run, const TPolySimpLine& fit, uint32_t mergeCount, uint32_t at);
  LineRec* Line(uint32_t index) const;
  bool Split(uint32_t index);
  // True when a point met the condition to move (whether or not the move could be stored).
  bool MoveBorder(uint32_t index);
  bool MergePass(double angleLimit, double tolerance, bool relaxed, bool strict);
  void Merge(uint32_t index);
  bool FirstCut(double tolerance);

  Contara::IRecList* basePts_;
  Contara::IRecList* lines_;
};

} // namespace Trigal
