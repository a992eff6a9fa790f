/*
 * Keeps one attribute word from the business object in step with six check boxes and lists the
 * messages that object sends. Initialize fetches the object and the word, fills the boxes, creates
 * the list and registers last. From then on a click runs through SetAttribute, which changes one
 * bit and sends the whole word back, while OnReceiveMessage adds text to the list. The handlers
 * that use the list get it from GetListView, which gives null until the list exists, so messages
 * and size changes may come early. The destructor ends the registration before it gives up the
 * object.
 */
#include "base/pages/AuditTrailView.h"

#include "base/pages/OutputViewNew.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/com/combstr.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/msgmap.h"

namespace {

constexpr UINT kDialogId = 290;
constexpr UINT kDevParameter = 2191;
constexpr UINT kProcessVariable = 2192;
constexpr UINT kDevStatus = 2194;
constexpr UINT kAuditToFile = 2195;
constexpr UINT kFunctionEvent = 2198;
constexpr UINT kAuditRead = 2272;
constexpr UINT kListId = 1004;
// Leaves a strip above the list for the check boxes, two of which OnSize places at a top of 5.
constexpr int kListTop = 27;

// Registrations with the business object.
constexpr SHORT kRegisterOpen = 0;
constexpr SHORT kRegisterClose = 3;  // with an empty id

}  // namespace

BEGIN_MESSAGE_MAP(CAuditTrailView, OrvFDT::DTMPOStatusDlg)
    ON_BN_CLICKED(kDevParameter, &CAuditTrailView::OnClickedDevParameter)
    ON_BN_CLICKED(kFunctionEvent, &CAuditTrailView::OnClickedFuctionEvent)
    ON_BN_CLICKED(kProcessVariable, &CAuditTrailView::OnClickedProcessVariable)
    ON_BN_CLICKED(kDevStatus, &CAuditTrailView::OnClickedDevStatus)
    ON_BN_CLICKED(kAuditToFile, &CAuditTrailView::OnClickedAuditToFile)
    ON_BN_CLICKED(kAuditRead, &CAuditTrailView::OnClickedAuditRead)
    ON_WM_LBUTTONDOWN()
    ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CAuditTrailView, OrvFDT::DTMPOStatusDlg)
END_EVENTSINK_MAP()

CAuditTrailView::CAuditTrailView(OrvFDT::FDTXmtrDoc* doc) : DTMPOStatusDlg(doc, kDialogId, 0)
{
    // The class library's help range for dialog resources starts at 0x20000, so dialog 290 (0x122)
    // gets 0x20122.
    SetHelpID(0x20000 + kDialogId);
}

CAuditTrailView::~CAuditTrailView()
{
    // Null when Initialize found no presentation object or business object; then there is no
    // registration to end.
    if (m_spBO) {
        BSTR none = SysAllocString(u"");
        m_spBO->RegisterCallbackFunctions(none, kRegisterClose);
        SysFreeString(none);
    }
    // SysFreeString accepts null, so this also holds for a page whose Initialize never ran or
    // stopped early.
    SysFreeString(m_bstrOCXId);
    m_spBO.Release();
}

void CAuditTrailView::DoDataExchange(CDataExchange* pDX)
{
    DTMPOStatusDlg::DoDataExchange(pDX);
    DDX_Check(pDX, kDevParameter, m_bDevParameter);
    DDX_Check(pDX, kFunctionEvent, m_bFunctionEvent);
    DDX_Check(pDX, kProcessVariable, m_bProcessVariable);
    DDX_Check(pDX, kDevStatus, m_bDevStatus);
    DDX_Check(pDX, kAuditToFile, m_bAuditToFile);
    DDX_Check(pDX, kAuditRead, m_bAuditRead);
}

BOOL CAuditTrailView::OnInitDialog()
{
    // Must come before Initialize, which writes to the controls and makes the list a child of this
    // window.
    CDialog::OnInitDialog();
    Initialize();
    return TRUE;
}

void CAuditTrailView::SetValues()
{
    if (m_hWnd)
        UpdateData(FALSE);
}

