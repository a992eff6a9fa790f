/*
 * Turns a fingerprint text file into binary images for a device. fp_read_fingerprint opens the
 * file, has fp_find_block locate a BEGIN block and fp_parse_block read it twice through
 * fp_read_line. The parser sorts and checks the numbers, fits the linearity branches and fills two
 * record sets, from which three images are built; the one for the requested data type is handed
 * out. Tokens, line counter, records and images are static, so one read must finish before the
 * next begins, and a returned image may change with the next read.
 */
#include "fingerprint/fp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <locale.h>
#include <strings.h>
#include <memory>
#include <new>
#include <string>

#include "fingerprint/cmath.h"
#include "fingerprint/fp_debug_print.h"
#include "fingerprint/setstrct.h"
#include "platform/win32/fileio.h"

namespace {

// One temperature line and what the checks derive from it.
struct TempPoint {
    double temp;
    double ni100;
    double ref;
    double outNeg;     // output at -100 %
    double outZero;    // output at 0 %
    double outPos;     // output at +100 %
    double offset;     // outZero / ref
    double posMult;    // 1 / positive span
    double negMult;    // 1 / negative span
    // Line of the file the record came from, kept because sorting by temperature loses the file
    // order.
    int32_t line;
};

// The tokens are pointers into this buffer, so reading the next line invalidates them. What must
// last longer, such as the debug name, is copied.
char g_line[FP_LINE_SIZE];
char* g_tokens[FP_MAX_TOKENS];
int g_tokenCount;
int g_lineNumber;
int g_blockLine;
char g_debugName[FP_DEBUG_NAME_SIZE];

// The parser fills both records in place, so a failed read can leave them partly written. The
// images below are replaced only after all three have been built without overflow.
FpNewData g_newData;
FpOldData g_oldData;
alignas(8) FpFloatImage g_floatImage;
alignas(8) FpParamImage g_paramImage;
alignas(8) FpEepromImage g_eepromImage;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool Is(const char* token, const char* keyword)
{
    return std::strcmp(token, keyword) == 0;
}

// Sum of (signed byte x position) over the line without its trailing checksum field and
// the white space before it. The line holds at most 1,023 bytes, so the sum stays far
// inside 32 bits.
int32_t LineChecksum(const char* line, size_t len)
{
    // For "END 429" the digits and then the blank fall away, leaving "END": 69 x 1 + 78 x 2 + 68 x
    // 3 = 429, which matches the field.
    while (len > 0 && IsDigit(line[len - 1]))
        --len;
    while (len > 0 && IsSpace(line[len - 1]))
        --len;
    int32_t sum = 0;
    // Positions count from 1, and bytes above 127 count as negative: 0xE4 adds -28 times its
    // position. An unsigned reading would give other sums for lines with such characters.
    for (size_t i = 0; i < len; ++i)
        sum += static_cast<int32_t>(static_cast<signed char>(line[i])) * static_cast<int32_t>(i + 1);
    return sum;
}

// The checksum field is the sum written as an unsigned 32-bit number (a field with a minus
// sign as the two's complement of its magnitude). A field outside the 32-bit range matches
// no sum: it must not wrap onto one.
bool ChecksumField(const char* s, uint32_t& value)
{
    while (IsSpace(*s))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    const uint64_t limit = negative ? 0x80000000ull : 0xFFFFFFFFull;
    uint64_t v = 0;
    for (; IsDigit(*s); ++s) {
        // The limit is tested after every digit, so v is at most 32 bits wide before the next
        // multiplication and cannot overflow 64 bits however long the field is.
        v = v * 10u + static_cast<uint64_t>(*s - '0');
        if (v > limit)
            return false;
    }
    // A field of "-1" becomes 4294967295, the same value fp_read_line gets when it converts a sum
    // of -1 to unsigned.
    value = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    return true;
}

locale_t CLocale()
{
    // Created once and kept for the life of the process. It is null if the locale cannot be made,
    // a case Number tests for.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// Leading decimal number of a token (sign, digits, point, exponent), 0 without one.
double Number(const char* s)
{
    while (IsSpace(*s))
        ++s;
    // The number is delimited by hand because strtod alone would also take hexadecimal, "inf" and
    // "nan". Text after the number is ignored, so "12abc" gives 12.
    const char* p = s;
    if (*p == '+' || *p == '-')
        ++p;
    const char* mantissa = p;
    while (IsDigit(*p))
        ++p;
    if (*p == '.') {
        ++p;
        while (IsDigit(*p))
            ++p;
    }
    // No digit was found: "-", "." and "abc" all end here as 0.
    if (p == mantissa || (p == mantissa + 1 && *mantissa == '.'))
        return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
            ++e;
        // An exponent counts only if it has a digit; "5e" is read as 5. A huge one such as "1e999"
        // still passes and becomes infinity, which is why the results are tested for finiteness
        // later.
        if (IsDigit(*e)) {
            while (IsDigit(*e))
                ++e;
            p = e;
        }
    }
    // The decimal point is '.' whatever locale the process runs in.
    const std::string text(s, p);
    const locale_t c = CLocale();
    return c ? strtod_l(text.c_str(), nullptr, c) : std::strtod(text.c_str(), nullptr);
}

bool EndsWithCal(const char* name)
{
    const size_t n = std::strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".cal") == 0;
}

