// The alarm level page: ALMLEVEL as 32 picture buttons with a painted legend.
#include "dtm/pages/X730AlarmLevelPage.h"

#include <iterator>

#include "platform/mfc/ddx.h"
#include "platform/mfc/dynlinklibrary.h"
#include "platform/mfc/wnd.h"

namespace {

constexpr int idcFirstButton = 3525;  // condition i: button 3525 + i, its mark 3350 + i
constexpr int idcFirstIcon = 3350;
constexpr int idcFirstLegend = 3448;  // legend picture k at anchor 3448 + k
// The five pictures have consecutive ids in level order, 189 to 193.
constexpr UINT kFirstLevelBitmap = 189;
constexpr const char* kParameter = "ALMLEVEL";

// The conditions the page does not show and their labels, one each.
constexpr int kHiddenConditions[] = {0, 1, 2, 4, 8, 30, 31};
// Read with the same index as kHiddenConditions, whose size bounds the loop, so both arrays must
// keep the same length.
constexpr int kHiddenLabels[] = {4404, 4405, 4406, 4407, 4408, 4409, 4410};

// Device code of each page level: none, failure, function check, out of specification,
// maintenance required.
constexpr BYTE kDeviceCodes[CX730AlarmLevelPage::kLevels] = {4, 8, 7, 6, 5};

int ButtonOf(int condition) { return idcFirstButton + condition; }

// A bitmap of the resource chain, or null.
HBITMAP LoadChainBitmap(UINT id)
{
    // The module that holds the bitmap is looked up first, because LoadBitmap searches only the
    // instance it is given. The caller owns the returned handle.
    HINSTANCE holder = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_BITMAP);
    return holder ? ::LoadBitmap(holder, MAKEINTRESOURCE(id)) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CX730AlarmLevelPage, CX730ConfigPage)
ON_CONTROL_RANGE(BN_CLICKED, idcFirstButton, idcFirstButton + CX730AlarmLevelPage::kConditions - 1,
                 &CX730AlarmLevelPage::OnClickLevelButton)
ON_WM_PAINT()
END_MESSAGE_MAP()

CX730AlarmLevelPage::CX730AlarmLevelPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host)
    : CX730ConfigPage(doc, kDialogId), m_nLevel{}
{
    (void)host;
}

CX730AlarmLevelPage::~CX730AlarmLevelPage() = default;

int CX730AlarmLevelPage::GetLevel(int condition) const
{
    return condition >= 0 && condition < kConditions ? m_nLevel[condition] : 0;
}

BYTE CX730AlarmLevelPage::DeviceCode(int level)
{
    return level >= 0 && level < kLevels ? kDeviceCodes[level] : kDeviceCodes[0];
}

int CX730AlarmLevelPage::LevelOfCode(BYTE code)
{
    // The search starts at 1 because level 0 is also the fallback: code 6 gives level 3, while 4
    // and any unlisted code give 0. An unlisted code is therefore written back as 4 by the next
    // UpdateDocument.
    for (int level = 1; level < kLevels; ++level)
        if (kDeviceCodes[level] == code)
            return level;
    return 0;
}

UINT CX730AlarmLevelPage::LevelBitmap(int level)
{
    return kFirstLevelBitmap + static_cast<UINT>(level >= 0 && level < kLevels ? level : 0);
}

void CX730AlarmLevelPage::DoDataExchange(CDataExchange* pDX)
{
    CX730ConfigPage::DoDataExchange(pDX);
    // Only the display direction does anything here. Clicks change m_nLevel directly, so there is
    // nothing to collect from the buttons when saving.
    if (!pDX->m_bSaveAndValidate)
        for (int i = 0; i < kConditions; ++i)
            UpdateLevelButton(i, false);
}

BOOL CX730AlarmLevelPage::OnInitDialog()
{
    const BOOL result = CX730ConfigPage::OnInitDialog();
    for (size_t k = 0; k < std::size(kHiddenConditions); ++k) {
        ShowControl(ButtonOf(kHiddenConditions[k]), false);
        ShowControl(idcFirstIcon + kHiddenConditions[k], false);
        ShowControl(kHiddenLabels[k], false);
    }
    // The device's levels come with the framework's SetValues after the window was made.
    for (int& level : m_nLevel)
        level = 0;
    for (int k = 0; k < kLevels; ++k) {
        m_bmpLegend[k].LoadBitmap(LevelBitmap(k));
        m_bmpLegend[k].PrepareMask(0xFFFFFF, 0, 0);
    }
    return result;
}

