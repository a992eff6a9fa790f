// What the trend chart holds: its settings, one time axis shared by every curve, a value
// scale and a curve per index, and the samples. The time stamps are curve 0's: a curve's
// value k belongs to stamp k, whichever curve it is.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace orvplat::trend {

inline constexpr int kCurveCount = 10;

// An axis's extent (what can be scrolled or zoomed to) and the part shown.
struct Range {
    double min = 0;
    double max = 100;
    double actualMin = 0;
    double actualMax = 100;
};

struct TimeAxis {
    std::string text;
    LONG type = 0;
    bool autoFollow = false;  // the shown part follows the newest stamp
    bool shared = false;
    bool followButton = false;
    Range range{0, 1, 0, 1};  // OLE automation dates
};

struct ValueScale {
    std::string text;
    COLORREF foreColor = 0;
    bool enabled = true;
    Range range;
};

struct Curve {
    std::string text;
    bool visible = true;
    bool enabled = true;
    COLORREF lineColor = 0;
    std::vector<double> values;  // NaN: no value at that stamp
};

struct ChartSettings {
    LONG zoom = 0;
    LONG curveButtons = 0;
    COLORREF ovBarsRangeColor = 0xC0C0C0;
    bool autoScaleVisibility = false;
    double fontScaleFactor = 1.0;
    bool dataWindows = false;
};

struct TrendModel {
    ChartSettings settings;
    TimeAxis axis;
    std::array<ValueScale, kCurveCount> scales{};
    std::array<Curve, kCurveCount> curves{};
    std::vector<double> stamps;

    // A new stamp; in auto-follow mode a stamp past the shown end moves the shown part on,
    // keeping its width, so that it ends there.
    void AddStamp(double date);
    // The curve's samples are gone; curve 0's take the stamps with them.
    void DeleteData(int curve);
    // The curve is drawn: it and its scale are enabled.
    bool Shown(int curve) const { return curves[curve].enabled && scales[curve].enabled; }
};

}  // namespace orvplat::trend