// Whether the bare name is that of a ".cal" file in the folder, in any case. A folder that
// cannot be listed counts as holding one, so nothing is replaced on a guess.
bool NamesCalFile(const std::string& folder, const char* name)
{
    if (!EndsWithCal(name))
        return false;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? std::string(".") : folder, ec), end;
    if (ec)
        return true;
    for (; it != end; it.increment(ec)) {
        if (strcasecmp(it->path().filename().c_str(), name) == 0)
            return true;
    }
    // A failure in the middle of the listing ends the loop and leaves ec set, so it too counts as
    // a match.
    return static_cast<bool>(ec);
}

bool IsBareFileName(const char* name)
{
    // Both kinds of separator are refused, as are "." and "..", so a name appended to a folder
    // stays in that folder.
    return *name != '\0' && !Is(name, ".") && !Is(name, "..") && !std::strchr(name, '/') &&
           !std::strchr(name, '\\');
}

// Orders like '<' on numbers and keeps NaN last, so sorting is always well defined.
bool Before(double a, double b)
{
    // A NaN compares as larger than any number and equal to another NaN: Before(5, NaN) is true,
    // Before(NaN, 5) and Before(NaN, NaN) are false. Plain '<' would break the ordering that the
    // sort requires.
    if (std::isnan(a) || std::isnan(b))
        return !std::isnan(a) && std::isnan(b);
    return a < b;
}

// Base resistance of an Ni100 sensor (nickel characteristic of DIN 43760).
double Ni100Base(double r, double t)
{
    // At 0 degrees the divisor is 1 and the reading is returned as it is. At 100 degrees it is
    // 1.617785, so a reading of about 161.78 gives a base of 100.
    const double t2 = t * t;
    return r / (1.0 + 5.485e-3 * t + 6.65e-6 * t2 + 2.805e-11 * t2 * t2 - 2e-17 * t2 * t2 * t2);
}

// Fit arrays of one merged branch, normalised to the span between its end points.
struct FitArrays {
    double ist[FP_MAX_BRANCH_POINTS + 1];
    double soll[FP_MAX_BRANCH_POINTS + 1];
    double gew[FP_MAX_BRANCH_POINTS + 1];
};

// The output runs from 0 at the first point to 1 at the last, or to -1 on a falling branch, since
// the span is taken without sign. With outputs 0, 1.01 and 2 at 0, 50 and 100 %, the middle point
// has ist 0.505; soll is 0.5, or 0.005 in error style, the deviation from a straight line.
void Normalise(int n, const FpLinPoint* p, bool errorStyle, FitArrays& a)
{
    const double span = std::fabs(p[n - 1].y - p[0].y);
    for (int i = 0; i < n; ++i) {
        a.ist[i] = (p[i].y - p[0].y) / span;
        a.soll[i] = errorStyle ? a.ist[i] - p[i].x / 100.0 : p[i].x / 100.0;
        a.gew[i] = p[i].w;
    }
}

