/*
 * Turns the records and images of a fingerprint read into one text report and writes it to disk in
 * a single step. fp_format_debug_report visits the two records and the three images in a fixed
 * order and appends to a Report, which holds the growing string and keeps the thread in the C
 * locale while it lives. KordanePoint and Codes lay out numbers, and Curve samples an error
 * function over both branches for plotting. The image fields are read as host numbers, so the
 * images must be passed in before their bytes are swapped.
 */
#include "fingerprint/fp_debug_print.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

#include "platform/win32/fileio.h"

namespace {

// uselocale changes the locale of the calling thread alone, so other threads keep their own number
// format. The destructor puts the saved locale back; a copy would restore it a second time, hence
// no copying.
class Report {
public:
    Report() : m_old(uselocale(CLocale())) {}
    ~Report() { uselocale(m_old); }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // The attribute counts the implicit this as argument 1, so format is argument 2 and the values
    // start at 3.
    __attribute__((format(printf, 2, 3))) void Print(const char* format, ...)
    {
        char buf[256];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
        if (n < 0)
            return;
        // vsnprintf returns the full length even when it had to cut the text. A result of 255
        // still fits with its terminator; 256 takes the long path below.
        if (static_cast<size_t>(n) < sizeof buf) {
            m_text.append(buf, static_cast<size_t>(n));
            return;
        }
        // The extra character makes room for the terminator, which the final append leaves out.
        // The arguments need a second va_start because the first call has used up the list.
        std::string big(static_cast<size_t>(n) + 1, '\0');
        va_start(args, format);
        std::vsnprintf(big.data(), big.size(), format, args);
        va_end(args);
        m_text.append(big.data(), static_cast<size_t>(n));
    }

    void Header(const char* title, bool blankLine)
    {
        m_text += "##############################\n";
        m_text += title;
        m_text += blankLine ? "##############################\n\n" : "##############################\n";
    }

    // Moves the text out, so this must be the last call on a report.
    std::string Take() { return std::move(m_text); }

private:
    static locale_t CLocale()
    {
        // Created on first use and kept for the life of the process, so no report frees it while
        // another still uses it.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return c;
    }

    locale_t m_old;
    std::string m_text;
};

int Count(uint8_t count)
{
    // The count is a byte and could exceed the arrays; the clamp keeps the loops within their five
    // entries, while the report still prints the raw count.
    return std::min<int>(count, FP_MAX_TEMPS);
}

// Kordane-style sections (A from the record, E from the float image) share this layout.
template <class Value>
void KordanePoint(Report& r, int i, double temp, const Value* c)
{
    r.Print("# temp[%i] = %6.2f\n", i, temp);
    // The indexes follow the layout of coeff: 0 to 2 are the negative branch from cubic to linear,
    // 3 is the offset ratio, 4 to 6 the positive branch. The casts let the same code serve double
    // records and float images.
    r.Print("# k3n = %13.6e  ", static_cast<double>(c[0]));
    r.Print(" k2n = %13.6e  ", static_cast<double>(c[1]));
    r.Print(" k1n = %13.6e \n", static_cast<double>(c[2]));
    r.Print("# offs = %13.6e \n", static_cast<double>(c[3]));
    r.Print("# k3p = %13.6e  ", static_cast<double>(c[4]));
    r.Print(" k2p = %13.6e  ", static_cast<double>(c[5]));
    r.Print(" k1p = %13.6e \n", static_cast<double>(c[6]));
    r.Print("\n");
}

// Writes no line end: the labels passed in start with one, so the caller closes the last row
// itself.
void Codes(Report& r, const char* label, const int16_t* v)
{
    r.Print("%s", label);
    for (int i = 0; i < FP_MAX_TEMPS; ++i)
        r.Print(" %6i", static_cast<int>(v[i]));
}

// Separate from the signed overload so that codes above 32767 print as positive numbers.
void Codes(Report& r, const char* label, const uint16_t* v)
{
    r.Print("%s", label);
    for (int i = 0; i < FP_MAX_TEMPS; ++i)
        r.Print(" %6i", static_cast<int>(v[i]));
}

// Error curve over P = -100..0 (negative branch) and 0..100 (positive branch), step 4.
template <class Error>
void Curve(Report& r, Error error)
{
    // Position 0 is printed twice, once per branch, because the two branches may give different
    // errors there. Each loop yields 26 points.
    for (int p = -100; p <= 0; p += 4)
        r.Print("%13.6e %13.6e\n", static_cast<double>(p), error(static_cast<double>(p), false));
    for (int p = 0; p <= 100; p += 4)
        r.Print("%13.6e %13.6e\n", static_cast<double>(p), error(static_cast<double>(p), true));
}

}  // namespace

