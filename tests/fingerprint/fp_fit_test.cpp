// Curve fitting: the orthogonal-polynomial fit against an independent least-squares
// solve, branch merging and normalisation, five-slot spreading and the filled records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fingerprint/cmath.h"
#include "fingerprint/fp.h"
#include "fingerprint/polynom.h"
#include "tests/fingerprint/cal_fixture.h"

namespace {

using Vec = std::vector<double>;

// Weighted least squares in the power basis, solved from the normal equations with
// partial pivoting in long double; k[0..degree].
std::vector<long double> LeastSquares(int degree, const Vec& x, const Vec& y, const Vec& w)
{
    // A polynomial of the given degree has degree + 1 coefficients, so the system is m by m with
    // the right-hand side as an extra column. The points need at least m different x values with
    // nonzero weights, otherwise a pivot becomes zero and the divisions below fail.
    const int m = degree + 1;
    std::vector<std::vector<long double>> a(m, std::vector<long double>(m + 1, 0.0L));
    for (size_t i = 0; i < x.size(); ++i) {
        for (int r = 0; r < m; ++r) {
            // Element (r, c) sums w * x^(r + c). For x = 0 and r + c = 0, pow gives 1, so a point
            // at the origin still counts in the constant term.
            for (int c = 0; c < m; ++c)
                a[r][c] += w[i] * std::pow(static_cast<long double>(x[i]), r + c);
            a[r][m] += w[i] * y[i] * std::pow(static_cast<long double>(x[i]), r);
        }
    }
    // Gauss-Jordan elimination: each column is cleared in the rows above and below its pivot, so
    // no back substitution is needed afterwards.
    for (int col = 0; col < m; ++col) {
        // The row with the largest remaining value in this column is swapped into place, which
        // avoids dividing by a small pivot and magnifying rounding errors.
        int pivot = col;
        for (int r = col + 1; r < m; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        }
        std::swap(a[col], a[pivot]);
        for (int r = 0; r < m; ++r) {
            if (r == col)
                continue;
            const long double f = a[r][col] / a[col][col];
            // Columns left of col are already zero in the pivot row, so the subtraction starts at
            // col. It runs up to and including m to carry the right-hand side along.
            for (int c = col; c <= m; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    std::vector<long double> k(m);
    // The matrix is now diagonal, so each unknown is its right-hand side divided by its own
    // diagonal element.
    for (int r = 0; r < m; ++r)
        k[r] = a[r][m] / a[r][r];
    return k;
}

// Coefficients run from the constant upwards and the cubic term is included in each call, so a
// quadratic result must arrive with k[3] set to zero.
double Power(const double k[4], double x)
{
    return k[0] + k[1] * x + k[2] * x * x + k[3] * x * x * x;
}

// The recurrence loses about six digits to the weight ratio 1,000 : 0.001 of the branch
// fits, so coefficients agree to 1e-7 of their scale.
void ExpectCoefficients(const double k[4], const std::vector<long double>& expected, const std::string& name)
{
    // The scale starts at 1, which keeps the tolerance at 1e-7 or more. For an expected result of
    // all zeros, as in the linear old-style case, a purely relative limit would demand exact
    // zeros.
    long double scale = 1.0L;
    for (const long double v : expected)
        scale = std::max(scale, std::fabs(v));
    for (size_t j = 0; j < 4; ++j) {
        // A quadratic reference has three entries; the missing fourth is expected to be zero, so
        // the quadratic fit has to clear k[3].
        const long double want = j < expected.size() ? expected[j] : 0.0L;
        EXPECT_LE(std::fabs(k[j] - want), 1e-7L * scale) << name << " k" << j << " " << k[j] << " vs "
                                                        << static_cast<double>(want);
    }
}

// The weighting that fp_merge_points gives a branch: n = 4 yields 1000, 0.001, 0.001, 1000. n must
// be at least 1, since front and back need an element.
Vec EndWeights(size_t n)
{
    Vec w(n, 0.001);
    w.front() = w.back() = 1000.0;
    return w;
}

TEST(FpPolyFit, AgreesWithLeastSquares)
{
    Vec x30, y30;
    // Thirty unevenly spaced points from 0 to 1, with a small sine added so that no cubic fits
    // them exactly.
    for (int i = 0; i < 30; ++i) {
        const double t = std::pow(i / 29.0, 1.1);
        x30.push_back(t);
        y30.push_back(t + 0.01 * std::sin(7.0 * t));
    }
    Vec xn, yn;
    // Abscissae from 0 to -1, bent away from even spacing: i = 3 gives x = -0.5 - 0.18 = -0.68 and
    // y = -0.5 + 0.027 = -0.473.
    for (int i = 0; i < 7; ++i) {
        xn.push_back(-i / 6.0 - 0.02 * i * (6 - i));
        yn.push_back(-i / 6.0 + 0.003 * i * i);
    }
    const struct {
        const char* name;
        int degree;
        Vec x, y, w;
    } cases[] = {
        {"cubic through four points", 3, {0.0, 0.3, 0.7, 1.0}, {0.0, 0.25, 0.72, 1.0}, EndWeights(4)},
        {"cubic, five points", 3, {0.0, 0.24, 0.51, 0.77, 1.0}, {0.0, 0.26, 0.49, 0.76, 1.0}, EndWeights(5)},
        {"cubic, thirty points", 3, x30, y30, EndWeights(30)},
        {"cubic, uniform weights", 3, {0.1, 0.4, 0.35, 0.9, 0.62, 0.05, 0.77, 0.5},
         {1.0, 2.1, 1.9, 3.7, 2.8, 0.6, 3.2, 2.4}, Vec(8, 1.0)},
        {"cubic, negative abscissae", 3, xn, yn, EndWeights(7)},
        {"quadratic through three points", 2, {0.0, 0.45, 1.0}, {0.0, 0.5, 1.0}, EndWeights(3)},
        {"quadratic, six points", 2, {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}, {0.1, 0.18, 0.41, 0.63, 0.79, 1.02},
         Vec{1.0, 2.0, 0.5, 0.5, 2.0, 1.0}},
    };
    for (const auto& c : cases) {
        // Filled with nines so that a coefficient the fit fails to write shows up as a mismatch.
        double k[4] = {9, 9, 9, 9};
        const int n = static_cast<int>(c.x.size());
        const int result = c.degree == 3 ? cm_cubic_coeffs(n, c.x.data(), c.y.data(), c.w.data(), k)
                                         : cm_quadratic_coeffs(n, c.x.data(), c.y.data(), c.w.data(), k);
        ASSERT_EQ(result, 0) << c.name;
        ExpectCoefficients(k, LeastSquares(c.degree, c.x, c.y, c.w), c.name);
        // With as many points as coefficients the polynomial must pass through all of them
        // whatever the weights, so the points themselves serve as a second check beside the
        // reference solve.
        if (n == c.degree + 1) {
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(Power(k, c.x[i]), c.y[i], 1e-9) << c.name << " interpolates point " << i;
        }

        // The orthogonal expansion and its power form are the same polynomial.
        double coef[4], alpha[4], beta[4];
        ASSERT_EQ(poly_fit(c.degree, n, c.x.data(), c.y.data(), c.w.data(), coef, alpha, beta), 0);
        // Some positions lie outside 0 to 1, so the two forms are also compared where they
        // extrapolate.
        for (const double t : {-0.5, 0.0, 0.3, 1.0, 1.7})
            EXPECT_NEAR(poly_eval(c.degree, t, coef, alpha, beta), Power(k, t), 1e-10) << c.name;
    }
}

TEST(FpPolyFit, Checks)
{
    // One data set serves all the cases, each using its first n points. The value 0.5 appears
    // twice within the first four, and the zero weight sits at index 4, so it is reached only when
    // n is 5.
    const Vec x = {0.0, 0.5, 0.5, 1.0, 2.0};
    const Vec y = {0.0, 1.0, 2.0, 3.0, 4.0};
    const Vec w = {1.0, 1.0, 1.0, 1.0, 0.0};
    // Each failure has its own code. The two duplicate cases mark the limit: the first four points
    // hold three different x values, too few for the four coefficients of a cubic (result 4) but
    // enough for the three of a quadratic (result 0).
    const struct {
        const char* name;
        int m, n;
        int result;
    } cases[] = {
        {"fewer points than coefficients", 3, 3, 1},
        {"single point", 0, 1, 2},
        {"negative degree", -1, 3, 3},
        {"equal abscissae at exact interpolation", 3, 4, 4},
        {"equal abscissae with more points", 2, 4, 0},
        {"zero weight", 2, 5, 5},
    };
    for (const auto& c : cases) {
        double coef[4] = {}, alpha[4] = {}, beta[4] = {};
        EXPECT_EQ(poly_fit(c.m, c.n, x.data(), y.data(), w.data(), coef, alpha, beta), c.result) << c.name;
    }
    // Degree 0 is the weighted mean and touches nothing beyond c[0].
    double c0[1], a0[1] = {7.0}, b0[1] = {7.0};
    ASSERT_EQ(poly_fit(0, 4, x.data(), y.data(), w.data(), c0, a0, b0), 0);
    // With four equal weights the mean is (0 + 1 + 2 + 3) / 4 = 1.5.
    EXPECT_DOUBLE_EQ(c0[0], 1.5);
    // The marker 7 must survive, so a caller asking for degree 0 can pass arrays of one element.
    EXPECT_EQ(a0[0], 7.0);
}

TEST(FpMergePoints, SortsMergesAndWeights)
{
    using P = std::vector<FpLinPoint>;
    // Points are ordered outwards from zero, which for a negative branch means descending x. Equal
    // positions become one point with the mean output: 3 and 4 at -50 give 3.5, and 1, 2 and 6 at
    // 0 give 3. The first and last remaining points get weight 1000, the inner ones 0.001; a
    // single remaining point counts as an end.
    const struct {
        const char* name;
        P in, out;
    } cases[] = {
        {"positive", {{50, 1, 0}, {0, 2, 0}, {50, 3, 0}, {100, 4, 0}},
         {{0, 2, 1000}, {50, 2, 0.001}, {100, 4, 1000}}},
        {"negative", {{-100, 5, 0}, {0, 1, 0}, {-50, 3, 0}, {-50, 4, 0}, {-25, 2, 0}},
         {{0, 1, 1000}, {-25, 2, 0.001}, {-50, 3.5, 0.001}, {-100, 5, 1000}}},
        {"one point", {{0, 7, 0}}, {{0, 7, 1000}}},
        {"two points", {{100, 2, 0}, {0, 1, 0}}, {{0, 1, 1000}, {100, 2, 1000}}},
        {"all equal", {{0, 1, 0}, {0, 2, 0}, {0, 6, 0}}, {{0, 3, 1000}}},
    };
    for (const auto& c : cases) {
        P points = c.in;
        // The count goes in as the number of raw points and comes back as the number after
        // merging. The array keeps its length, so just the first n slots are checked.
        int n = static_cast<int>(points.size());
        fp_merge_points(&n, points.data());
        ASSERT_EQ(n, static_cast<int>(c.out.size())) << c.name;
        for (int i = 0; i < n; ++i) {
            // Positions are carried over unchanged and compared exactly, while the averaged
            // outputs are allowed rounding.
            EXPECT_EQ(points[i].x, c.out[i].x) << c.name << " point " << i;
            EXPECT_DOUBLE_EQ(points[i].y, c.out[i].y) << c.name << " point " << i;
            EXPECT_EQ(points[i].w, c.out[i].w) << c.name << " point " << i;
        }
    }
}

// A merged branch from positions and outputs.
std::vector<FpLinPoint> Branch(const Vec& x, const Vec& y)
{
    std::vector<FpLinPoint> p;
    for (size_t i = 0; i < x.size(); ++i)
        p.push_back({x[i], y[i], 0.0});
    int n = static_cast<int>(p.size());
    fp_merge_points(&n, p.data());
    // Cutting the vector to the merged count matters because callers take p.back() as the outer
    // end of the branch.
    p.resize(static_cast<size_t>(n));
    return p;
}

TEST(FpFitBranch, AgreesWithLeastSquaresOfTheNormalisedBranch)
{
    // The last case gives 65 after 100 and has falling outputs, so it covers both sorting and a
    // normalised output that runs from 0 to -1.
    const struct {
        const char* name;
        Vec x, y;
    } cases[] = {
        {"positive, five points", {0, 25, 50, 75, 100}, {10.0, 32.9, 56.1, 79.4, 103.0}},
        {"positive, three points", {0, 40, 100}, {-4.0, 1.0, 9.0}},
        {"negative, four points", {0, -30, -60, -100}, {10.0, -20.0, -47.0, -83.2}},
        {"decreasing output", {0, 20, 50, 80, 100, 65}, {5.0, 3.9, 2.4, 0.8, -0.1, 1.6}},
    };
    for (const auto& c : cases) {
        const auto p = Branch(c.x, c.y);
        const int n = static_cast<int>(p.size());
        Vec ist, target, error, w;
        // The span is an absolute value, so the direction of the output stays in the sign. The
        // negative branch from 10.0 to -83.2 has span 93.2 and runs from 0 to -1.
        const double span = std::fabs(p.back().y - p.front().y);
        for (const auto& q : p) {
            ist.push_back((q.y - p.front().y) / span);
            target.push_back(q.x / 100.0);
            // The old style fits the deviation from the ideal line. In the first case 32.9 at
            // position 25 normalises to 22.9 / 93 = 0.2462, so its error is about -0.0038.
            error.push_back(ist.back() - q.x / 100.0);
            w.push_back(q.w);
        }
        // Three merged points cannot determine a cubic, so the expected degree drops to 2 for
        // them. The branches in this table have at least three points.
        const int degree = n == 3 ? 2 : 3;
        double k[4];
        ASSERT_EQ(fp_fit_linearity(n, p.data(), k), 0) << c.name;
        ExpectCoefficients(k, LeastSquares(degree, ist, target, w), std::string(c.name) + " new style");
        ASSERT_EQ(fp_fit_error(n, p.data(), k), 0) << c.name;
        ExpectCoefficients(k, LeastSquares(degree, ist, error, w), std::string(c.name) + " old style");
    }
}

TEST(FpFitBranch, LinearAndShortBranches)
{
    double k[4];
    for (const double sign : {1.0, -1.0}) {
        // The outputs follow 7 + 3x, so the normalised output equals x / 100 in both directions:
        // the new style is the identity and the old-style error vanishes.
        const auto p = Branch({0, 25 * sign, 50 * sign, 75 * sign, 100 * sign},
                              {7.0, 7.0 + 75 * sign, 7.0 + 150 * sign, 7.0 + 225 * sign, 7.0 + 300 * sign});
        ASSERT_EQ(fp_fit_linearity(5, p.data(), k), 0);
        ExpectCoefficients(k, {0.0L, 1.0L, 0.0L, 0.0L}, "linear new style");
        ASSERT_EQ(fp_fit_error(5, p.data(), k), 0);
        ExpectCoefficients(k, {0.0L, 0.0L, 0.0L, 0.0L}, "linear old style");
    }
    const FpLinPoint two[2] = {{0, 1, 1000}, {100, 9, 1000}};
    // Below three points no fit is made: the new style gives the identity and the old style gives
    // zero, both with success. The arrays start at 5 to prove that all four values are written.
    for (const int n : {0, 1, 2}) {
        double kn[4] = {5, 5, 5, 5}, ko[4] = {5, 5, 5, 5};
        ASSERT_EQ(fp_fit_linearity(n, two, kn), 0);
        ASSERT_EQ(fp_fit_error(n, two, ko), 0);
        EXPECT_EQ(std::vector<double>(kn, kn + 4), (std::vector<double>{0, 1, 0, 0})) << n;
        EXPECT_EQ(std::vector<double>(ko, ko + 4), (std::vector<double>{0, 0, 0, 0})) << n;
    }
}

TEST(FpFitBranch, HeavyEndWeightsHoldTheEndPoints)
{
    // These outputs normalise to 0, 0.23, 0.44, 0.73 and 1, so the fitted curve can be evaluated
    // directly at those abscissae.
    const auto p = Branch({0, 20, 45, 70, 100}, {0.0, 23.0, 44.0, 73.0, 100.0});
    double k[4];
    ASSERT_EQ(fp_fit_linearity(5, p.data(), k), 0);
    EXPECT_NEAR(Power(k, 0.0), 0.0, 1e-6);
    EXPECT_NEAR(Power(k, 1.0), 1.0, 1e-6);
    // Five points are too many for four coefficients to match exactly. The heavy ends win, and the
    // position 0.20 expected at 0.23 is missed by more than 1e-4.
    EXPECT_GT(std::fabs(Power(k, 0.23) - 0.20), 1e-4) << "the inner points are not interpolated";
}

TEST(FpFitBranch, Failures)
{
    // In the first case the outputs normalise to 0, 0.5, 0.5 and 1, leaving three different
    // abscissae for a cubic. In the other two both ends have the same output, so the span is zero
    // and there is nothing to normalise by.
    const struct {
        const char* name;
        Vec x, y;
        int result;
    } cases[] = {
        {"equal normalised outputs at exact interpolation", {0, 50, 60, 100}, {10, 20, 20, 30}, FP_ERR_FIT},
        {"equal outputs at both ends", {0, 25, 50, 75, 100}, {10, 12, 14, 12, 10}, FP_ERR_FIT},
        {"equal outputs at both ends, three points", {0, 50, 100}, {10, 12, 10}, FP_ERR_FIT},
    };
    for (const auto& c : cases) {
        const auto p = Branch(c.x, c.y);
        double k[4] = {5, 5, 5, 5};
        EXPECT_EQ(fp_fit_linearity(static_cast<int>(p.size()), p.data(), k), c.result) << c.name;
        EXPECT_EQ(fp_fit_error(static_cast<int>(p.size()), p.data(), k), c.result) << c.name;
        // k is shared by both calls, so the value 5 surviving shows that neither fit wrote the
        // first coefficient before failing.
        EXPECT_EQ(k[0], 5.0) << c.name << ": coefficients untouched";
    }

    // One point above the limit: 31 must be refused, while the first 30 of the same array are
    // accepted below.
    std::vector<FpLinPoint> many(31);
    for (int i = 0; i < 31; ++i)
        many[i] = {i * 100.0 / 30, static_cast<double>(i), 0.001};
    double k[4];
    // The refusal prints its message to standard output, so the capture has to start before the
    // call and is read right after it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(fp_fit_linearity(31, many.data(), k), FP_ERR_BRANCH_POINTS);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Zuviele LIN Zeilen\n");
    EXPECT_EQ(fp_fit_linearity(30, many.data(), k), 0);
}

TEST(FpFillFive, SpreadsOverFiveSlots)
{
    // The given values stay in the result and the free slots are interpolated between neighbours.
    // 10, 20, 50 splits the gap of 30 into three steps, 10, 20, 30, 50 halves the gap of 20, and a
    // single value is copied to all five slots. The array must have five slots even when n is
    // smaller.
    const struct {
        Vec in;
        int n;
        Vec out;
    } cases[] = {
        {{10, 30, 0, 0, 0}, 2, {10, 15, 20, 25, 30}},
        {{10, 20, 50, 0, 0}, 3, {10, 20, 30, 40, 50}},
        {{10, 20, 30, 50, 0}, 4, {10, 20, 30, 40, 50}},
        {{1, 2, 3, 4, 5}, 5, {1, 2, 3, 4, 5}},
        {{7, 0, 0, 0, 0}, 1, {7, 7, 7, 7, 7}},
    };
    for (const auto& c : cases) {
        Vec v = c.in;
        fp_fill_five(v.data(), c.n);
        for (int i = 0; i < 5; ++i)
            EXPECT_DOUBLE_EQ(v[i], c.out[i]) << "n " << c.n << " slot " << i;
    }
    // Two temperatures: T0 + d/4, d/2, 3d/4 exactly.
    Vec t = {-12.5, 71.25, 0, 0, 0};
    fp_fill_five(t.data(), 2);
    const double d = 71.25 - -12.5;
    // Exact comparison works because these numbers are binary fractions: d is 83.75, a quarter of
    // it is 20.9375, and the inner slots are 8.4375, 29.375 and 50.3125.
    EXPECT_EQ(t, (Vec{-12.5, -12.5 + d / 4, -12.5 + d / 2, -12.5 + 3 * d / 4, 71.25}));
}

TEST(FpCmath, RoundingAndStatistics)
{
    // Halves round away from zero, so -2.5 becomes -3 and -0.5 becomes -1. The value 1e20 exceeds
    // the integer types and must pass through unchanged.
    const struct {
        double in, out;
    } rounding[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-0.5, -1}, {0.49, 0}, {-0.49, 0}, {32767.5, 32768},
                    {1e20, 1e20}};
    for (const auto& r : rounding)
        EXPECT_EQ(cm_round(r.in), r.out) << r.in;
    // NaN compares unequal even to itself, so it needs isnan and not EXPECT_EQ.
    EXPECT_TRUE(std::isnan(cm_round(NAN)));
    EXPECT_EQ(cm_round(-INFINITY), -INFINITY);

    // The points lie on y = 2x + 1.
    const double x[] = {0, 1, 2, 3}, y[] = {1, 3, 5, 7};
    double slope = 0, intercept = 0;
    ASSERT_EQ(cm_line_fit(4, x, y, &slope, &intercept), 0);
    EXPECT_DOUBLE_EQ(slope, 2.0);
    EXPECT_DOUBLE_EQ(intercept, 1.0);
    // A line needs two different x values, so one point and three points with equal x are both
    // refused with result 1.
    EXPECT_EQ(cm_line_fit(1, x, y, &slope, &intercept), 1);
    const double same[] = {2, 2, 2};
    EXPECT_EQ(cm_line_fit(3, same, y, &slope, &intercept), 1);
    const double v[] = {2, 4, 4, 4, 5, 5, 7, 9};
    // The mean is 5 and the squared deviations add up to 32. Dividing by n, 32 / 8 = 4, gives 2,
    // so this is the population form and not the one with n - 1.
    EXPECT_DOUBLE_EQ(cm_std_deviation(8, v), 2.0);
    EXPECT_EQ(cm_null(), 0);
}

TEST(FpParseBlock, FillsBothRecords)
{
    fptest::TempFolder dir;
    // Three temperatures given out of order, a five-point positive and a four-point
    // negative branch.
    const std::string path = dir.Write(
        "r.cal", fptest::Block({"TEMP 85.0 151.573 1.0 -0.0020 0.0003 0.0024",
                                "TEMP -20.0 89.296 2.0 -0.0046 -0.0002 0.0044",
                                "TEMP 25.0 114.129 1.0 -0.0021 0.0001 0.0023", "LIN 100 103.0", "LIN 75 79.4",
                                "LIN 50 56.1", "LIN 25 32.9", "LIN 0 10.0", "LIN 0 10.0", "LIN -30 -20.0",
                                "LIN -60 -47.0", "LIN -100 -83.2"}));
    // Opened in binary mode so that the offset found by fp_find_block is a plain byte position
    // that fp_parse_block can return to.
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    long offset = 0;
    ASSERT_EQ(fp_find_block(f, nullptr, &offset), FP_OK);
    FpNewData nd{};
    FpOldData od{};
    // Starts with old content because the block has no debug name: the parser must clear the
    // buffer and not leave it alone.
    char debugName[FP_DEBUG_NAME_SIZE] = "stale";
    ASSERT_EQ(fp_parse_block(f, offset, &nd, &od, debugName), FP_OK);
    std::fclose(f);
    EXPECT_STREQ(debugName, "");

    // Expected branch fits from the merged, normalised points.
    auto fit = [](const Vec& x, const Vec& y, bool errorStyle) {
        // Repeats the normalisation of the branch tests, with errorStyle choosing between the
        // position and the deviation as target. The fixed degree 3 is right because both branches
        // here have at least four points.
        const auto p = Branch(x, y);
        Vec ist, target, w;
        const double span = std::fabs(p.back().y - p.front().y);
        for (const auto& q : p) {
            ist.push_back((q.y - p.front().y) / span);
            target.push_back(errorStyle ? ist.back() - q.x / 100.0 : q.x / 100.0);
            w.push_back(q.w);
        }
        return LeastSquares(3, ist, target, w);
    };
    const Vec px = {0, 25, 50, 75, 100}, py = {10.0, 32.9, 56.1, 79.4, 103.0};
    // The point at 0 belongs to both branches, which is why it opens both lists.
    const Vec nx = {0, -30, -60, -100}, ny = {10.0, -20.0, -47.0, -83.2};
    const auto kP = fit(px, py, false), kN = fit(nx, ny, false);
    const auto eP = fit(px, py, true), eN = fit(nx, ny, true);

    // Sorted temperatures with their ratios (outputs over the reference).
    const struct {
        // The three values after the resistance column are divided by the reference: for -20.0,
        // -0.0046 / 2.0 gives -0.0023 and 0.0044 / 2.0 gives 0.0022. The rows stand in ascending
        // temperature, unlike the file.
        double t, r, neg, zero, pos;
    } expected[] = {{-20.0, 89.296, -0.0023, -0.0001, 0.0022},
                    {25.0, 114.129, -0.0021, 0.0001, 0.0023},
                    {85.0, 151.573, -0.0020, 0.0003, 0.0024}};
    ASSERT_EQ(nd.count, 3);
    for (int i = 0; i < 3; ++i) {
        const auto& e = expected[i];
        EXPECT_EQ(nd.temp[i], e.t);
        // Spans are measured from the zero value to each side, so both are positive. For -20.0
        // they are 0.0022 + 0.0001 = 0.0023 and -0.0001 + 0.0023 = 0.0022.
        const double ps = e.pos - e.zero, ns = e.zero - e.neg;
        EXPECT_NEAR(nd.posSpan[i], ps, 1e-15);
        EXPECT_NEAR(nd.negSpan[i], ns, 1e-15);
        // Branch coefficients scaled by the span multipliers; compared unscaled.
        const double unscaled[7] = {nd.coeff[i][0] * ns * ns * ns, nd.coeff[i][1] * ns * ns, nd.coeff[i][2] * ns,
                                    nd.coeff[i][3],
                                    nd.coeff[i][4] * ps * ps * ps, nd.coeff[i][5] * ps * ps, nd.coeff[i][6] * ps};
        // The record stores the negative branch from cubic down to linear, then the zero value,
        // then the positive branch in the same order. The constants of the two fits are not
        // stored.
        const long double want[7] = {kN[3], kN[2], kN[1], e.zero, kP[3], kP[2], kP[1]};
        for (int j = 0; j < 7; ++j)
            EXPECT_NEAR(unscaled[j], static_cast<double>(want[j]), j == 3 ? 1e-18 : 1e-7)
                << "point " << i << " value " << j;
    }
    EXPECT_NEAR(nd.ni100R, 100.0, 0.001);

    // The old record has five slots, so three temperatures are spread as in fp_fill_five: the gap
    // from 25 to 85 is cut into three steps, giving 45 and 65. Offsets and ratios are interpolated
    // over the same slots.
    EXPECT_EQ(od.count, 5);
    const Vec temps = {-20.0, 25.0, 25.0 + 60.0 / 3, 25.0 + 2 * 60.0 / 3, 85.0};
    const Vec offsets = {-0.0001, 0.0001, 0.0001 + 0.0002 / 3, 0.0001 + 0.0004 / 3, 0.0003};
    const Vec pos = {0.0022, 0.0023, 0.0023 + 0.0001 / 3, 0.0023 + 0.0002 / 3, 0.0024};
    const Vec neg = {-0.0023, -0.0021, -0.0021 + 0.0001 / 3, -0.0021 + 0.0002 / 3, -0.0020};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(od.temp[i], temps[i]) << i;
        EXPECT_NEAR(od.offset[i], offsets[i], 1e-16) << i;
        EXPECT_NEAR(od.posRatio[i], pos[i], 1e-16) << i;
        EXPECT_NEAR(od.negRatio[i], neg[i], 1e-16) << i;
    }
    // The old-style coefficients are stored without span scaling, so they are compared directly
    // with the reference fit.
    ExpectCoefficients(od.kP, eP, "old-style positive");
    ExpectCoefficients(od.kN, eN, "old-style negative");
    EXPECT_NEAR(od.ni100Mult, nd.ni100R / 100.0, 1e-15);
}

}  // namespace
