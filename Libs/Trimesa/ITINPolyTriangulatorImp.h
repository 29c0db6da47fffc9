// The polygon triangulator. Clients construct it with `new ITINPolyTriangulatorImp()`, give it a point
// list, a triangle list (with its edge list) and a polygon, and free it through the base object model.
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Trimesa/ITINPoints.h"
#include "Trimesa/ITINPolyTriangulator.h"
#include "Trimesa/ITINTrgList.h"
#include "Trimesa/TINPolygons.h"

namespace Trimesa {

class ITINPolyTriangulatorImp : public ITINPolyTriangulator, public virtual Fundal::IStdDataInterfaceImp {
 public:
  static const char* const ClassID;

  ITINPolyTriangulatorImp();
  ~ITINPolyTriangulatorImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetPoints(ITINPoints** out) override;
  int32_t SetPoints(ITINPoints* points) override;
  int32_t GetTriangles(ITINTrgList** out) override;
  int32_t SetTriangles(ITINTrgList* trgs) override;
  int32_t GetPoly(Contara::IPtrList** out) override;
  int32_t SetPoly(Contara::IPtrList* polygon) override;
  int32_t Execute(Contara::IPtrList* ears) override;

  // -- Steps of Execute ----------------------------------------------------------------------------
  // A new list with the polygon's handles. kInvalidArg (*copy null) for a null argument; kOutOfMemory.
  int32_t ClonePoly(Contara::IPtrList* polygon, Contara::IPtrList** copy);
  // 0 clockwise, 1 counter-clockwise, 2 undecided, by the majority of the turns (three vertices: by
  // their one turn). kInvalidArg for a null polygon.
  int32_t CheckPolyOrder(Contara::IPtrList* polygon, uint32_t* order);
  // The handles at positions start, start + 1 and start + 2 (modulo the count); all null on failure.
  int32_t Get3Points(Contara::IPtrList* polygon, uint32_t start, void** ear);
  // kOk when the point lies strictly inside the clockwise ear, else kNo.
  int32_t CheckPtInsideTrg(void* point, void* const* ear);
  // The polygon visit of CheckIsGoodTrg (user: a TEarVisit of TINPolygons.h).
  static int32_t CheckAnyPtInsideTrgCB(void* vertex, void* user, Contara::TPtrListNodeType_Dummy* node);
  // kOk when the ear can be cut: a clockwise turn with no other vertex of `polygon` strictly inside.
  int32_t CheckIsGoodTrg(Contara::IPtrList* polygon, void* const* ear);
  // Forces the clockwise ear into the TIN: its points are inserted and its sides forced as constraint
  // edges; its triangle goes to `ears` (optional) when it came into being (a TIN point inside the ear
  // or a side crossing a constraint prevents it). kNo when a point lies outside the TIN.
  int32_t AddThisTrg(void* const* ear, Contara::IPtrList* ears);

 private:
  int32_t CutEars(Contara::IPtrList* copy, Contara::IPtrList* ears);

  TTINTriangulatorLists lists_;
  Fundal::TRefPtr<Contara::IPtrList> polygon_;
};

} // namespace Trimesa
