#include "platform/trend/trendmodel.h"

namespace orvplat::trend {

void TrendModel::AddStamp(double date)
{
    stamps.push_back(date);
    if (axis.autoFollow && date > axis.range.actualMax) {
        const double width = axis.range.actualMax - axis.range.actualMin;
        axis.range.actualMax = date;
        axis.range.actualMin = date - width;
    }
}

void TrendModel::DeleteData(int curve)
{
    if (curve < 0 || curve >= kCurveCount)
        return;
    // Release the memory too: a cleared recording may have been long.
    std::vector<double>().swap(curves[curve].values);
    if (curve == 0)
        std::vector<double>().swap(stamps);
}

}  // namespace orvplat::trend
