// The multi-polygon triangulator. Clients construct it with `new ITINMultiPolyTriangulatorImp()` and
// free it through the base object model, which releases every held object.
#pragma once

#include "Contara/IPtrList.h"
#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Trimesa/ITINMultiPolyTriangulator.h"
#include "Trimesa/ITINPoints.h"
#include "Trimesa/ITINTrgList.h"
#include "Trimesa/TINPolygons.h"

namespace Trimesa {

class ITINMultiPolyTriangulatorImp : public ITINMultiPolyTriangulator,
                                     public virtual Fundal::IStdDataInterfaceImp {
 public:
  static const char* const ClassID;
  static constexpr uint32_t kMaxPolys = 256;

  ITINMultiPolyTriangulatorImp();
  ~ITINMultiPolyTriangulatorImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetPoints(ITINPoints** out) override;
  int32_t SetPoints(ITINPoints* points) override;
  int32_t GetTriangles(ITINTrgList** out) override;
  int32_t SetTriangles(ITINTrgList* trgs) override;
  int32_t ClearPolys() override;
  int32_t GetPolyCount(uint32_t* out) override;
  int32_t AddPoly(Contara::IPtrList* polygon, uint32_t* index) override;
  int32_t GetPoly(uint32_t index, Contara::IPtrList** out) override;
  int32_t SetPoly(uint32_t index, Contara::IPtrList* polygon) override;
  int32_t DelPoly(uint32_t index) override;
  int32_t CheckPolyOrder(Contara::IPtrList* polygon, uint32_t* order) override;
  int32_t Execute(uint32_t flags, Contara::IPtrList* ears) override;

  // -- Steps of Execute ----------------------------------------------------------------------------
  int32_t ClonePoly(Contara::IPtrList* polygon, Contara::IPtrList** copy);
  // The union of the held polygons: the first, counter-clockwise, with every further one (clockwise)
  // joined in through a connection diagonal. kNo (*out null) when a hole cannot be connected.
  int32_t BuildPolysUnion(Contara::IPtrList** out);
  // The visit that appends a handle to the union (user: the union); 0 stops at a failing append.
  static int32_t PolyConcatCB(void* handle, void* user, Contara::TPtrListNodeType_Dummy* node);
  // The first i of the union and j of the hole whose triangle (U[i], H[j], H[j + 1]) CheckIsGoodTrg
  // accepts; kNo with both -1 when there is none.
  int32_t FindConnectionDiagonal(Contara::IPtrList* united, Contara::IPtrList* hole, uint32_t* i,
                                 uint32_t* j);
  // Inserts after U[i] the hole from H[j] round to H[j] again, then U[i] once more: U[0] .. U[i], H[j] ..
  // H[j - 1], H[j], U[i], U[i + 1] ..; *inserted (optional, 0 first) counts the hole vertices inserted.
  int32_t ConnectPolys(Contara::IPtrList* united, Contara::IPtrList* hole, uint32_t i, uint32_t j,
                       uint32_t* inserted);
  int32_t CheckPtInsideTrg(void* point, void* const* trg);
  static int32_t CheckAnyPtInsideTrgCB(void* vertex, void* user, Contara::TPtrListNodeType_Dummy* node);
  // Answers 0: the sides of a connection triangle are not tested against the polygons' edges.
  int32_t CheckTrgNotIntersectsPolys(void* const* trg);
  // kOk when the triangle is clockwise and no vertex of a held polygon but its own lies strictly inside.
  int32_t CheckIsGoodTrg(void* const* trg);
  // Runs the polygon triangulator over the union.
  int32_t TriangulatePolysUnion(Contara::IPtrList* united, Contara::IPtrList* ears);

 private:
  TTINTriangulatorLists lists_;
  Contara::IPtrList* polys_[kMaxPolys] = {};
  uint32_t count_ = 0;
};

} // namespace Trimesa
