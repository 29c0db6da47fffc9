// The camera-calibration rectifier. Other libraries construct it with `new IVantorImageRectifierCCImp()`
// (camera record of size sizeof, valid 0; no images; principal point (-1, -1); white background;
// nearest pixel; enlargement at most 4; scaling factors 1.0; no known measures) and free it through
// the base object model; it releases its images when it goes.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/TOwnedPtr.h"
#include "VantorLib/IVantorImageRectifierCC.h"
#include "VantorLib/TVantorMeasureTable.h"
#include "VantorLib/TVantorRectifierSlots.h"

namespace VantorLib {

class IVantorRectificationGridCCImp;

// Why the last scale fit of the known measures failed (kScaleFitSound: it did not), and the measure it
// names, by its index in the order added (-1 for a fault of the measures together).
inline constexpr int32_t kScaleFitSound = 0;
inline constexpr int32_t kScaleFitEndOffPlane = 1; // an end maps to no point of the plane: on its horizon or beyond
inline constexpr int32_t kScaleFitNoScale = 2;     // its length over its extent on the plane is 0, subnormal or infinite
inline constexpr int32_t kScaleFitUnsound = 3;     // the measures together fit to scales no ratio can be taken of
inline constexpr int32_t kScaleFitTooMany = 4;     // more measures than one fit takes (ScaleFitCapacity)
struct TScaleFitFault {
  int32_t reason = kScaleFitSound;
  int64_t measure = -1;
};

class IVantorImageRectifierCCImp : public TVantorRectifierSlots<IVantorImageRectifierCC>,
                                   public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID; // answers IVantorImageRectifierCC

  IVantorImageRectifierCCImp();

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t SetupGridder(IVantorRectificationGrid** grid) override;
  int32_t Compute(TVantorProgressProc callback, void* user, Fundal::T_POINT2D* corners) override;

  int32_t GetCameraCalibration(TVantorMathCameraCalibration* cc) override;
  int32_t SetCameraCalibration(const TVantorMathCameraCalibration* cc) override;
  int32_t ClearMeasures() override;
  int32_t AddKnownMeasure(const VantorImgRectifiedKMs* measure, uint32_t* index) override;
  int32_t GetKnownMeasure(uint32_t index, VantorImgRectifiedKMs* measure) override;
  int32_t GetKnowmMeasureCount(uint32_t* count, uint32_t* capacity) override;
  int32_t ComputeScalingFactors() override;

  // Why the last ComputeScalingFactors (also within Compute) failed in its fit; kScaleFitSound after
  // one that fitted, or failed before the fit (images, camera, grid, memory).
  TScaleFitFault ScaleFitFault() const { return fault_; }

  // How many known measures one scale fit takes: the fewer of the measure table's slots and the
  // fitting transform's own. A fit given more fails with kScaleFitTooMany. 0 when memory is short.
  static uint32_t ScaleFitCapacity();

private:
  using TGridPtr = Fundal::TOwnedPtr<IVantorRectificationGridCCImp>;

  // How a grid gets the camera.
  auto SetCamera() const;
  // SetupGridder behind the interface: the grid stays the caller's to free.
  int32_t MakeGrid(TGridPtr& grid);
  // Both images and a valid camera.
  bool Ready() const;
  // The fitted x and y scales of the result, from the known measures carried through `grid`; an axis
  // no measure runs along has scale 0. A failure of the fit itself sets fault_.
  int32_t FitScales(IVantorRectificationGridCCImp& grid, double& sx, double& sy);
  int32_t FitFailed(int32_t reason, int64_t measure);

  TVantorMathCameraCalibration camera_{};
  TVantorMeasureTable<VantorImgRectifiedKMs, kKnownMeasureCapacity> measures_;
  TScaleFitFault fault_;
};

} // namespace VantorLib