void CAuditTrailView::Initialize()
{
    OrvFDT::DTMPO* po = GetXmtrDoc() ? GetXmtrDoc()->GetPO() : nullptr;
    // Attach takes over the reference GetDtm returns without adding one; the release in the
    // destructor balances it.
    if (po)
        m_spBO.Attach(po->GetDtm());
    if (!m_spBO)
        return;
    SysFreeString(m_bstrOCXId);
    // Detach hands the string to the member, so the temporary does not free it. The old string is
    // freed just before, which lets Initialize run again without a leak.
    m_bstrOCXId = CComBSTR(po->GetOCXId().GetString()).Detach();

    // Starts at 0 so that all boxes come up clear if the call writes nothing.
    LONG word = 0;
    m_spBO->AuditTrail_GetAttributes(m_bstrOCXId, &word);
    m_dwAttributes = static_cast<DWORD>(word);
    m_bDevParameter = (m_dwAttributes & kBitDevParameter) ? 1 : 0;
    m_bFunctionEvent = (m_dwAttributes & kBitFunctionEvent) ? 1 : 0;
    m_bProcessVariable = (m_dwAttributes & kBitProcessVariable) ? 1 : 0;
    m_bDevStatus = (m_dwAttributes & kBitDevStatus) ? 1 : 0;
    m_bAuditToFile = (m_dwAttributes & kBitAuditToFile) ? 1 : 0;
    m_bAuditRead = (m_dwAttributes & kBitAuditRead) ? 1 : 0;
    UpdateData(FALSE);
    ShowReadBoxes(m_bAuditRead != 0);

    // Created with an empty rectangle; OnSize gives the list its place below the boxes.
    auto* view = new COutputViewNew;
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kListId)) {
        delete view;  // no window, so nothing else deletes it
        return;
    }
    m_pListView = view;
    m_bListCreated = true;
    // Registration comes last, when GetListView already returns the list; a message delivered
    // earlier would be dropped.
    m_spBO->RegisterCallbackFunctions(m_bstrOCXId, kRegisterOpen);
}

// Needs both the page's window and a created list, because the list object goes away with its own
// window and the stored pointer is not reset.
COutputViewNew* CAuditTrailView::GetListView() const { return m_hWnd && m_bListCreated ? m_pListView : nullptr; }

void CAuditTrailView::OnReceiveMessage(CString message)
{
    if (COutputViewNew* list = GetListView(); list && !message.IsEmpty())
        list->TextToList(message.GetString());
}

void CAuditTrailView::ShowReadBoxes(bool show)
{
    for (UINT id : {kProcessVariable, kDevStatus})
        if (CWnd* box = GetDlgItem(id))
            box->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The state is a reference to the box's member on purpose: UpdateData refreshes that member first
// and the test then reads the new value. A copy would hold the state from before the click. Bits
// of other boxes, and bits without a box, stay as they were: 0x1009 with the 0x0008 box cleared
// becomes 0x1001.
void CAuditTrailView::SetAttribute(const int& state, DWORD bit)
{
    UpdateData(TRUE);
    if (state)
        m_dwAttributes |= bit;
    else
        m_dwAttributes &= ~bit;
    if (m_spBO)
        m_spBO->AuditTrail_SetAttributes(m_bstrOCXId, static_cast<LONG>(m_dwAttributes));
}

void CAuditTrailView::OnClickedDevParameter() { SetAttribute(m_bDevParameter, kBitDevParameter); }
void CAuditTrailView::OnClickedFuctionEvent() { SetAttribute(m_bFunctionEvent, kBitFunctionEvent); }
void CAuditTrailView::OnClickedProcessVariable() { SetAttribute(m_bProcessVariable, kBitProcessVariable); }
void CAuditTrailView::OnClickedDevStatus() { SetAttribute(m_bDevStatus, kBitDevStatus); }
void CAuditTrailView::OnClickedAuditToFile() { SetAttribute(m_bAuditToFile, kBitAuditToFile); }

void CAuditTrailView::OnClickedAuditRead()
{
    // Brings m_bAuditRead up to date, so the lines below must follow it.
    SetAttribute(m_bAuditRead, kBitAuditRead);
    ShowReadBoxes(m_bAuditRead != 0);
    if (!m_bAuditRead)
        if (COutputViewNew* list = GetListView())
            list->ClearList();
}

void CAuditTrailView::OnLButtonDown(UINT, CPoint)
{
    if (OrvFDT::DTMPO* po = GetXmtrDoc() ? GetXmtrDoc()->GetPO() : nullptr)
        po->OnSetAuditTrailCurrentFocus(true);
}

void CAuditTrailView::OnSize(UINT nType, int cx, int cy)
{
    DTMPOStatusDlg::OnSize(nType, cx, cy);
    COutputViewNew* list = GetListView();
    if (!list)
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    list->MoveWindow(0, kListTop, w, client.Height() - kListTop);
    // The two boxes at the right keep their own sizes.
    CRect box;
    // GetWindowRect gives screen coordinates, so only the width and height are used. With a client
    // width of 400 and boxes 80 wide, this one goes to 310 and the read box to 220, which leaves
    // 10 between them and 10 at the right edge.
    if (CWnd* toFile = GetDlgItem(kAuditToFile)) {
        toFile->GetWindowRect(&box);
        toFile->MoveWindow(w - 10 - box.Width(), 5, box.Width(), box.Height());
    }
    if (CWnd* read = GetDlgItem(kAuditRead)) {
        read->GetWindowRect(&box);
        read->MoveWindow(w - 20 - 2 * box.Width(), 5, box.Width(), box.Height());
    }
}
