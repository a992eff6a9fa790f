// The trend chart's picture: the value scales of the shown curves side by side on the left,
// each labelled in its colour, the plot with one line per visible curve (broken where a value
// is missing), and below it the time axis over its shown part in UTC.
#pragma once

#include "platform/gdi/wingdi.h"
#include "platform/trend/trendmodel.h"

namespace orvplat::trend {

// Draws the chart into 'bounds' of the device context.
void DrawTrend(HDC dc, const TrendModel& model, const RECT& bounds);

// Where DrawTrend puts the plot (the area the lines are drawn in) for these bounds; empty
// when the bounds leave no room for one.
RECT TrendPlotArea(HDC dc, const TrendModel& model, const RECT& bounds);

}  // namespace orvplat::trend
