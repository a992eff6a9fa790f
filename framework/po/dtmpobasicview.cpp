// The drawing view base: canvases, fonts, tool tips, status colours and the record of what
// was drawn. The primitives are in dtmpoprimitives.cpp.
#include "framework/po/dtmpobasicview.h"

#include <cstring>

#include "platform/mfc/msgmap.h"

namespace OrvFDT {

namespace {

constexpr size_t kMaxDrawnItems = 4096;  // a view drawing in a loop must not grow without end

constexpr COLORREF kGood = RGB(200, 255, 200);
constexpr COLORREF kUncertain = RGB(255, 255, 128);
constexpr COLORREF kBad = RGB(255, 50, 0);
constexpr COLORREF kBlockError = RGB(254, 128, 64);

bool StartsWithNoCase(const CString& text, const char* prefix)
{
    const int n = static_cast<int>(std::strlen(prefix));
    return text.GetByteLength() >= n && text.Left(n).CompareNoCase(prefix) == 0;
}

// The quality word of a fieldbus status text ("Good_NonCascade::NonSpecific" is "Good"),
// empty for any other text.
CString StatusQuality(const CString& text)
{
    for (const char* quality : {"Good", "Uncertain", "Bad"}) {
        if (!StartsWithNoCase(text, quality))
            continue;
        const int n = static_cast<int>(std::strlen(quality));
        // The character after the word must end it: "Good_Cascade" gives "Good", while "Goodness"
        // matches nothing and has no quality.
        if (text.GetByteLength() == n || CString(" _:-").Find(text[n]) >= 0)
            return quality;
    }
    return {};
}

}  // namespace

// ---------------------------------------------------------------- record

CString DTMPODrawnItem::Describe() const
{
    // With all parts present the line reads "ValueBox PV: 1.5 bar [Good]"; without a label the
    // colon goes too, as in "ValueBox 1.5 bar".
    CString line = kind;
    if (!label.IsEmpty())
        line += " " + label;
    CString shown = value;
    if (!unit.IsEmpty())
        shown += shown.IsEmpty() ? unit : " " + unit;
    if (!shown.IsEmpty())
        line += (label.IsEmpty() ? " " : ": ") + shown;
    if (!status.IsEmpty())
        line += " [" + status + "]";
    return line;
}

void DTMPOBasicView::Record(const char* kind, const CRect& rect, std::initializer_list<int> args, COLORREF color,
                            const CString& label, const CString& value, const CString& unit, const CString& status)
{
    // Once the list holds 4096 items later ones are dropped, so the record keeps the start of the
    // pass.
    if (m_drawn.size() >= kMaxDrawnItems)
        return;
    // RecordTip compares edges directly, so a rectangle given with swapped corners has to be put
    // in order before it is stored.
    CRect r = rect;
    r.NormalizeRect();
    m_drawn.push_back(DTMPODrawnItem{kind, r, label, value, unit, status, std::vector<int>(args), color, {}});
}

void DTMPOBasicView::RecordTip(const CRect& rect, int id)
{
    CRect tip = rect;
    tip.NormalizeRect();
    // Searches from the newest item back, so a box drawn inside a larger one gets the tip rather
    // than its surroundings. The field must therefore be drawn before its tip is added; when no
    // item holds the rectangle, the record gets no entry, though m_tips still keeps the tip.
    for (auto it = m_drawn.rbegin(); it != m_drawn.rend(); ++it) {
        const CRect& r = it->rect;
        if (r.left <= tip.left && r.top <= tip.top && r.right >= tip.right && r.bottom >= tip.bottom) {
            it->tips.push_back(id);
            return;
        }
    }
}

// ---------------------------------------------------------------- canvases and fonts

struct DTMPOBasicView::Canvas {
    CDC dc;
    CBitmap bitmap;
    HGDIOBJ oldBitmap = nullptr;
    ~Canvas()
    {
        // GDI does not delete a bitmap that is selected into a DC, so the old one goes back before
        // the members are destroyed, the bitmap first and then the DC.
        if (oldBitmap)
            dc.SelectObject(oldBitmap);
    }
};

IMPLEMENT_DYNAMIC(DTMPOBasicView, DTMPOScrollView)

BEGIN_MESSAGE_MAP(DTMPOBasicView, DTMPOScrollView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_MESSAGE(WM_GETTEXT, &DTMPOBasicView::OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, &DTMPOBasicView::OnGetTextLength)
END_MESSAGE_MAP()

DTMPOBasicView::DTMPOBasicView(FDTXmtrDoc* doc) : DTMPOScrollView(doc) {}

DTMPOBasicView::~DTMPOBasicView()
{
    if (m_toolTip.m_hWnd)
        m_toolTip.DestroyWindow();
}

// Earlier canvases stay alive until the view goes, and each lives behind its own pointer, so a
// CDC* handed out before stays valid when the vector grows.
CDC* DTMPOBasicView::CreateMemoryDC(CSize size)
{
    auto canvas = std::make_unique<Canvas>();
    canvas->dc.CreateCompatibleDC(nullptr);
    // A canvas of colour pixels (a fresh memory DC would make monochrome ones), white at first.
    CClientDC screen(nullptr);
    // A zero or negative size, or a bitmap that cannot be created, leaves the DC with its default
    // one-pixel bitmap: it can still be used for measuring, and the canvas size is reported as 0 x
    // 0.
    if (size.cx > 0 && size.cy > 0 && canvas->bitmap.CreateCompatibleBitmap(&screen, size.cx, size.cy)) {
        canvas->oldBitmap = canvas->dc.SelectObject(canvas->bitmap.m_hObject);
        canvas->dc.FillSolidRect(0, 0, size.cx, size.cy, RGB(255, 255, 255));
        m_canvasSize = size;
    } else {
        m_canvasSize = CSize(0, 0);
    }
    m_canvases.push_back(std::move(canvas));
    return &m_canvases.back()->dc;
}

CDC* DTMPOBasicView::DC()
{
    if (m_canvases.empty())
        CreateMemoryDC(CSize(0, 0));
    return &m_canvases.back()->dc;
}

CFont* DTMPOBasicView::GetTextFont(int n)
{
    const int index = n == 2 ? 1 : 0;
    if (!m_fonts[index]) {
        LOGFONT lf{};
        lf.lfHeight = index == 0 ? -12 : -10;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
        m_fonts[index] = std::make_unique<CFont>();
        m_fonts[index]->CreateFontIndirect(&lf);
    }
    return m_fonts[index].get();
}

int DTMPOBasicView::LineHeight(int font)
{
    CDC* dc = DC();
    CFont* old = dc->SelectObject(GetTextFont(font));
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    dc->SelectObject(old);
    // The metrics start zeroed, so a failed query yields 1 rather than 0.
    return std::max<int>(1, tm.tmHeight);
}

void DTMPOBasicView::BoxText(const CRect& box, int x, int y, UINT align, const CString& text, int font)
{
    if (text.IsEmpty() || box.IsRectEmpty())
        return;
    CDC* dc = DC();
    CFont* oldFont = dc->SelectObject(GetTextFont(font));
    const UINT oldAlign = dc->SetTextAlign(align);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(RGB(0, 0, 0));
    // A text wider than its box shows its beginning.
    if (dc->GetTextExtent(text).cx > box.Width() - 2) {
        // TA_CENTER shares a bit with TA_RIGHT, so clearing it removes either alignment and leaves
        // the vertical flags alone. One pixel is kept free at each side: in a box 40 wide, a text
        // of 39 exceeds 38 and starts at left + 1.
        dc->SetTextAlign((align & ~TA_CENTER) | TA_LEFT);
        x = box.left + 1;
    }
    dc->ExtTextOut(x, y, ETO_CLIPPED, &box, text, nullptr);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    dc->SetTextAlign(oldAlign);
    dc->SelectObject(oldFont);
}

// ---------------------------------------------------------------- window

BOOL DTMPOBasicView::PreCreateWindow(CREATESTRUCT& cs) { return DTMPOScrollView::PreCreateWindow(cs); }

int DTMPOBasicView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    EnsureToolTipWindow();
    return 0;
}

void DTMPOBasicView::OnDestroy()
{
    if (m_toolTip.m_hWnd)
        m_toolTip.DestroyWindow();
    DTMPOScrollView::OnDestroy();
}

void DTMPOBasicView::OnPaint()
{
    // Must come before the base call, which runs the drawing that fills the record; clearing
    // afterwards would empty it.
    m_drawn.clear();
    CView::OnPaint();
}

CString DTMPOBasicView::DescribeDrawnItems() const
{
    CString text;
    for (const DTMPODrawnItem& item : m_drawn) {
        if (!item.label.IsEmpty() || !item.value.IsEmpty() || !item.unit.IsEmpty() || !item.status.IsEmpty())
            text += item.Describe() + "\n";
    }
    return text;
}

LRESULT DTMPOBasicView::OnGetText(WPARAM wParam, LPARAM lParam)
{
    char* buffer = reinterpret_cast<char*>(lParam);
    const int size = static_cast<int>(wParam);
    if (!buffer || size <= 0)
        return 0;
    const CString all = DescribeDrawnItems();
    const std::string& text = all.Str();
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    // text[n] is the first byte left out; if it is a UTF-8 continuation byte, the cut splits a
    // character. With "aé" (3 bytes) and a buffer of 3, n starts at 2 and drops to 1, so just "a"
    // is copied.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;  // never cut inside a character
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

// Counts bytes without the terminator, as OnGetText does, so a caller needs this plus one for the
// whole text.
LRESULT DTMPOBasicView::OnGetTextLength(WPARAM, LPARAM) { return DescribeDrawnItems().GetByteLength(); }

// ---------------------------------------------------------------- tool tips

void DTMPOBasicView::EnsureToolTipWindow()
{
    if (m_toolTip.m_hWnd || !m_hWnd)
        return;
    if (!m_toolTip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX))
        return;
    // SyncToolTip calls back into EnsureToolTipWindow, which returns at once because the control
    // now has its window. The entry for each id exists already, so its m_tips[id] inserts nothing
    // while this loop runs.
    for (const auto& [id, tip] : m_tips)
        SyncToolTip(id);
}

void DTMPOBasicView::SyncToolTip(int id)
{
    EnsureToolTipWindow();
    if (!m_toolTip.m_hWnd)
        return;
    const Tip& tip = m_tips[id];
    // One tool per rectangle: ids of the second rectangle of a tip follow from its number.
    for (size_t i = 0; i < tip.rects.size(); ++i) {
        // The second rectangle of tip 1000 becomes tool 1000 + 65536 = 66536, so ids must stay
        // below 65536 to keep the tools apart.
        const UINT_PTR tool = static_cast<UINT_PTR>(id) + (i << 16);
        m_toolTip.AddTool(this, tip.text, &tip.rects[i], tool);
    }
}

void DTMPOBasicView::SetTipRects(int id, const CString& label, std::vector<CRect> rects)
{
    Tip& tip = m_tips[id];
    tip.label = label;
    tip.rects = std::move(rects);
    // The running count gives ToolTipAt the order of placement, which the map, sorted by id, does
    // not hold.
    tip.placed = ++m_tipsPlaced;
    SyncToolTip(id);
}

void DTMPOBasicView::SetTipText(int id, const CString& text)
{
    // Makes an entry without rectangles when the text comes first; no tool is added until
    // SetTipRects supplies them.
    m_tips[id].text = text;
    SyncToolTip(id);
}

void DTMPOBasicView::AddToolTipToField(const CString& label, CRect rect, int id)
{
    SetTipRects(id, label, {rect});
    RecordTip(rect, id);
}

void DTMPOBasicView::AddToolTipToField(const CString& label, CRect valueRect, CRect statusRect, int idValue,
                                       int idStatus)
{
    // The status rectangle is placed after the value's, so it wins in ToolTipAt where the two
    // overlap.
    SetTipRects(idValue, label, {valueRect});
    SetTipRects(idStatus, label, {statusRect});
    RecordTip(valueRect, idValue);
    RecordTip(statusRect, idStatus);
}

CString DTMPOBasicView::UpdateTipTextToField(const CString& text, int id)
{
    CString shown = text;
    shown.Trim();
    SetTipText(id, shown);
    const CString quality = StatusQuality(shown);
    return quality.IsEmpty() ? shown : quality;
}

CString DTMPOBasicView::UpdateTipTextToField(int value, int id)
{
    CString shown;
    shown.Format("%d", value);
    SetTipText(id, shown);
    return shown;
}

CString DTMPOBasicView::UpdateTipTextToField(float value, int digits, const CString& unit, int id)
{
    CString number;
    number.Format("%.*f", std::clamp(digits, 0, 9), static_cast<double>(value));
    number = FormatFloat(number, std::clamp(digits, 0, 9));  // no "-0.00"
    SetTipText(id, unit.IsEmpty() ? number : number + " " + unit);
    return number;
}

COLORREF DTMPOBasicView::GetStatusColor(const CString& statusText)
{
    CString text = statusText;
    text.Trim();
    // A quality word decides first; a text without one is treated as a block error text, so "Lost
    // Static Data" gets the block error colour.
    const CString quality = StatusQuality(text);
    if (quality == "Good")
        return kGood;
    if (quality == "Uncertain")
        return kUncertain;
    if (quality == "Bad")
        return kBad;
    // Nothing read yet, or a block error text that names no error.
    if (text.IsEmpty() || text == "****" || text == "0" || text.CompareNoCase("None") == 0 ||
        text.CompareNoCase("No error") == 0)
        return kGood;
    return kBlockError;
}

CString DTMPOBasicView::GetToolTipText(int id) const
{
    auto it = m_tips.find(id);
    return it == m_tips.end() ? CString() : it->second.text;
}

CString DTMPOBasicView::GetToolTipLabel(int id) const
{
    auto it = m_tips.find(id);
    return it == m_tips.end() ? CString() : it->second.label;
}

int DTMPOBasicView::ToolTipAt(CPoint point) const
{
    // Where rectangles overlap, the tip placed last wins: its field was drawn last.
    int found = 0;
    unsigned latest = 0;
    for (const auto& [id, tip] : m_tips) {
        for (const CRect& r : tip.rects) {
            // PtInRect leaves out the right and bottom edges, so adjoining boxes do not both claim
            // the shared line.
            if (r.PtInRect(point) && tip.placed >= latest) {
                found = id;
                latest = tip.placed;
            }
        }
    }
    return found;
}

}  // namespace OrvFDT
