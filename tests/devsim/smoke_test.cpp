/*
 * Sends command 3 to a fresh simulated device, checks the size of the answer, then the model's
 * mid-scale values: 50 % of the loop span is 12 mA.
 */
#include "tests/devsim/hart_master.h"

namespace devsim::testing {
namespace {

class Smoke : public DeviceTest {};

TEST_F(Smoke, Identify)
{
    auto a = master->Send(3);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->code, 0);
    EXPECT_EQ(a->data.size(), 24u);
    EXPECT_NEAR(AsDouble(sim->Get("PV_MA")), 12.0, 1e-3);
    EXPECT_NEAR(AsDouble(sim->Get("MEAS1")), 50.0, 1e-3);
    EXPECT_NEAR(AsDouble(sim->Get("PV_EQ")), 7.951, 1e-3);
    EXPECT_NEAR(AsDouble(sim->Get("FORCE_EQ")), 21.4499, 1e-3);
    EXPECT_NEAR(AsDouble(sim->Get("RAWINP")), 54.682, 1e-3);
}

}  // namespace
}  // namespace devsim::testing