std::string fp_format_debug_report(const FpNewData* nd, const FpOldData* od, const FpFloatImage* fi,
                                   const FpParamImage* pi, const FpEepromImage* ei)
{
    Report r;

    r.Header("# META Kordane Style Section\n", true);
    r.Print("# NoSTemps=%i\n\n", static_cast<int>(nd->count));
    for (int i = 0; i < Count(nd->count); ++i)
        KordanePoint(r, i, nd->temp[i], nd->coeff[i]);
    r.Print("# Ni100R = %8.3f\n", nd->ni100R);
    r.Print("\n\n");

    r.Header("# META Old Style Section\n", true);
    r.Print("# NoSTemps=%i\n\n", static_cast<int>(od->count));
    for (int i = 0; i < Count(od->count); ++i) {
        r.Print("# temp[%i] = %10.2f\n", i, od->temp[i]);
        r.Print("# offs[%i]   = %10.4e\n", i, od->offset[i]);
        r.Print("# pfs[%i] = %10.4e\n", i, od->posRatio[i]);
        r.Print("# nfs[%i] = %10.4e\n", i, od->negRatio[i]);
        r.Print("\n");
    }
    r.Print("# k3p = %13.6e  ", od->kP[3]);
    r.Print(" k2p = %13.6e  ", od->kP[2]);
    r.Print(" k1p = %13.6e  ", od->kP[1]);
    r.Print(" k0p = %13.6e \n", od->kP[0]);
    r.Print("# k3n = %13.6e  ", od->kN[3]);
    r.Print(" k2n = %13.6e  ", od->kN[2]);
    r.Print(" k1n = %13.6e  ", od->kN[1]);
    r.Print(" k0n = %13.6e \n", od->kN[0]);
    r.Print("# Ni100RMult = %8.4f\n", od->ni100Mult);
    r.Print("\n\n");

    const double pa = pi->kP2, pb = pi->kP1, na = pi->kN2, nb = pi->kN1;
    // The image holds no cubic term, so it is derived from the condition that the error vanishes
    // at 100 %: c * 100^3 + a * 100^2 + b * 100 = 0. With a = 0.01 and b = 1, c is -0.0002, and
    // -200 + 100 + 100 gives 0.
    const double pc = -(pa * 100.0 + pb) / 10000.0, nc = -(na * 100.0 + nb) / 10000.0;
    r.Header("# Old QLM630 HART Section\n", false);
    Codes(r, "\n# Par175..179:", pi->temp);
    Codes(r, "\n# Par180..184:", pi->offset);
    Codes(r, "\n# Par185..189:", pi->posSpan);
    Codes(r, "\n# Par190..194:", pi->negSpan);
    r.Print("\n");
    r.Print("# k3p..k0p:");
    for (const double v : {pc, pa, pb, 0.0})
        r.Print(" %13.6e", v);
    r.Print("\n");
    r.Print("# k3n..k0n:");
    for (const double v : {nc, na, nb, 0.0})
        r.Print(" %13.6e", v);
    r.Print("\n");
    r.Print("# Par196: %8.4f\n", static_cast<double>(pi->invNi100Mult));
    r.Print("\n\n");

    r.Header("# Old QLM630 Orvcom Section\n", false);
    r.Print("# eep.s64.k2p= %13.6e\n", static_cast<double>(ei->kP2));
    r.Print("# eep.s64.k1p= %13.6e\n", static_cast<double>(ei->kP1));
    r.Print("# eep.s64.k2n= %13.6e\n", static_cast<double>(ei->kN2));
    r.Print("# eep.s64.k1n= %13.6e\n", static_cast<double>(ei->kN1));
    Codes(r, "\n# eep.s128.temp: ", ei->temp);
    Codes(r, "\n# eep.s128.p0:   ", ei->offset);
    Codes(r, "\n# eep.s128.pp100:", ei->posSpan);
    Codes(r, "\n# eep.s128.pm100:", ei->negSpan);
    r.Print("\n");
    r.Print("# eep.s128.ni100_gain %8.4f\n", static_cast<double>(ei->invNi100Mult));
    r.Print("# eep.s128.p100_scale %8.4f\n", static_cast<double>(ei->spanScale));
    r.Print("# eep.s128.p100_offs %8u\n", static_cast<unsigned>(ei->spanBase));
    r.Print("# eep.s128.p0_scale %8.4f\n", static_cast<double>(ei->offsetScale));

    r.Header("# Kordane Style Section\n", true);
    r.Print("# NoSTemps=%i\n\n", static_cast<int>(fi->count));
    for (int i = 0; i < Count(fi->count); ++i)
        KordanePoint(r, i, fi->temp[i], fi->coeff[i]);
    r.Print("# Ni100R = %8.3f\n", static_cast<double>(fi->ni100R));
    r.Print("\n");

    r.Header("# META Kordane Style Graphic\n", true);
    r.Print("TitleText: Linearity Error\n");
    r.Print("XUnitText: P [o/o]\n");
    r.Print("YUnitText: Err [o/oo]\n");
    for (int i = 0; i < Count(nd->count); ++i) {
        r.Print("\n\"newT=%.1f\n", nd->temp[i]);
        const double* c = nd->coeff[i];
        Curve(r, [&](double p, bool positive) {
            const double span = positive ? nd->posSpan[i] : nd->negSpan[i];
            const double c3 = positive ? c[4] : c[0], c2 = positive ? c[5] : c[1], c1 = positive ? c[6] : c[2];
            // s is the normalised output an ideally linear sensor would give at p, so s / span is
            // p / 100. The cubic maps s to the fitted position, and the difference is scaled to
            // per mille: at p = 50 a fitted 0.499 gives an error of 1.
            const double s = p * span / 100.0;
            return (s / span - (c3 * s * s * s + c2 * s * s + c1 * s)) * 1000.0;
        });
    }
    r.Print("\n\n");

    r.Header("# META Old Style Graphic\n", true);
    r.Print("\n\"oldT\n");
    Curve(r, [&](double p, bool positive) {
        const double* k = positive ? od->kP : od->kN;
        // These coefficients describe the error directly over the position as a fraction of full
        // scale, so nothing is subtracted here.
        const double u = p / 100.0;
        return (k[3] * u * u * u + k[2] * u * u + k[1] * u + k[0]) * 1000.0;
    });
    r.Print("\n\n");

    r.Header("# META Old HART Graphic\n", true);
    r.Print("\n\"HartT\n");
    Curve(r, [&](double p, bool positive) {
        const double a = positive ? pa : na, b = positive ? pb : nb, c = positive ? pc : nc;
        // The negative branch is evaluated at the mirrored, positive position and its error is
        // negated afterwards, which matches the sign change of kN2 in set_param_image. The
        // polynomial works in percent, so the factor 10 gives per mille: 0.5 % becomes 5.
        const double u = positive ? p : -p;
        const double e = c * u * u * u + a * u * u + b * u;
        return (positive ? e : -e) * 10.0;
    });

    return r.Take();
}

int fp_write_debug_report(const char* fileName, const FpNewData* newData, const FpOldData* oldData,
                          const FpFloatImage* floatImage, const FpParamImage* paramImage,
                          const FpEepromImage* eepromImage)
{
    // Formatting finishes before the file is touched, and the C locale is already undone when
    // writing starts. A null fileName is caught ahead of the writer and reported like a failed
    // write.
    const std::string text = fp_format_debug_report(newData, oldData, floatImage, paramImage, eepromImage);
    if (!fileName || !orvplat::WriteFileAtomic(fileName, text)) {
        std::fputs("Error opening fpdebug.out\n", stderr);
        return 1;
    }
    return 0;
}