int FitBranch(int n, const FpLinPoint* points, double k[4], bool errorStyle)
{
    // The fit arrays have a fixed size, so the count must be checked before Normalise fills them.
    if (n > FP_MAX_BRANCH_POINTS) {
        std::fputs("Zuviele LIN Zeilen\n", stdout);
        return FP_ERR_BRANCH_POINTS;
    }
    // Two points fix only a straight line, and an absent branch arrives here with a count of 0.
    // Both get the ideal curve: slope 1 for the linearity, or all zeros for the error.
    if (n <= 2) {
        k[0] = 0.0;
        k[1] = errorStyle ? 0.0 : 1.0;
        k[2] = 0.0;
        k[3] = 0.0;
        return 0;
    }
    FitArrays a;
    Normalise(n, points, errorStyle, a);
    // Three points do not determine a cubic, so they get a quadratic; four or more get the cubic.
    double fit[4];
    const int result = n == 3 ? cm_quadratic_coeffs(n, a.ist, a.soll, a.gew, fit)
                              : cm_cubic_coeffs(n, a.ist, a.soll, a.gew, fit);
    if (result != 0)
        return FP_ERR_FIT;
    // Equal outputs at both ends of a branch cannot be normalised and give no usable fit.
    for (const double v : fit) {
        if (!std::isfinite(v))
            return FP_ERR_FIT;
    }
    std::copy(fit, fit + 4, k);
    return 0;
}

// Plausibility checks of one temperature record; written so that values that are not
// numbers raise the warnings as well.
int CheckTemperature(TempPoint& t)
{
    // Derives the multipliers and the offset as it checks. With ref 10, outZero 0.001 and outPos
    // 0.021, the positive span is 0.002, posMult 500 and the offset 0.0001, all within the limits.
    // A span of zero gives an infinite multiplier, which Scalable turns into an error later.
    int warnings = 0;
    if (!(t.outPos / t.ref >= 0.00145))
        warnings |= FP_WARN_POS_RATIO;
    const double posSpan = (t.outPos - t.outZero) / t.ref;
    if (!(posSpan >= 0.00135))
        warnings |= FP_WARN_POS_SPAN;
    t.posMult = 1.0 / posSpan;
    if (!(t.outNeg / t.ref <= -0.00145))
        warnings |= FP_WARN_NEG_RATIO;
    const double negSpan = (t.outZero - t.outNeg) / t.ref;
    if (!(negSpan >= 0.00135))
        warnings |= FP_WARN_NEG_SPAN;
    t.negMult = 1.0 / negSpan;
    t.offset = t.outZero / t.ref;
    if (!(std::fabs(t.offset) <= 0.0005))
        warnings |= FP_WARN_OFFSET;
    return warnings;
}

// Splits the points into the positive branch (pos) and the negative branch (neg) and
// validates both. Result 0 or an error code.
int SplitBranches(int count, FpLinPoint* points, FpLinPoint*& pos, int& nPos, FpLinPoint*& neg, int& nNeg)
{
    // Two neighbouring points at 0 % separate the branches: 100, 50, 0, 0, -50, -100 splits at
    // index 3. Without such a pair all points belong to the positive branch and must pass its
    // checks.
    int split = 0;
    for (int k = 1; k < count; ++k) {
        if (points[k - 1].x == 0.0 && points[k].x == 0.0) {
            split = k;
            break;
        }
    }
    pos = points;
    nPos = split ? split : count;
    neg = points + nPos;
    nNeg = count - nPos;

    if (nNeg > 0) {
        // Counts the points of the expected sign and the non-zero points in each half. A half
        // whose counts differ, while the first is above zero, holds both signs and is refused.
        int a = 0, nzA = 0, b = 0, nzB = 0;
        for (int i = 0; i < nPos; ++i) {
            a += pos[i].x > 0.0;
            nzA += pos[i].x != 0.0;
        }
        for (int i = 0; i < nNeg; ++i) {
            b += neg[i].x < 0.0;
            nzB += neg[i].x != 0.0;
        }
        if ((a > 0 && a != nzA) || (b > 0 && b != nzB))
            return FP_ERR_MIXED_BRANCH;
        // The second half has no negative point, so the file lists the negative branch first;
        // swapping lets it use either order.
        if (b == 0) {
            std::swap(pos, neg);
            std::swap(nPos, nNeg);
        }
    }
    if (nPos > 0) {
        // Merging also sorts by magnitude, so the checks that follow can expect 0 % first and full
        // scale last, whatever order the file had. It shrinks the count, which is why the count is
        // passed by address.
        fp_merge_points(&nPos, pos);
        if (pos[0].x != 0.0)
            return FP_ERR_POS_START;
        if (pos[nPos - 1].x != 100.0)
            return FP_ERR_POS_END;
        for (int i = 0; i < nPos; ++i) {
            if (pos[i].x < 0.0)
                return FP_ERR_POS_NEGATIVE;
        }
        if (nPos < 2)
            return FP_ERR_POS_POINTS;
    }
    if (nNeg > 0) {
        fp_merge_points(&nNeg, neg);
        if (neg[0].x != 0.0)
            return FP_ERR_NEG_START;
        if (neg[nNeg - 1].x != -100.0)
            return FP_ERR_NEG_END;
        for (int i = 0; i < nNeg; ++i) {
            if (neg[i].x > 0.0)
                return FP_ERR_NEG_POSITIVE;
        }
        if (nNeg < 2)
            return FP_ERR_NEG_POINTS;
    }
    return 0;
}

