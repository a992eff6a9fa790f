// The local display page: LCDCFG through three radio groups, LCDCTRAST, and the preview.
#include "dtm/pages/X730LCDPage.h"

#include "platform/mfc/ddx.h"
#include "platform/mfc/wnd.h"

namespace {

// The first button of each radio group, the buttons after it and the change icons.
constexpr int idcFirstChoice = 3499;
constexpr int idcFirstChoice2 = 3503;
constexpr int idcSecondChoice = 3500;
constexpr int idcSecondChoice2 = 3501;
constexpr int idcSecondChoice3 = 3502;
constexpr int idcThirdChoice = 3505;
constexpr int idcThirdChoice2 = 3506;
constexpr int idcContrast = 3507;
constexpr int idcFirstIcon = 3463;
constexpr int idcSecondIcon = 3464;
constexpr int idcThirdIcon = 3465;
constexpr int idcContrastIcon = 3645;
constexpr int idcThirdLabel = 4402;
constexpr int idcPreviewAnchor = 3466;
constexpr int idcPageState = 4348;

constexpr BYTE kFirstBit = 0x10;
constexpr BYTE kThirdBit = 0x20;
constexpr BYTE kSecondMask = 0x0F;
constexpr BYTE kConfigMask = 0x3F;

// The picture that the dialog's start shows, preview index 1.
constexpr UINT kStartBitmap = 178;

constexpr UINT kPreviewBitmaps[CX730LCDPage::kPreviewCount] = {183, 178, 187, 177, 182, 176,
                                                               186, 181, 185, 180, 184, 179};

}  // namespace

BEGIN_MESSAGE_MAP(CX730LCDPage, CX730ConfigPage)
ON_BN_CLICKED(idcFirstChoice, &CX730LCDPage::OnClickFirstChoice)
ON_BN_CLICKED(idcFirstChoice2, &CX730LCDPage::OnClickFirstChoice)
ON_BN_CLICKED(idcSecondChoice, &CX730LCDPage::OnClickSecondChoice)
ON_BN_CLICKED(idcSecondChoice2, &CX730LCDPage::OnClickSecondChoice)
ON_BN_CLICKED(idcSecondChoice3, &CX730LCDPage::OnClickSecondChoice)
ON_BN_CLICKED(idcThirdChoice, &CX730LCDPage::OnClickThirdChoice)
ON_BN_CLICKED(idcThirdChoice2, &CX730LCDPage::OnClickThirdChoice)
ON_EN_CHANGE(idcContrast, &CX730LCDPage::OnChangeContrast)
ON_WM_PAINT()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CX730LCDPage::CX730LCDPage(CQLM730Doc* doc)
    : CX730ConfigPage(doc, kDialogId),
      m_nFirstChoice(0),
      m_nSecondChoice(0),
      m_nThirdChoice(0),
      m_nContrast(0),
      m_byConfig(0),
      m_nPreviewIndex(1)
{
}

CX730LCDPage::~CX730LCDPage() = default;

UINT CX730LCDPage::PreviewBitmap(int index)
{
    return index >= 0 && index < kPreviewCount ? kPreviewBitmaps[index] : kStartBitmap;
}

void CX730LCDPage::DoDataExchange(CDataExchange* pDX)
{
    CX730ConfigPage::DoDataExchange(pDX);
    DDX_Radio(pDX, idcFirstChoice, m_nFirstChoice);
    DDX_Radio(pDX, idcSecondChoice, m_nSecondChoice);
    DDX_Radio(pDX, idcThirdChoice, m_nThirdChoice);
    DDX_Text(pDX, idcContrast, m_nContrast);
}

BOOL CX730LCDPage::OnInitDialog()
{
    CX730ConfigPage::OnInitDialog();
    const bool fieldbus = Fieldbus();
    for (int id : {idcThirdLabel, idcThirdIcon, idcThirdChoice, idcThirdChoice2})
        ShowControl(id, fieldbus);
    m_bmpPreview.LoadBitmap(kStartBitmap);
    m_bmpPreview.PrepareMask(0xFFFFFF, 0, 0);
    return TRUE;
}

