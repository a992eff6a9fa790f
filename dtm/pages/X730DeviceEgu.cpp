// The transmitter's input unit list.
#include "dtm/pages/X730DeviceEgu.h"

namespace {

constexpr const char* kUnitNames =
    "inH2O~mmH2O~mmHg~psi~bar~mbar~PA~kPA~CuFt/min~gal/min~l/min~CuMtr/hr~mtr/s~gal/s~l/s~CuFt/s~CuMtr/s~mV~mA~gal~"
    "liter~CuMtr~ft~meters~in~cm~mm~%~g/s~g/min~g/hr~kg/s~kg/min~kg/hr~g/CuCm~kg/CuMtr~lb/gal~N~kg~";

// Units per bar for the pressure units; the others are not converted.
constexpr float kFactors[CX730DeviceEgu::kUnitCount] = {
    401.47f, 10197.4f, 750.06f, 14.50377f, 1.0f, 1000.0f, 100000.0f, 100.0f,
    1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
    1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
};

}  // namespace

CX730DeviceEgu::CX730DeviceEgu(OrvFDT::FDTXmtrDoc* doc) : CDeviceEgu(doc)
{
    CStringArray names;
    ParseEguString(kUnitNames, names);
    Init(names, kFactors, kUnitCount, 0, nullptr);
    m_fFactor = 1.0f;
}

CX730DeviceEgu::~CX730DeviceEgu() = default;