// A span or reference of zero cannot scale the curves; it would put infinities into them.
bool Scalable(const TempPoint& t)
{
    return t.ref != 0.0 && std::isfinite(t.posMult) && std::isfinite(t.negMult);
}

bool AllFinite(const double* v, int n)
{
    return std::all_of(v, v + n, [](double x) { return std::isfinite(x); });
}

// Every number the images are made of; one that overflowed must never reach the device.
bool RecordsFinite(const FpNewData& nd, const FpOldData& od)
{
    const int n = std::min<int>(nd.count, FP_MAX_TEMPS);
    for (int i = 0; i < n; ++i) {
        if (!AllFinite(nd.coeff[i], 7))
            return false;
    }
    return AllFinite(nd.temp, n) && std::isfinite(nd.ni100R) && AllFinite(nd.posSpan, n) &&
           AllFinite(nd.negSpan, n) && AllFinite(od.temp, FP_MAX_TEMPS) && AllFinite(od.offset, FP_MAX_TEMPS) &&
           AllFinite(od.posRatio, FP_MAX_TEMPS) && AllFinite(od.negRatio, FP_MAX_TEMPS) && AllFinite(od.kP, 4) &&
           AllFinite(od.kN, 4) && std::isfinite(od.ni100Mult);
}

// Fills both records from the same points: nd keeps the n temperatures of the file, od is
// stretched to a fixed number of entries. It divides by ref and uses the multipliers, so each
// record must have passed Scalable.
int FillRecords(const TempPoint* t, int n, const double* base, const FpLinPoint* pos, int nPos,
                const FpLinPoint* neg, int nNeg, FpNewData* nd, FpOldData* od)
{
    nd->count = static_cast<uint8_t>(n);
    od->count = FP_MAX_TEMPS;
    for (int i = 0; i < n; ++i) {
        nd->temp[i] = t[i].temp;
        od->temp[i] = t[i].temp;
    }
    fp_fill_five(od->temp, n);

    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += base[i];
    const double mean = sum / n;
    nd->ni100R = mean;
    // A mean base resistance of 101.5 is stored as a factor of 1.015.
    od->ni100Mult = mean / 100.0;

    double kP[4], kN[4];
    int result = fp_fit_linearity(nPos, pos, kP);
    if (result != 0)
        return result;
    result = fp_fit_linearity(nNeg, neg, kN);
    if (result != 0)
        return result;
    for (int i = 0; i < n; ++i) {
        const double s = t[i].posMult, u = t[i].negMult;
        double* c = nd->coeff[i];
        // The fit works on a span of 1, while these coefficients apply to the unscaled ratio, so
        // each takes the multiplier to the power of its term. With a multiplier of 500 and a slope
        // of 1, the linear coefficient is 500, and a ratio of 0.002 comes out as 1. The constant
        // term of the fit is not carried over; slot 3 holds the measured offset.
        c[0] = kN[3] * (u * u * u);
        c[1] = kN[2] * (u * u);
        c[2] = kN[1] * u;
        c[3] = t[i].offset;
        c[4] = kP[3] * (s * s * s);
        c[5] = kP[2] * (s * s);
        c[6] = kP[1] * s;
        nd->posSpan[i] = (t[i].outPos - t[i].outZero) / t[i].ref;
        nd->negSpan[i] = (t[i].outZero - t[i].outNeg) / t[i].ref;
    }

    for (int i = 0; i < n; ++i) {
        od->offset[i] = t[i].offset;
        od->posRatio[i] = t[i].outPos / t[i].ref;
        od->negRatio[i] = t[i].outNeg / t[i].ref;
    }
    fp_fill_five(od->offset, n);
    fp_fill_five(od->posRatio, n);
    fp_fill_five(od->negRatio, n);

    // This record takes the error form of the curves, not the linearity form used for the
    // coefficients above.
    result = fp_fit_error(nPos, pos, od->kP);
    if (result != 0)
        return result;
    return fp_fit_error(nNeg, neg, od->kN);
}

