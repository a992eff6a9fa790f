// Weighted least-squares fits with polynomials orthogonal with respect to the weights.
//
// The polynomials follow the three-term recurrence
//   P0(x) = 1,  P1(x) = x - alpha[1],  Pj(x) = (x - alpha[j]) * P(j-1)(x) - beta[j] * P(j-2)(x),
// and a fit of degree m is f(x) = sum of c[j] * Pj(x) for j = 0..m.
#pragma once

// Fits degree m to the points i = 0..n-1 (x abscissae, y ordinates, w weights). Fills
// c[0..m], alpha[1..m] and beta[2..m]; every array needs m + 1 entries (the unused leading
// entries are left alone). Result: 0 on success, or the first failed check:
//   1 fewer points than coefficients, 2 fewer than two points, 3 negative degree,
//   4 two equal abscissae when there are exactly as many points as coefficients,
//   5 a weight that is not positive.
int poly_fit(int m, int n, const double* x, const double* y, const double* w, double* c,
             double* alpha, double* beta);

// Value of Pj at x by the recurrence.
double poly_basis(int j, double x, const double* alpha, const double* beta);

// Weighted sums over the points 0..N: kind 1 sum of w * Pj(x)^2, kind 2 sum of
// w * y * Pj(x), kind 3 sum of w * x * Pj(x)^2; 0 for any other kind.
double poly_sum(int j, int kind, int N, const double* x, const double* y, const double* w,
                const double* alpha, const double* beta);

// Value at x of the expansion sum of c[j] * Pj(x), j = 0..m.
double poly_eval(int m, double x, const double* c, const double* alpha, const double* beta);
