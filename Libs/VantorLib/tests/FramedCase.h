// A georeference case framed as the Georeferencing wizard frames it: its control points on a new
// rectified image whose corners are the photo's, fitted by the case's model through the image's judge.
#pragma once

#include "Fundal/ResultCodes.h"
#include "Pictal/IGfxRotoTrans.h"
#include "Pictal/tests/RotoTransScene.h"
#include "VantorLib/IVantorRectifiedImageImp.h"
#include "VantorProjectFixtures.h"

#include <gtest/gtest.h>

namespace VantorLib::Testing {

struct TFramedCase {
  TRectifiedRig rig;
  int32_t code = Fundal::kFailed;
  Pictal::IGfxRotoTrans* rotoTrans = nullptr;

  explicit TFramedCase(const Pictal::Testing::TGeorefCase& c) {
    IVantorRectifiedImage& image = *rig.rectified;
    EXPECT_EQ(image.SetTrapezium(c.corners), Fundal::kOk);
    for (size_t i = 0; i < c.pixels.size(); ++i)
      AddControlPoint(image, "P", i + 1, c.pixels[i], {c.worlds[i].x, c.worlds[i].y, 3.25});
    const bool bilinear = c.model == Pictal::Testing::kBilinear;
    code = image.CalcRotoTrans(bilinear ? kRotoTransByPointsBilinear : kRotoTransByPointsAffine, &rotoTrans);
  }
  ~TFramedCase() {
    if (rotoTrans != nullptr) rotoTrans->Release();
  }
  TFramedCase(const TFramedCase&) = delete;
  TFramedCase& operator=(const TFramedCase&) = delete;
  int32_t Fault() const { return dynamic_cast<IVantorRectifiedImageImp&>(*rig.rectified).RotoTransFault(); }
  const TFitVerdict& Verdict() const { return dynamic_cast<IVantorRectifiedImageImp&>(*rig.rectified).FramingVerdict(); }
};

} // namespace VantorLib::Testing
