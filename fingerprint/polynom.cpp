/*
 * Fits weighted least-squares polynomials in an orthogonal basis, so each coefficient is a
 * quotient of two sums and no equation system is solved. poly_fit climbs degree by degree, with
 * poly_sum evaluating the basis through poly_basis from the alpha and beta found so far. poly_eval
 * needs the c, alpha and beta of the same fit.
 */
#include "fingerprint/polynom.h"

double poly_basis(int j, double x, const double* alpha, const double* beta)
{
    if (j <= 0)
        return 1.0;
    double prev = 1.0;
    double cur = x - alpha[1];
    for (int k = 2; k <= j; ++k) {
        const double next = (x - alpha[k]) * cur - beta[k] * prev;
        prev = cur;
        cur = next;
    }
    return cur;
}

double poly_sum(int j, int kind, int N, const double* x, const double* y, const double* w,
                const double* alpha, const double* beta)
{
    double sum = 0.0;
    for (int i = 0; i <= N; ++i) {
        const double p = poly_basis(j, x[i], alpha, beta);
        switch (kind) {
        case 1: sum += w[i] * p * p; break;
        case 2: sum += w[i] * y[i] * p; break;
        case 3: sum += w[i] * x[i] * p * p; break;
        default: return 0.0;
        }
    }
    return sum;
}

int poly_fit(int m, int n, const double* x, const double* y, const double* w, double* c,
             double* alpha, double* beta)
{
    // N is the last index, not the number of points: four points give N = 3, just enough for a
    // cubic.
    const int N = n - 1;
    if (N < m)
        return 1;
    if (N < 1)
        return 2;
    if (m < 0)
        return 3;
    // Here the curve passes through every point; a repeated abscissa would make the sum of squares
    // of the highest polynomial zero and the division below fail.
    if (N == m) {
        for (int i = 0; i <= N; ++i) {
            for (int k = i + 1; k <= N; ++k) {
                if (x[i] == x[k])
                    return 4;
            }
        }
    }
    for (int i = 0; i <= N; ++i) {
        if (w[i] <= 0.0)
            return 5;
    }

    const double s0 = poly_sum(0, 1, N, x, y, w, alpha, beta);
    c[0] = poly_sum(0, 2, N, x, y, w, alpha, beta) / s0;
    if (m == 0)
        return 0;
    alpha[1] = poly_sum(0, 3, N, x, y, w, alpha, beta) / s0;
    double sPrev = s0;
    double s = poly_sum(1, 1, N, x, y, w, alpha, beta);
    c[1] = poly_sum(1, 2, N, x, y, w, alpha, beta) / s;
    for (int j = 2; j <= m; ++j) {
        // alpha[j] and beta[j] must be stored before the sums of degree j, which read them. At
        // this point s belongs to degree j - 1 and sPrev to j - 2. For x = 0, 1, 2 with unit
        // weights, s0 = 3 and s = 2, so beta[2] = 2/3.
        alpha[j] = poly_sum(j - 1, 3, N, x, y, w, alpha, beta) / s;
        beta[j] = s / sPrev;
        sPrev = s;
        s = poly_sum(j, 1, N, x, y, w, alpha, beta);
        c[j] = poly_sum(j, 2, N, x, y, w, alpha, beta) / s;
    }
    return 0;
}

double poly_eval(int m, double x, const double* c, const double* alpha, const double* beta)
{
    if (m < 0)
        return 0.0;
    double prev = 1.0;
    double sum = c[0];
    if (m == 0)
        return sum;
    double cur = x - alpha[1];
    sum += c[1] * cur;
    for (int j = 2; j <= m; ++j) {
        const double next = (x - alpha[j]) * cur - beta[j] * prev;
        prev = cur;
        cur = next;
        sum += c[j] * cur;
    }
    return sum;
}
