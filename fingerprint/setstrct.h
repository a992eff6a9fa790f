// Device data images: byte images of the measuring unit's memory built from the
// compensation records, in host order (least significant byte first), and their
// conversion to the device's order (most significant byte first).
#pragma once

#include <cstddef>
#include <cstdint>

#include "fingerprint/fp.h"

#pragma pack(push, 1)

// Factory area of the current measuring units; offsets equal the device's.
struct FpFloatImage {
    float temp[FP_MAX_TEMPS];        // 0
    float coeff[FP_MAX_TEMPS][7];    // 20 + 28 i: c3n, c2n, c1n, offset ratio, c3p, c2p, c1p
    uint8_t unused[51];              // 160..210, never written to the device
    uint8_t count;                   // 211
    float ni100R;                    // 212
};

// Device parameters 168 to 196 of the older measuring unit generation.
struct FpParamImage {
    float kP2;                       // 0: kP2 / 100
    float kP1;                       // 4
    float kN2;                       // 8: -kN2 / 100
    float kN1;                       // 12
    int16_t temp[FP_MAX_TEMPS];      // 16: temperature x 100
    int16_t offset[FP_MAX_TEMPS];    // 26: offset ratio x 35,500,000
    uint16_t posSpan[FP_MAX_TEMPS];  // 36
    uint16_t negSpan[FP_MAX_TEMPS];  // 46
    uint8_t zero[4];                 // 56
    float invNi100Mult;              // 60: 100 / mean base resistance
};

// EEPROM window at device address 0xB600; only the named fields are defined.
struct FpEepromImage {
    uint8_t unused0[0x29];
    float kP1;                       // 0x29
    float kN1;                       // 0x2D
    float kP2;                       // 0x31
    float kN2;                       // 0x35
    uint8_t unused1[0x60 - 0x39];
    int16_t temp[FP_MAX_TEMPS];      // 0x60
    int16_t offset[FP_MAX_TEMPS];    // 0x6A
    uint16_t posSpan[FP_MAX_TEMPS];  // 0x74
    uint16_t negSpan[FP_MAX_TEMPS];  // 0x7E
    float spanScale;                 // 0x88
    uint16_t spanBase;               // 0x8C
    float offsetScale;               // 0x8E
    float invNi100Mult;              // 0x92
};

#pragma pack(pop)

static_assert(sizeof(FpFloatImage) == 216 && offsetof(FpFloatImage, count) == 211 &&
              offsetof(FpFloatImage, ni100R) == 212);
static_assert(sizeof(FpParamImage) == 64 && offsetof(FpParamImage, temp) == 16 &&
              offsetof(FpParamImage, negSpan) == 46 && offsetof(FpParamImage, invNi100Mult) == 60);
static_assert(sizeof(FpEepromImage) == 0x96 && offsetof(FpEepromImage, kP1) == 0x29 &&
              offsetof(FpEepromImage, temp) == 0x60 && offsetof(FpEepromImage, negSpan) == 0x7E &&
              offsetof(FpEepromImage, spanBase) == 0x8C && offsetof(FpEepromImage, invNi100Mult) == 0x92);

// Builders. set_float_image answers 0, set_param_image 0 or 770 to 773 and set_eeprom_image
// 0 or 770; the first failing field ends the build, later fields keep what they held. Each
// answers 769 (FP_ERR_FIT) when a single-precision field it wrote is not finite.
int set_float_image(const FpNewData* data, FpFloatImage* image);
int set_param_image(const FpOldData* data, FpParamImage* image);
int set_eeprom_image(const FpOldData* data, FpEepromImage* image);

// Reverses the n bytes at p.
void swap_bytes(void* p, int n);
// Convert an image in place to most significant byte first, field by field; single bytes
// stay. The float image converts the entries of its first count temperature points.
void swap_float_image(FpFloatImage* image);
void swap_param_image(FpParamImage* image);
void swap_eeprom_image(FpEepromImage* image);
