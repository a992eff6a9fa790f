// The test presentation object's pages and view.
#include <cstdlib>

#include "platform/mfc/ddx.h"
#include "testpo.h"

namespace {

// Carries document variables into page members and controls and back, and traces hook calls in the
// order they arrive. On the values page SetValues fills the members, the change handlers validate
// an edit and refresh its icon, and UpdateDocument writes the members. The live page and the view
// read one variable each and write none. On the pages a refused read or write is shown through the
// error object of the application info.
void ShowError(OrvFDT::DTMPOPropertyPage& page) { page.GetAppInfo()->GetErrorInstance()->_DisplayError(); }

}  // namespace

// ---- TestValuesPage ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(TestValuesPage, OrvFDT::DTMPOPropertyPage)
    ON_EN_CHANGE(2010, &TestValuesPage::OnChangeTag)
    ON_EN_CHANGE(2012, &TestValuesPage::OnChangeDamping)
    ON_EN_CHANGE(2016, &TestValuesPage::OnChangeDecimals)
    ON_CBN_SELCHANGE(2018, &TestValuesPage::OnSelectCharacterization)
END_MESSAGE_MAP()

TestValuesPage::TestValuesPage(OrvFDT::FDTXmtrDoc* doc) : DTMPOPropertyPage(doc, 2000, 0)
{
    SetHelpID(0x20000 + 2000);
    TestTrace("made");
}

TestValuesPage::~TestValuesPage() { TestTrace("deleted"); }

BOOL TestValuesPage::OnInitDialog()
{
    // Traced before the base runs, so that hooks the base calls in turn stand after it in the
    // trace.
    TestTrace("OnInitDialog");
    return DTMPOPropertyPage::OnInitDialog();
}

BOOL TestValuesPage::OnSetActive()
{
    TestTrace("OnSetActive");
    return DTMPOPropertyPage::OnSetActive();
}

BOOL TestValuesPage::Verify()
{
    TestTrace("Verify");
    return DTMPOPropertyPage::Verify();
}

void TestValuesPage::DoDataExchange(CDataExchange* pDX)
{
    DTMPOPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, 2010, m_tag);
    DDX_Text(pDX, 2012, m_damping);
    DDX_Text(pDX, 2016, m_decimals);
    DDX_CBIndex(pDX, 2018, m_characterization);
}

void TestValuesPage::SetValues()
{
    TestTrace(m_hWnd ? "SetValues" : "SetValues without a window");
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    CString tag;
    // After a failed read the member keeps its former value, and the next variable is still tried.
    if (doc->GetStringVariable("TAGNMB", tag)) {
        tag.TrimRight();
        m_tag = tag;
    } else {
        ShowError(*this);
    }
    if (!doc->GetVariable("DAMPING", &m_damping))
        ShowError(*this);
    if (!doc->GetVariable("OUT_DECPT", &m_decimals))
        ShowError(*this);
    BYTE characterization = 0;
    // Values other than 1 are shown as index 0; UpdateDocument narrows the same way.
    if (doc->GetVariable("CHARPV", &characterization))
        m_characterization = characterization == 1 ? 1 : 0;
    else
        ShowError(*this);
    // Without a window there are no controls to fill; the members are set all the same and reach
    // the controls with a later exchange.
    if (m_hWnd)
        UpdateData(FALSE);
}

void TestValuesPage::ResetPageParamIcon()
{
    TestTrace("ResetPageParamIcon");
    // The first id is the one the change handlers pass to SetElementIcon, so the two must agree.
    AddElement(2010, 2011, CComVariant(m_tag.GetString()), "TAGNMB");
    AddElement(2012, 2013, CComVariant(m_damping), "DAMPING");
    // The decimals have no control of their own in the table: element 1, judged by its
    // negated id with the value the page reads from its edit.
    AddElement(1, 2017, CComVariant(m_decimals), "OUT_DECPT");
    AddElement(2018, 2019, CComVariant(m_characterization), "CHARPV");
    ResetElementIcon(0);
}

void TestValuesPage::OnChangeTag()
{
    ValidateText(2010, m_tag, 8, true);
    SetElementIcon(2010);
}

void TestValuesPage::OnChangeDamping()
{
    ValidateText(2012, m_damping, 2, 0.0f, 32.0f);
    SetElementIcon(2012);
}

void TestValuesPage::OnChangeDecimals()
{
    CString text;
    GetDlgItemText(2016, text);
    const long parsed = std::strtol(text.GetString(), nullptr, 10);
    // Held in range before the cast: 256 would turn into 0 and pass the check for 0 to 3, while
    // 255 fails it. m_decimals changes only when the check passes.
    BYTE value = parsed >= 0 && parsed <= 255 ? static_cast<BYTE>(parsed) : 255;
    if (ValidateText(-1, value, 0, 3))
        m_decimals = value;
    SetElementIcon(1);
}

void TestValuesPage::OnSelectCharacterization()
{
    ValidateCBIndex(2018, m_characterization);
    SetElementIcon(2018);
}

// Each write stands alone: a refused one is shown and the next is still made.
void TestValuesPage::UpdateDocument()
{
    TestTrace("UpdateDocument");
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    if (!doc->SetVariable("TAGNMB", m_tag))
        ShowError(*this);
    if (!doc->SetVariable("DAMPING", m_damping))
        ShowError(*this);
    if (!doc->SetVariable("OUT_DECPT", m_decimals))
        ShowError(*this);
    if (!doc->SetVariable("CHARPV", static_cast<BYTE>(m_characterization == 1 ? 1 : 0)))
        ShowError(*this);
}

// ---- TestLivePage --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(TestLivePage, OrvFDT::DTMPOStatusDlg)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(TestLivePage, OrvFDT::DTMPOStatusDlg)
    ON_EVENT(TestLivePage, 3020, 46, &TestLivePage::OnPrintDone, VTS_I4 VTS_DISPATCH)
END_EVENTSINK_MAP()

TestLivePage::TestLivePage(OrvFDT::FDTXmtrDoc* doc) : DTMPOStatusDlg(doc, 3000, 0) { SetHelpID(0x20000 + 3000); }

void TestLivePage::SetValues()
{
    float current = 0;
    // On failure the control keeps the text of the last good reading.
    if (!GetXmtrDoc()->GetVariable("PV_MA", &current)) {
        ShowError(*this);
        return;
    }
    if (m_hWnd) {
        CString text;
        text.Format("%.3f mA", current);
        SetDlgItemText(3010, text);
    }
}

// Receives event 46 of control 3020. Gauge::Raise passes itself as the sender, so code 7 from
// there gives "PrintDone 7 from the gauge".
void TestLivePage::OnPrintDone(LONG code, IDispatch* sender)
{
    CString text;
    text.Format("PrintDone %d%s", static_cast<int>(code), sender ? " from the gauge" : "");
    SetDlgItemText(3021, text);
}

// ---- TestView --------------------------------------------------------------------------------------

void TestView::OnDraw(CDC* pDC)
{
    float value = 0;
    CString text;
    // The document is tested first, so a view made without one draws the asterisks, as it does
    // when the read fails.
    if (GetXmtrDoc() && GetXmtrDoc()->GetVariable("MEAS1", &value))
        text.Format("MEAS1 %.3f", value);
    else
        text = "MEAS1 ****";
    pDC->TextOut(10, 10, text);
}