template <class T>
std::unique_ptr<T[]> Allocate(int n)
{
    // The elements start zeroed. Failure gives a null pointer instead of an exception, and the
    // caller turns that into an error code.
    return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(n)]());
}

// Back to the block's first line for another pass; line numbers in messages count on from it.
bool RewindBlock(FILE* file, long offset)
{
    if (std::fseek(file, offset, SEEK_SET) != 0)
        return false;
    g_lineNumber = g_blockLine;
    return true;
}

}  // namespace

int fp_token_count()
{
    return g_tokenCount;
}

// Leaves out the keyword but counts the checksum field, so a TEMP line with six numbers has seven
// data tokens.
int fp_data_token_count()
{
    return g_tokenCount - 1;
}

const char* fp_token(int index)
{
    return index >= 0 && index < g_tokenCount ? g_tokens[index] : "";
}

int fp_line_number()
{
    return g_lineNumber;
}

// Reads up to the next line that is neither blank nor starts with '#', verifies its checksum and
// splits it. After FP_OK there is at least one token, so callers may look at g_tokens[0] without a
// test.
int fp_read_line(FILE* file)
{
    for (;;) {
        g_tokenCount = 0;
        // Skipped lines are counted too, so the number matches what an editor shows.
        if (g_lineNumber < INT_MAX)
            ++g_lineNumber;
        if (!std::fgets(g_line, sizeof g_line, file))
            return FP_ERR_EOF;
        size_t len = std::strlen(g_line);
        while (len > 0 && IsSpace(g_line[len - 1]))
            g_line[--len] = '\0';
        // The sum must be taken before the split, which writes terminators into the buffer.
        const int32_t sum = LineChecksum(g_line, len);

        char* p = g_line;
        while (IsSpace(*p))
            ++p;
        if (*p == '\0' || *p == '#')
            continue;

        while (*p != '\0') {
            while (*p == ' ' || *p == '\t')
                ++p;
            if (*p == '\0')
                break;
            if (g_tokenCount == FP_MAX_TOKENS)
                return FP_ERR_LINE_TOKENS;
            char* token = p;
            while (*p != '\0' && *p != ' ' && *p != '\t')
                ++p;
            const size_t n = static_cast<size_t>(p - token);
            if (*p != '\0')
                *p++ = '\0';
            // Quotes are removed only when one token has both of them; the split at blanks has
            // already happened.
            if (n >= 2 && token[0] == '"' && token[n - 1] == '"') {
                token[n - 1] = '\0';
                ++token;
            }
            g_tokens[g_tokenCount++] = token;
        }
        const char* last = g_tokens[g_tokenCount - 1];
        uint32_t field = 0;
        // A line with a keyword alone carries no checksum and is accepted, as is one whose last
        // token is the word CHECKSUM itself.
        if (g_tokenCount > 1 && !Is(last, "CHECKSUM") &&
            (!ChecksumField(last, field) || field != static_cast<uint32_t>(sum)))
            return FP_ERR_CHECKSUM;
        return FP_OK;
    }
}