BOOL CX730LCDPage::OnSetActive()
{
    const BOOL result = CX730ConfigPage::OnSetActive();
    const bool editable = GetPageState(idcPageState, "TB~OOS~AI~OOS~") != 0;
    for (int id : {idcFirstChoice, idcFirstChoice2, idcSecondChoice, idcSecondChoice2, idcSecondChoice3,
                   idcThirdChoice, idcThirdChoice2, idcContrast})
        EnableControl(id, editable);
    return result;
}

void CX730LCDPage::SetValues()
{
    const int shownPreview = m_nPreviewIndex;
    if (Read("LCDCFG", m_byConfig)) {
        const BYTE second = m_byConfig & kSecondMask;
        m_nFirstChoice = (m_byConfig & kFirstBit) ? 1 : 0;
        m_nSecondChoice = second == 0 ? 0 : second == 1 ? 1 : 2;
        m_nThirdChoice = (m_byConfig & kThirdBit) ? 0 : 1;
        UpdatePreviewIndex();
    }
    BYTE contrast = 0;
    if (Read("LCDCTRAST", contrast))
        m_nContrast = contrast;
    ShowMembers();
    // A new reading may call for another picture; the radio buttons repaint themselves.
    if (HasWindow() && m_nPreviewIndex != shownPreview)
        Invalidate(TRUE);
}

void CX730LCDPage::UpdateDocument()
{
    TakeMembers();
    const int third = m_nThirdChoice == 0 ? 1 : 0;
    m_byConfig = static_cast<BYTE>(((third * 2 + m_nFirstChoice) * 16 + m_nSecondChoice) & kConfigMask);
    Write("LCDCFG", m_byConfig);
    Write("LCDCTRAST", static_cast<BYTE>(m_nContrast & 0xFF));
}

void CX730LCDPage::ResetPageParamIcon()
{
    AddElement(idcFirstChoice, idcFirstIcon, CComVariant(m_nFirstChoice), "LCDCFG");
    AddElement(idcSecondChoice, idcSecondIcon, CComVariant(m_nSecondChoice), "");
    AddElement(idcThirdChoice, idcThirdIcon, CComVariant(m_nThirdChoice), "");
    AddElement(idcContrast, idcContrastIcon, CComVariant(m_nContrast), "LCDCTRAST");
    ResetElementIcon(0);
}

// ---- controls ---------------------------------------------------------------------------------

void CX730LCDPage::OnClickFirstChoice()
{
    ValidateRadio(idcFirstChoice, m_nFirstChoice);
    SetElementIcon(idcFirstChoice);
    ShowPreview();
}

void CX730LCDPage::OnClickSecondChoice()
{
    ValidateRadio(idcSecondChoice, m_nSecondChoice);
    SetElementIcon(idcSecondChoice);
    ShowPreview();
}

void CX730LCDPage::OnClickThirdChoice()
{
    ValidateRadio(idcThirdChoice, m_nThirdChoice);
    SetElementIcon(idcThirdChoice);
    ShowPreview();
}

void CX730LCDPage::OnChangeContrast()
{
    ValidateText(idcContrast, m_nContrast, 0, 100);
    SetElementIcon(idcContrast);
}

void CX730LCDPage::UpdatePreviewIndex()
{
    m_nPreviewIndex = m_nSecondChoice * 4 + m_nFirstChoice * 2 + (m_nThirdChoice == 0 ? 1 : 0);
}

void CX730LCDPage::ShowPreview()
{
    UpdatePreviewIndex();
    if (HasWindow())
        Invalidate(TRUE);
}

// ---- painting ---------------------------------------------------------------------------------

void CX730LCDPage::OnPaint()
{
    CX730ConfigPage::OnPaint();
    if (CDC* dc = GetDC()) {
        DrawPreview(dc);
        ReleaseDC(dc);
    }
}

void CX730LCDPage::DrawPreview(CDC* dc)
{
    CWnd* anchor = HasWindow() ? GetDlgItem(idcPreviewAnchor) : nullptr;
    if (!anchor)
        return;
    anchor->ShowWindow(SW_HIDE);
    CRect place, page;
    anchor->GetWindowRect(&place);
    GetWindowRect(&page);
    place.OffsetRect(-page.left, -page.top);
    m_bmpPreview.LoadBitmap(PreviewBitmap(m_nPreviewIndex));
    m_bmpPreview.DrawTransparent(dc, place.left, place.top, 0, 0);
}
