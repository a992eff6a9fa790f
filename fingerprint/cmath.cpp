/*
 * Turns weighted polynomial fits into plain power coefficients and offers rounding, a line fit and
 * a standard deviation. The two fits leave the least-squares work to poly_fit and only expand its
 * result. The functions share no state and can be called in any order.
 */
#include "fingerprint/cmath.h"

#include <cmath>

#include "fingerprint/polynom.h"

int cm_cubic_coeffs(int n, const double* x, const double* y, const double* w, double k[4])
{
    double c[4], a[4], b[4];
    const int result = poly_fit(3, n, x, y, w, c, a, b);
    if (result != 0)
        return result;
    k[3] = c[3];
    // The expansion follows from p1 = x - a1, p2 = (x - a2) p1 - b2 and p3 = (x - a3) p2 - b3 p1,
    // with powers of x collected. The x^2 term of p3 is thus -(a1 + a2 + a3).
    k[2] = c[2] - c[3] * (a[1] + a[2] + a[3]);
    k[1] = c[1] - c[2] * (a[1] + a[2]) + c[3] * (a[1] * a[2] + a[1] * a[3] + a[2] * a[3] - b[2] - b[3]);
    k[0] = c[0] - c[1] * a[1] + c[2] * (a[1] * a[2] - b[2]) + c[3] * (a[3] * b[2] + a[1] * b[3] - a[1] * a[2] * a[3]);
    return 0;
}

int cm_quadratic_coeffs(int n, const double* x, const double* y, const double* w, double k[4])
{
    double c[3], a[3], b[3];
    const int result = poly_fit(2, n, x, y, w, c, a, b);
    if (result != 0)
        return result;
    k[3] = 0.0;
    k[2] = c[2];
    k[1] = c[1] - c[2] * (a[1] + a[2]);
    k[0] = c[0] - c[1] * a[1] + c[2] * (a[1] * a[2] - b[2]);
    return 0;
}

double cm_round(double v)
{
    // Example: 2.5 becomes 3 and -2.5 becomes -3.
    return std::trunc(v + (v < 0.0 ? -0.5 : 0.5));
}

int cm_line_fit(int n, const double* x, const double* y, double* slope, double* intercept)
{
    if (n < 2)
        return 1;
    double sx = 0.0, sy = 0.0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
    }
    const double mx = sx / n, my = sy / n;
    double sxx = 0.0, sxy = 0.0;
    for (int i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    // Equal abscissae leave no slope to compute; both outputs stay untouched.
    if (sxx == 0.0)
        return 1;
    *slope = sxy / sxx;
    *intercept = my - *slope * mx;
    return 0;
}

double cm_std_deviation(int n, const double* v)
{
    if (n < 1)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += v[i];
    const double mean = sum / n;
    double sq = 0.0;
    for (int i = 0; i < n; ++i)
        sq += (v[i] - mean) * (v[i] - mean);
    return std::sqrt(sq / n);
}

int cm_null()
{
    return 0;
}
