// The displacer's volume and forces written out from their formulas, for the tests to compare
// the page and its calculation with: double arithmetic, each result rounded to a float and shown
// "%.3f", and each shown value entering the next step with the decimals it is shown with.
#pragma once

#include <cstdio>
#include <string>

namespace displacertest {

struct DisplacerData {
    const char* what;
    double W, D, L, P, M, rhoU, rhoL, g;
};

struct Shown {
    std::string volume, weightForce, reference, lower, upper;
    float lowerForce = 0.0f, upperForce = 0.0f, referenceForce = 0.0f;
};

inline std::string Text(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

inline Shown Expected(const DisplacerData& e)
{
    Shown s;
    s.volume = Text(static_cast<float>(0.0007853981634 * e.D * e.D * e.L));
    const double v = std::stod(s.volume);
    const double gw = e.g > 0 ? e.g : 9.80665;
    s.weightForce = Text(static_cast<float>(e.W * gw));
    const double Fw = std::stod(s.weightForce);
    const double vg = v * 1e-6 * e.g;
    s.referenceForce = static_cast<float>(Fw - vg * e.rhoU);
    s.lowerForce = static_cast<float>(Fw - vg * (e.P * e.rhoL + (e.L - e.P) * e.rhoU) / e.L);
    s.upperForce = static_cast<float>(Fw - vg * ((e.L - e.P - e.M) * e.rhoU + (e.P + e.M) * e.rhoL) / e.L);
    s.reference = Text(s.referenceForce);
    s.lower = Text(s.lowerForce);
    s.upper = Text(s.upperForce);
    return s;
}

}  // namespace displacertest
