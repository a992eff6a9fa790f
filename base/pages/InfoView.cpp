/*
 * Draws one line of text centred on a fixed 800 by 500 canvas. PreCreateWindow must set the canvas
 * size first, because OnCreate makes the memory context from it. OnCreate also turns the stored
 * text into its shown form once, and OnDraw paints that form off screen and copies the finished
 * picture over in one step.
 */
#include "base/pages/InfoView.h"

#include <algorithm>

#include "framework/resources/tildelist.h"
#include "platform/mfc/msgmap.h"

namespace {

constexpr int kCanvasWidth = 800;
constexpr int kCanvasHeight = 500;

// The format strings of one, two and three label and value pairs (%1 label, %2 value, ...).
constexpr UINT kIdsPairs[CInfoView::kMaxPairs] = {35056, 35059, 35060};

}  // namespace

BEGIN_MESSAGE_MAP(CInfoView, OrvFDT::DTMPOBasicView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CInfoView::CInfoView(OrvFDT::FDTXmtrDoc* doc) : DTMPOBasicView(doc), m_pDoc(doc) {}

CInfoView::~CInfoView() = default;

BOOL CInfoView::PreCreateWindow(CREATESTRUCT& cs)
{
    m_sizeCanvas = CSize(kCanvasWidth, kCanvasHeight);
    SetScrollSizes(MM_TEXT, m_sizeCanvas);
    return DTMPOBasicView::PreCreateWindow(cs);
}

CString CInfoView::FormatInfo(const CString& text)
{
    if (text.Find('~') < 0)
        return text;
    CStringArray fields;
    OrvFDT::ParseTildeString(text, fields);
    // Four fields make two pairs and so pick kIdsPairs[1], 35059. Integer division drops a last
    // field without a partner, and a single field leaves no pair and gives an empty text.
    const int pairs = std::min(static_cast<int>(fields.GetSize() / 2), kMaxPairs);
    if (pairs == 0)
        return CString();
    const char* strings[2 * kMaxPairs] = {};
    // The pointers refer to the strings in fields, which must outlive the formatting call.
    for (int i = 0; i < 2 * pairs; ++i)
        strings[i] = fields[i].GetString();
    CString shown;
    AfxFormatStrings(shown, kIdsPairs[pairs - 1], strings, 2 * pairs);
    return shown;
}

int CInfoView::OnCreate(LPCREATESTRUCT)
{
    // The framework view's own creation is not wanted here: the view shows no tool tips.
    m_pMemDC = CreateMemoryDC(m_sizeCanvas);
    m_strInfo = FormatInfo(m_strInfo);
    return 0;
}

void CInfoView::OnDraw(CDC* pDC)
{
    if (!pDC || !m_pMemDC)
        return;
    const int width = m_sizeCanvas.cx;
    const int height = m_sizeCanvas.cy;
    m_pMemDC->FillSolidRect(0, 0, width, height, pDC->GetBkColor());
    m_pMemDC->SetBkMode(TRANSPARENT);
    CFont* old = m_pMemDC->SelectObject(GetTextFont(1));
    const CSize size = m_pMemDC->GetTextExtent(m_strInfo);
    m_pMemDC->TextOut((width - size.cx) / 2, (height - size.cy) / 2, m_strInfo);
    m_pMemDC->SelectObject(old);
    pDC->BitBlt(0, 0, width, height, m_pMemDC, 0, 0, SRCCOPY);
}
