// Handlers living through the command manager and real tools in fake image windows: started typed and
// from the tool, suspended, resumed, cancelled, ended by their tools and by closing the window.
#include <gtest/gtest.h>

#include "HandrexFixtures.h"

namespace Handrex {
namespace {

using HandrexTesting::THandrexRig;

TEST(HandlerLifecycle, TypedLineDrawsThroughItsTool) {
  THandrexRig rig(kCmdsDir, "ENG");
  rig.Open(TWindowKind::kRectifiedImage);
  rig.Journal();
  rig.Type("line");
  rig.Type("0,0");
  rig.Type("10,0");
  EXPECT_EQ(rig.Journal(), (Journal{"Select(_v_line)", "P1001", "Click(d=0,0 l=0,0 r=0,0,0)", "P1003",
                                    "Click(d=10,0 l=10,0 r=10,0,0)", "Done(_v_line|A[0,0 10,0])", "P1001"}));
}

} // namespace
} // namespace Handrex
