// Fonts on pango: face-name mapping to installed families and metrics that do not depend
// on the target, so a screen, a bitmap, a printer and a recording measure text alike.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/gdi/internal.h"

namespace orvplat {

namespace {

// Every entry is lower case because InstalledFamilyFor lowers the requested name and then compares
// whole strings. An entry with a capital letter would never match.
const char* const kMonoFaces[] = {"courier new", "courier", "lucida console", "consolas", "fixedsys",
                                  "terminal", "lucida sans typewriter", "monospace", "dejavu sans mono"};
const char* const kSerifFaces[] = {"times new roman", "times", "georgia", "serif", "ms serif",
                                   "garamond", "book antiqua", "dejavu serif"};

bool InList(const std::string& face, const char* const* list, size_t n)
{
    return std::find_if(list, list + n, [&](const char* s) { return face == s; }) != list + n;
}

}  // namespace

// The face name decides first, and pitch and family count only when it is empty. "Courier New"
// gives DejaVu Sans Mono, while a name in neither list gives DejaVu Sans even with FIXED_PITCH
// set.
std::string InstalledFamilyFor(const LOGFONT& lf)
{
    // The length is bounded by LF_FACESIZE, so a name that fills the array without a terminator is
    // not read past its end.
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    std::transform(face.begin(), face.end(), face.begin(), [](unsigned char c) { return std::tolower(c); });
    if (InList(face, kMonoFaces, std::size(kMonoFaces)))
        return "DejaVu Sans Mono";
    if (InList(face, kSerifFaces, std::size(kSerifFaces)))
        return "DejaVu Serif";
    if (face.empty()) {
        int family = lf.lfPitchAndFamily & 0xF0;
        if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN)
            return "DejaVu Sans Mono";
        if (family == FF_ROMAN)
            return "DejaVu Serif";
    }
    return "DejaVu Sans";
}

}  // namespace orvplat

namespace orvplat::gdi {

namespace {
// Fonts are measured once at this em and stored as fractions of it. MetricsAt multiplies the
// fractions by the em actually wanted.
constexpr double kRefEm = 1000.0;
}

PangoContext* MeasureContext()
{
    // Built on the first call and shared by all later ones. Callers borrow the pointer and must
    // not unref it.
    static PangoContext* ctx = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* c = pango_font_map_create_context(map);
        g_object_unref(map);  // the context keeps it
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        // Hinting and position rounding are off so that widths grow in proportion to the em. With
        // them on, fractions taken at kRefEm would not hold at small sizes.
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c, opts);
        cairo_font_options_destroy(opts);
        pango_context_set_round_glyph_positions(c, FALSE);
        pango_context_set_language(c, pango_language_from_string("en"));
        return c;
    }();
    return ctx;
}

void PrepareFont(Font& f)
{
    f.family = InstalledFamilyFor(f.lf);
    f.desc = pango_font_description_new();
    pango_font_description_set_family(f.desc, f.family.c_str());
    // Zero or a negative weight means normal. Others are held to 100..1000, so 1200 becomes 1000.
    int weight = f.lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(f.lf.lfWeight, 100, 1000);
    pango_font_description_set_weight(f.desc, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(f.desc, f.lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

    PangoFontDescription* d = pango_font_description_copy(f.desc);
    pango_font_description_set_absolute_size(d, kRefEm * PANGO_SCALE);
    PangoFontMetrics* m = pango_context_get_metrics(MeasureContext(), d, nullptr);
    f.ascent = pango_font_metrics_get_ascent(m) / (kRefEm * PANGO_SCALE);
    f.descent = pango_font_metrics_get_descent(m) / (kRefEm * PANGO_SCALE);
    f.aveChar = pango_font_metrics_get_approximate_char_width(m) / (kRefEm * PANGO_SCALE);
    pango_font_metrics_unref(m);
    pango_font_description_free(d);
    // A font that reports no height gets a cell of exactly one em, which keeps the divisions by
    // the cell in DeviceEm away from zero.
    if (f.ascent + f.descent <= 0) {
        f.ascent = 0.8;
        f.descent = 0.2;
    }
    // The advance of "W" stands for the widest character. NewLayout copies f.desc, so this has to
    // come after the description is set up.
    PangoLayout* wide = NewLayout(f, kRefEm, "W");
    f.maxChar = LayoutWidth(wide) / kRefEm;
    g_object_unref(wide);
}

// A negative lfHeight is the em itself, a positive one is the whole cell, and zero asks for a cell
// of 16. With ascent 0.9 and descent 0.3, height -24 gives an em of 24, but height 24 gives 24 /
// 1.2 = 20. The sign of yScale is dropped, so a flipped axis still yields a positive em.
double DeviceEm(const Font& f, double yScale)
{
    double cell = f.ascent + f.descent;
    double em;
    if (f.lf.lfHeight < 0)
        em = -static_cast<double>(f.lf.lfHeight);
    else if (f.lf.lfHeight > 0)
        em = f.lf.lfHeight / cell;
    else
        em = 16.0 / cell;
    return em * std::fabs(yScale);
}

FontMetrics MetricsAt(const Font& f, double em)
{
    FontMetrics m;
    m.ascent = static_cast<int>(std::lround(f.ascent * em));
    // Taken from the rounded total, so that ascent plus descent equals the rounded cell. With 0.93
    // and 0.24 at em 10, the ascent is 9 and the total 12, giving 3, where rounding 2.4 alone
    // would give 2.
    m.descent = static_cast<int>(std::lround((f.ascent + f.descent) * em)) - m.ascent;
    m.internalLeading = std::max(0, m.ascent + m.descent - static_cast<int>(std::lround(em)));
    m.aveCharWidth = std::max(1, static_cast<int>(std::lround(f.aveChar * em)));
    m.maxCharWidth = std::max(1, static_cast<int>(std::lround(f.maxChar * em)));
    return m;
}

// The caller owns the layout and releases it with g_object_unref.
PangoLayout* NewLayout(Font& f, double em, const std::string& text)
{
    PangoLayout* layout = pango_layout_new(MeasureContext());
    PangoFontDescription* d = pango_font_description_copy(f.desc);
    pango_font_description_set_absolute_size(d, std::max(em, 0.01) * PANGO_SCALE);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    if (f.lf.lfUnderline || f.lf.lfStrikeOut) {
        PangoAttrList* attrs = pango_attr_list_new();
        if (f.lf.lfUnderline)
            pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (f.lf.lfStrikeOut)
            pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

// The logical extent is used instead of the ink, so leading and trailing spaces count towards the
// width.
double LayoutWidth(PangoLayout* layout)
{
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

// count is in characters, not bytes, and a negative count keeps the whole text. The text must be
// null-terminated even when count is given, since it is validated up to its terminator before
// being cut.
std::string ValidUtf8(const char* text, int count)
{
    if (!text)
        return {};
    gchar* valid = g_utf8_make_valid(text, -1);
    std::string s(valid);
    g_free(valid);
    if (count >= 0) {
        glong n = g_utf8_strlen(s.c_str(), -1);
        if (count < n)
            s.resize(static_cast<size_t>(g_utf8_offset_to_pointer(s.c_str(), count) - s.c_str()));
    }
    return s;
}

}  // namespace orvplat::gdi
