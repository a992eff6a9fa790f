// The ready-made unit lists: temperature, pressure, and the HART pressure and flow lists
// whose units carry HART unit codes. Each constructor fills its list; a list whose names
// cannot be loaded stays empty.
#pragma once

#include "base/egu/deviceegu.h"

// °C, °F, K, °R over kelvin; °C selected.
class CDeviceEguTemperature : public CDeviceEgu {
public:
    explicit CDeviceEguTemperature(OrvFDT::FDTXmtrDoc* doc);
    using CDeviceEgu::Init;

private:
    TypeFunctionOutcome Init();
};

// psig, kPa, bar over psig; psig selected.
class CDeviceEguPressure : public CDeviceEgu {
public:
    explicit CDeviceEguPressure(OrvFDT::FDTXmtrDoc* doc);
    using CDeviceEgu::Init;

private:
    TypeFunctionOutcome Init();
};

// The HART pressure units over psi (names: string 34693); psi selected.
class CDeviceEguHartPressure : public CDeviceEgu {
public:
    explicit CDeviceEguHartPressure(OrvFDT::FDTXmtrDoc* doc);
    using CDeviceEgu::Init;

    // The HART code of the current unit; 253 ("special") for the custom unit.
    BYTE GetSelectionCode();
    // Selects the unit of a HART code. An unknown code fails with 'strict', else selects bar.
    TypeFunctionOutcome SetSelectionCode(BYTE code, bool strict);

private:
    TypeFunctionOutcome Init();
};

// The HART flow units over US gallons per minute (names: string 34516); percent selected.
class CDeviceEguHartPressureSq : public CDeviceEgu {
public:
    explicit CDeviceEguHartPressureSq(OrvFDT::FDTXmtrDoc* doc);
    using CDeviceEgu::Init;

    // The HART code of the current unit; 253 ("special") for the custom unit.
    BYTE GetSelectionCode();
    // Selects the unit of a HART code. An unknown code fails with 'strict', else selects
    // percent.
    TypeFunctionOutcome SetSelectionCode(BYTE code, bool strict);

private:
    TypeFunctionOutcome Init();
};
