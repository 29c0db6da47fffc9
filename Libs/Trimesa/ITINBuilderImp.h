// The TIN builder. Clients construct it with `new ITINBuilderImp()` (a new edge and triangle list) or
// `new ITINBuilderImp(trgs)`, which takes over the caller's reference to a triangle list of this
// library and builds into it and its point and edge lists; free it through the base object model.
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Trimesa/ITINBuilder.h"
#include "Trimesa/ITINTrgListImp.h"
#include "Trimesa/TTINPendingPoints.h"

namespace Trimesa {

class ITINBuilderImp : public ITINBuilder, public virtual Fundal::IStdDataInterfaceImp {
 public:
  static const char* const ClassID;
  // The factor of BuildBigTriangle: the enclosing triangle's inscribed circle has this many times the
  // radius of the box's circumcircle.
  static constexpr double kEnclosingFactor = 3.0;

  ITINBuilderImp();
  explicit ITINBuilderImp(ITINTrgList* trgs);
  ~ITINBuilderImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t Clear() override;
  int32_t GetPoints(ITINPoints** out) override;
  int32_t SetPoints(ITINPoints* points) override;
  int32_t CheckOption(uint32_t option) override;
  int32_t SetOption(uint32_t option, int32_t on) override;
  int32_t GetCallback(uint32_t index, TTINBuilderCallback* proc, void** user) override;
  int32_t SetCallback(uint32_t index, TTINBuilderCallback proc, void* user) override;
  int32_t Execute(ITINConstraintSet* constraints, uint32_t* diag) override;
  int32_t GetTINHolder(ITINHolder** out) override;
  int32_t DebugExportToDXF(void* dxf) override;

  // -- Steps of Execute ------------------------------------------------------------------------
  // BuildEnclosingTriangle over the build's box with kEnclosingFactor.
  int32_t BuildBigTriangle();
  // An equilateral triangle whose inscribed circle has `factor` times the radius of the box's
  // circumcircle (or `factor` itself for a box of no extent), added as three points, three edges and a
  // triangle; the points' handles become the enclosing points.
  int32_t BuildEnclosingTriangle(const Fundal::T_POINT3D& minimum, const Fundal::T_POINT3D& maximum,
                                 double factor);
  // The three corners BuildEnclosingTriangle adds for a box and a factor, in their order.
  static void EnclosingCorners(const Fundal::T_POINT3D& minimum, const Fundal::T_POINT3D& maximum,
                               double factor, Fundal::T_POINT2D* corners);
  // Counts the points inside each active outer boundary into their threshold and those strictly
  // inside each active hole into their counter, then excludes (flags bit 31) every point whose counter
  // reached its threshold. kFailed when a polygon test fails.
  int32_t MarkPointsDueConstraints(ITINConstraintSet* constraints);
  // One constraint's part of the marking: pass 0 outer boundaries, pass 1 holes.
  int32_t MarkPointsDueSingleConstraint(const TTINConstraintData& constraint, int pass);
  // Forces every active constraint in index order; its points then carry flags bit 30 (but for those
  // the forcing left without triangles). kNo when callback 1 cancels.
  int32_t TriangulateConstraints(ITINConstraintSet* constraints);
  // Inserts the points left along the Hilbert curve over their box, optimising every 7 to 17
  // insertions. kNo when callback 2, 0 or 3 cancels.
  int32_t BuildUnconstrainedTIN();
  // Removes the triangles inside active holes and outside active outer boundaries.
  int32_t RemoveTrgsInOutsideConstraints(ITINConstraintSet* constraints);
  // The clear procedure of the new-triangle list: nothing to free.
  static void NewTrianglesClearProc(void* trg, Contara::TPtrListNodeType_Dummy* node, void* user);
  // Orders two point handles by their cells in a 50 by 50 grid over the build's box, row by row
  // (user: the builder); not used by the build.
  static int32_t PtsPartialSortProc(void* first, void* second, void* user);
  // How many constraint segments the last Execute could not force and left out.
  uint32_t SkippedSegments() const { return skippedSegments_; }

 private:
  struct TCallback {
    TTINBuilderCallback proc = nullptr;
    void* user = nullptr;
  };

  // Calls the callback of `kind` (when set) with a record `fill` completes; false when it cancels.
  template <class Fill>
  bool Report(uint32_t kind, Fill fill);
  int32_t Build(ITINConstraintSet* constraints);
  void ResetBuildData();
  // Sizes the hint grid for `count` points to insert.
  void SizeGrid(uint32_t count);
  // The build's box over the points with a finite position (the point list's box is not finite when
  // a coordinate is infinite).
  static bool Finite(const Fundal::T_POINT3D& p);
  void FiniteBox();
  void DeleteEnclosingPoints();
  int32_t Optimize(TTINTrgQueue& work);
  // Calls fn(constraint record) for every constraint in index order with its point list lent; stops
  // at the first answer that is not kOk.
  template <class Fn>
  int32_t ForEachConstraint(ITINConstraintSet* constraints, Fn fn);

  uint32_t options_ = 1;
  TCallback callbacks_[4];
  Fundal::TRefPtr<ITINPointsImp> points_;
  Fundal::TRefPtr<ITINEdgeListImp> edges_;
  Fundal::TRefPtr<ITINTrgListImp> trgs_;
  TTINPendingPoints pending_;  // the handle list, without the three enclosing points
  Fundal::T_POINT3D boxMin_{0, 0, 0}, boxMax_{0, 0, 0};
  void* enclosingTrg_ = nullptr;
  uint32_t skippedSegments_ = 0;
  void* enclosing_[3] = {nullptr, nullptr, nullptr};
};

} // namespace Trimesa
