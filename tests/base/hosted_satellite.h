// The tests' presentation objects hosted as a frame hosts them (tests/po/hosted_po.h), with the
// product's satellite on the test program's own resource chain, so the tests' expected texts
// load as the library's do.
#pragma once

#include "tests/base/satellite_fixture.h"
#include "tests/po/hosted_po.h"

namespace basetest {

class HostedWithSatellite : public potest::HostedPO {
protected:
    void SetUp() override
    {
        potest::HostedPO::SetUp();
        satellite.Load();
    }
    void TearDown() override
    {
        potest::HostedPO::TearDown();
        satellite.Unload();
    }
    ProgramSatellite satellite;
};

}  // namespace basetest