// Leaves in offset the position just after the BEGIN line. Without an ident the first block wins;
// with one, each block is searched up to its END, and reaching the end of the file returns the
// reader's error.
int fp_find_block(FILE* file, const char* sensorIdent, long* offset)
{
    for (;;) {
        do {
            const int result = fp_read_line(file);
            if (result != FP_OK)
                return result;
        } while (!Is(g_tokens[0], "BEGIN"));
        const long position = std::ftell(file);
        if (position < 0)
            return FP_ERR_OPEN;
        g_blockLine = g_lineNumber;
        if (!sensorIdent) {
            *offset = position;
            return FP_OK;
        }
        for (;;) {
            const int result = fp_read_line(file);
            if (result != FP_OK)
                return result;
            if (Is(g_tokens[0], "SENSOR_IDENT") && g_tokenCount >= 2 && Is(g_tokens[1], sensorIdent)) {
                *offset = position;
                return std::fseek(file, position, SEEK_SET) == 0 ? FP_OK : FP_ERR_EOF;
            }
            if (Is(g_tokens[0], "END"))
                break;
        }
    }
}

int fp_parse_block(FILE* file, long offset, FpNewData* newData, FpOldData* oldData, char* debugName)
{
    // Pass 1: verify every line, count the data lines, take the last DEBUG line.
    if (!RewindBlock(file, offset))
        return FP_ERR_EOF;
    debugName[0] = '\0';
    int debugWarning = 0;
    int nTemp = 0, nLin = 0;
    for (;;) {
        const int result = fp_read_line(file);
        if (result != FP_OK)
            return result;
        const char* key = g_tokens[0];
        if (Is(key, "END"))
            break;
        if (Is(key, "DEBUG")) {
            // The last DEBUG line decides even when its name is refused: it clears an earlier good
            // name, and a later good one clears the warning.
            debugName[0] = '\0';
            if (fp_data_token_count() < 2 || !IsBareFileName(g_tokens[1])) {
                debugWarning = FP_WARN_DEBUG_NAME;
            } else if (std::strlen(g_tokens[1]) >= FP_DEBUG_NAME_SIZE) {
                debugWarning = FP_WARN_DEBUG_NAME_LENGTH;
            } else {
                std::strcpy(debugName, g_tokens[1]);
                debugWarning = 0;
            }
        } else if (Is(key, "LIN")) {
            ++nLin;
        } else if (Is(key, "TEMP")) {
            ++nTemp;
        }
    }
    // The upper limit protects the fixed arrays filled later, and the filling of missing entries
    // needs two temperatures to draw a line between.
    if (nTemp < 2 || nTemp > FP_MAX_TEMPS)
        return FP_ERR_TEMP_COUNT;
    // No LIN line at all is allowed and gives ideal straight curves.
    if (nLin == 1 || nLin == 2)
        return FP_ERR_LIN_COUNT;

    auto temps = Allocate<TempPoint>(nTemp);
    auto points = nLin > 0 ? Allocate<FpLinPoint>(nLin) : nullptr;
    if (!temps || (nLin > 0 && !points))
        return FP_ERR_MEMORY;

    // Pass 2: read the numbers.
    if (!RewindBlock(file, offset))
        return FP_ERR_EOF;
    int iTemp = 0, iLin = 0;
    for (;;) {
        const int result = fp_read_line(file);
        if (result != FP_OK)
            return result;
        const char* key = g_tokens[0];
        if (Is(key, "END"))
            break;
        if (Is(key, "TEMP")) {
            // The arrays were sized by the first pass. Should the file change between the passes,
            // this test stops a write past the end, and the comparison after the loop catches
            // missing lines.
            if (iTemp >= nTemp)
                return FP_ERR_PASSES;
            if (fp_data_token_count() != 7)
                return FP_ERR_TEMP_TOKENS;
            TempPoint& t = temps[iTemp++];
            t.temp = Number(g_tokens[1]);
            t.ni100 = Number(g_tokens[2]);
            t.ref = Number(g_tokens[3]);
            t.outNeg = Number(g_tokens[4]);
            t.outZero = Number(g_tokens[5]);
            t.outPos = Number(g_tokens[6]);
            t.line = g_lineNumber;
        } else if (Is(key, "LIN")) {
            if (iLin >= nLin)
                return FP_ERR_PASSES;
            if (fp_data_token_count() != 3)
                return FP_ERR_LIN_TOKENS;
            FpLinPoint& p = points[iLin++];
            p.x = Number(g_tokens[1]);
            p.y = Number(g_tokens[2]);
        }
    }
    if (iTemp != nTemp || iLin != nLin)
        return FP_ERR_PASSES;

    // The lines may come in any order, but fp_fill_five interpolates between neighbours and so
    // needs ascending temperatures.
    std::stable_sort(temps.get(), temps.get() + nTemp,
                     [](const TempPoint& a, const TempPoint& b) { return Before(a.temp, b.temp); });

    int warnings = 0;
    for (int i = 0; i < nTemp; ++i) {
        g_lineNumber = temps[i].line;
        warnings |= CheckTemperature(temps[i]);
    }
    // Findings from here on concern the block as a whole, so no line is reported with them.
    g_lineNumber = 0;

    FpLinPoint *pos = nullptr, *neg = nullptr;
    int nPos = 0, nNeg = 0;
    if (nLin > 0) {
        const int result = SplitBranches(nLin, points.get(), pos, nPos, neg, nNeg);
        if (result != 0)
            return result;
    }

    double base[FP_MAX_TEMPS];
    double sum = 0.0;
    for (int i = 0; i < nTemp; ++i) {
        base[i] = Ni100Base(temps[i].ni100, temps[i].temp);
        sum += base[i];
    }
    const double mean = sum / nTemp;
    for (int i = 0; i < nTemp; ++i) {
        // Bases of 98 and 102 lie 2 from their mean and pass; 96 and 104 lie 4 away and raise the
        // warning. The negated test catches NaN as well.
        if (!(std::fabs(base[i] - mean) <= 3.0))
            warnings |= FP_WARN_NI100;
    }

    // This must come before FillRecords, which divides by ref and cubes the multipliers.
    for (int i = 0; i < nTemp; ++i) {
        if (!Scalable(temps[i]))
            return FP_ERR_FIT;
    }
    const int result = FillRecords(temps.get(), nTemp, base, pos, nPos, neg, nNeg, newData, oldData);
    if (result != 0)
        return result;
    if (!RecordsFinite(*newData, *oldData))
        return FP_ERR_FIT;

    warnings |= debugWarning;
    // Warnings are returned with the FP_WARNING flag set, so the caller can tell them from errors
    // and still use the records.
    return warnings ? FP_WARNING | warnings : FP_OK;
}

