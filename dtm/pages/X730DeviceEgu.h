// The input units of the transmitter as one unit list: the pressure units by their factor per
// bar, every other unit with factor 1, no custom unit. Beside the list it carries what the input
// page hands to the output page when the input range or unit changed: the ratio of the new to
// the former range value, the new range value and the kind of the unit change.
#pragma once

#include "base/egu/deviceegu.h"

class CX730DeviceEgu : public CDeviceEgu {
public:
    static constexpr int kUnitCount = 39;

    // How the input unit changed (CX730InputPage::GetConversionKind).
    enum ConversionKind {
        kSameUnit = 0,
        kWithinOtherClass = 1,
        kLeftOtherClass = 2,      // into the pressure class: the range starts again
        kEnteredOtherClass = 3,   // out of the pressure class: the range starts again
        kWithinPressureClass = 4,
    };

    explicit CX730DeviceEgu(OrvFDT::FDTXmtrDoc* doc);
    ~CX730DeviceEgu() override;

    float m_fFactor = 1.0f;
    float m_fRangeValue = 0.0f;
    int m_nConversionKind = kSameUnit;
};