void CX730AlarmLevelPage::SetValues()
{
    // The count goes in as the buffer's capacity and is then read as the number of bytes
    // delivered.
    BYTE codes[kConditions] = {};
    int count = kConditions;
    if (GetDoc() && GetDoc()->GetVariableBuffer(kParameter, codes, &count)) {
        // Only the bytes the document gave grade their conditions; the others keep theirs.
        for (int i = 0; i < count && i < kConditions; ++i)
            m_nLevel[i] = LevelOfCode(codes[i]);
    } else {
        // A failed read leaves the levels as they were, and the page still shows them.
        ShowDocumentError();
    }
    ShowMembers();
}

void CX730AlarmLevelPage::UpdateDocument()
{
    if (!HasWindow())
        return;
    TakeMembers();
    // The parameter is written as one block of 32 bytes, hidden conditions included, so every
    // entry must hold a valid level before this point.
    BYTE codes[kConditions];
    for (int i = 0; i < kConditions; ++i)
        codes[i] = DeviceCode(m_nLevel[i]);
    if (!GetDoc() || !GetDoc()->SetVariableBuffer(kParameter, codes, kConditions))
        ShowDocumentError();
}

void CX730AlarmLevelPage::ResetPageParamIcon()
{
    // Each condition is registered under its button id with its current level; UpdateLevelButton
    // later marks the element by that same id.
    for (int i = 0; i < kConditions; ++i)
        AddElement(ButtonOf(i), idcFirstIcon + i, CComVariant(m_nLevel[i]), i == 0 ? kParameter : "");
    ResetElementIcon(0);
}

void CX730AlarmLevelPage::UpdateLevelButton(int condition, bool advance)
{
    if (condition < 0 || condition >= kConditions)
        return;
    int& level = m_nLevel[condition];
    // The step wraps, so level 4 goes to (4 + 1) % 5 = 0. It happens even without a window, since
    // only the picture needs one.
    if (advance)
        level = (level + 1) % kLevels;
    if (HasWindow() && GetDlgItem(ButtonOf(condition))) {
        // The button takes its new picture before the one it gives up is freed.
        HBITMAP picture = LoadChainBitmap(LevelBitmap(level));
        // BM_SETIMAGE does not hand the bitmap over to the button, so m_bmpButton must keep it for
        // as long as it is shown. The old handle is deleted before Attach because the wrapper
        // holds one at a time. If loading fails, the button is left without a picture.
        SendDlgItemMessage(ButtonOf(condition), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
        m_bmpButton[condition].DeleteObject();
        if (picture)
            m_bmpButton[condition].Attach(picture);
    }
    if (advance) {
        // ValidateText gets the negated element id, while SetElementIcon gets the plain one.
        ValidateText(-ButtonOf(condition), level, -32768, 32767);
        SetElementIcon(ButtonOf(condition));
    }
}

void CX730AlarmLevelPage::OnClickLevelButton(UINT id)
{
    // Button 3530, for example, is condition 5.
    UpdateLevelButton(static_cast<int>(id) - idcFirstButton, true);
}

// ---- painting ---------------------------------------------------------------------------------

void CX730AlarmLevelPage::OnPaint()
{
    // The base class paints first so that the legend lands on top of its output.
    CX730ConfigPage::OnPaint();
    if (CDC* dc = GetDC()) {
        DrawLegend(dc);
        ReleaseDC(dc);
    }
}

void CX730AlarmLevelPage::DrawLegend(CDC* dc)
{
    if (!HasWindow())
        return;
    CRect page;
    GetWindowRect(&page);
    for (int k = 0; k < kLevels; ++k) {
        CWnd* anchor = GetDlgItem(idcFirstLegend + k);
        if (!anchor)
            continue;
        // A hidden window keeps its rectangle, so the anchor can still be measured at every
        // repaint.
        anchor->ShowWindow(SW_HIDE);
        CRect place;
        anchor->GetWindowRect(&place);
        // Both rectangles are in screen coordinates. With the page's left edge at 100 and the
        // anchor's at 340, the picture is drawn at x = 240.
        place.OffsetRect(-page.left, -page.top);
        m_bmpLegend[k].DrawTransparent(dc, place.left, place.top, place.Width(), place.Height());
    }
}