void fp_merge_points(int* count, FpLinPoint* points)
{
    int n = *count;
    // Sorting by magnitude puts both branches in order from 0 % outwards, with equal x side by
    // side for the loop below.
    std::stable_sort(points, points + n, [](const FpLinPoint& a, const FpLinPoint& b) {
        return Before(std::fabs(a.x), std::fabs(b.x));
    });
    int out = 0;
    for (int i = 0; i < n;) {
        int j = i + 1;
        double sum = points[i].y;
        while (j < n && points[j].x == points[i].x)
            sum += points[j++].y;
        points[out].x = points[i].x;
        // Repeated measurements at one x become their mean: outputs 1.0 and 1.2 at 0 % give a
        // single point of 1.1.
        points[out].y = j - i > 1 ? sum / (j - i) : points[i].y;
        ++out;
        i = j;
    }
    n = out;
    // The heavy end weights hold the fit close to the two end points, while the inner points, a
    // million times lighter, shape the curve between them.
    for (int i = 0; i < n; ++i)
        points[i].w = (i == 0 || i == n - 1) ? 1000.0 : 0.001;
    *count = n;
}

int fp_fit_linearity(int count, const FpLinPoint* points, double k[4])
{
    return FitBranch(count, points, k, false);
}

int fp_fit_error(int count, const FpLinPoint* points, double k[4])
{
    return FitBranch(count, points, k, true);
}

