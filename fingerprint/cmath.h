// Numeric helpers of the fingerprint library: power-form weighted polynomial fits,
// rounding and a few plain statistics.
#pragma once

// Weighted least-squares fit of degree 3 (cubic) or 2 (quadratic) to the n points; on
// success k receives f(x) = k[0] + k[1] x + k[2] x^2 + k[3] x^3 (k[3] = 0 for the
// quadratic). Result: that of poly_fit (0 on success); k is untouched on failure.
int cm_cubic_coeffs(int n, const double* x, const double* y, const double* w, double k[4]);
int cm_quadratic_coeffs(int n, const double* x, const double* y, const double* w, double k[4]);

// Rounds half away from zero: adds 0.5 with the sign of v, then truncates toward zero.
// The result stays a double so that callers can range-check it before any integer
// conversion; NaN and infinities pass through unchanged.
double cm_round(double v);

// Unweighted straight line y = slope * x + intercept through n points; 0 on success,
// 1 with fewer than two points or when all abscissae are equal.
int cm_line_fit(int n, const double* x, const double* y, double* slope, double* intercept);

// Population standard deviation of n values (0 for n < 1).
double cm_std_deviation(int n, const double* v);

// Placeholder entry kept for callers of the library's numeric set; always 0.
int cm_null();