void fp_fill_five(double* p, int n)
{
    if (n >= FP_MAX_TEMPS || n < 1)
        return;
    if (n == 1) {
        std::fill(p + 1, p + FP_MAX_TEMPS, p[0]);
        return;
    }
    // The last value moves to the final entry and the gap before it is filled in equal steps; the
    // other values stay. With n = 2, values 0 and 40 become 0, 10, 20, 30, 40. All arrays of a
    // record are filled alike, so their entries still belong together.
    p[4] = p[n - 1];
    for (int i = n - 1; i <= 3; ++i)
        p[i] = p[n - 2] + (p[4] - p[n - 2]) / (6 - n) * (i - n + 2);
}

int fp_read_fingerprint(const char* fileName, const char* sensorIdent, unsigned char** image,
                        int dataType, int* lineNumber)
{
    // Clearing these first keeps the name and line of an earlier read out of this one, even when
    // the file cannot be opened.
    g_debugName[0] = '\0';
    g_lineNumber = 0;
    int result = FP_ERR_OPEN;
    std::string path;
    if (fileName) {
        path = orvplat::MapPath(fileName);
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            long offset = 0;
            result = fp_find_block(file, sensorIdent, &offset);
            if (result == FP_OK)
                result = fp_parse_block(file, offset, &g_newData, &g_oldData, g_debugName);
            std::fclose(file);
        }
    }
    if (lineNumber)
        *lineNumber = g_lineNumber;
    // Plain errors end here with the previous images intact. Success and warnings, whose codes lie
    // above this range, go on to the images.
    if (result >= 1 && result <= 32767)
        return result;

    // Built aside: images whose numbers overflow single precision are refused for every data
    // type and leave the last images as they were.
    alignas(8) FpFloatImage floatImage = g_floatImage;
    alignas(8) FpParamImage paramImage = g_paramImage;
    alignas(8) FpEepromImage eepromImage = g_eepromImage;
    const int paramResult = set_param_image(&g_oldData, &paramImage);
    const int eepromResult = set_eeprom_image(&g_oldData, &eepromImage);
    const int floatResult = set_float_image(&g_newData, &floatImage);
    if (paramResult == FP_ERR_FIT || eepromResult == FP_ERR_FIT || floatResult == FP_ERR_FIT)
        return FP_ERR_FIT;
    g_floatImage = floatImage;
    g_paramImage = paramImage;
    g_eepromImage = eepromImage;

    if (g_debugName[0] != '\0') {
        // The report goes beside the fingerprint file, never elsewhere, and never over it or
        // over another fingerprint file.
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        // A refused name costs only the report: the warning is added and the image is still
        // delivered. Any other existing file of that name is not protected by this test.
        if (path.compare(folder.size(), std::string::npos, g_debugName) == 0 || NamesCalFile(folder, g_debugName))
            result |= FP_WARNING | FP_WARN_DEBUG_NAME;
        else
            fp_write_debug_report((folder + g_debugName).c_str(), &g_newData, &g_oldData, &g_floatImage,
                                  &g_paramImage, &g_eepromImage);
    }

    unsigned char* selected = nullptr;
    int buildResult = 0;
    // The swap changes the static image in place, so it must follow the report, which is written
    // from the images before it. Only the selected image is swapped, and the host variant is
    // handed out as built.
    switch (dataType) {
    case FP_TYPE_FLOAT_1:
    case FP_TYPE_FLOAT_2:
        buildResult = floatResult;
        swap_float_image(&g_floatImage);
        selected = reinterpret_cast<unsigned char*>(&g_floatImage);
        break;
    case FP_TYPE_FLOAT_HOST:
        buildResult = floatResult;
        selected = reinterpret_cast<unsigned char*>(&g_floatImage);
        break;
    case FP_TYPE_PARAM:
        buildResult = paramResult;
        swap_param_image(&g_paramImage);
        selected = reinterpret_cast<unsigned char*>(&g_paramImage);
        break;
    case FP_TYPE_EEPROM:
        buildResult = eepromResult;
        swap_eeprom_image(&g_eepromImage);
        selected = reinterpret_cast<unsigned char*>(&g_eepromImage);
        break;
    default:
        // An unknown data type gets no image: the caller's pointer stays as it was, although the
        // result may be success.
        return result;
    }
    if (image)
        *image = selected;
    // An error from building the selected image outranks warnings. Errors of the other two images
    // do not show here, apart from overflow, which was refused above for every type.
    return buildResult != 0 ? buildResult : result;
}
