#include "framework/po/dtmpopropertypage.h"

#include "framework/document/fdtxmtrdoc.h"

namespace OrvFDT {

IMPLEMENT_DYNAMIC(DTMPOPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(DTMPOPropertyPage, CPropertyPage)
END_MESSAGE_MAP()

DTMPOPropertyPage::DTMPOPropertyPage(FDTXmtrDoc* doc, UINT dlgId, UINT captionId)
    : CPropertyPage(dlgId, captionId), m_pXmtrDoc(doc)
{
}

DTMPOPropertyPage::~DTMPOPropertyPage() = default;

FDTAppInfo* DTMPOPropertyPage::GetAppInfo() const { return OrvFDT::GetAppInfo(m_pXmtrDoc); }

void DTMPOPropertyPage::PrintWnd(HWND, SIZE) {}
void DTMPOPropertyPage::PrintDoc(CString) {}
void DTMPOPropertyPage::OnPrint(CDC*, int) {}
void DTMPOPropertyPage::DeviceInfo(CString&, CString&) {}
void DTMPOPropertyPage::PrintPageHeader(CDC*, int, int, int& height) { height = 0; }
void DTMPOPropertyPage::OnTimerEvent() {}

void DTMPOPropertyPage::AddElement(int, int, const VARIANT&, const CString&) {}
void DTMPOPropertyPage::ResetElementIcon(int) {}
void DTMPOPropertyPage::SetElementIcon(int) {}
void DTMPOPropertyPage::SetElementsIcon(int, int) {}
int DTMPOPropertyPage::GetCtrlModified(int) const { return elementUnchanged; }
void DTMPOPropertyPage::SetCtrlModified(int, int) {}
int DTMPOPropertyPage::GetPageModifiedState() const { return elementUnchanged; }
BOOL DTMPOPropertyPage::ValidateText(int, float&, int, float, float) { return TRUE; }
BOOL DTMPOPropertyPage::ValidateText(int, BYTE&, LONGLONG, LONGLONG) { return TRUE; }
BOOL DTMPOPropertyPage::ValidateText(int, short&, LONGLONG, LONGLONG) { return TRUE; }
BOOL DTMPOPropertyPage::ValidateText(int, int&, LONGLONG, LONGLONG) { return TRUE; }
BOOL DTMPOPropertyPage::ValidateText(int, unsigned long&, LONGLONG, LONGLONG) { return TRUE; }
BOOL DTMPOPropertyPage::ValidateText(int, CString&, int, bool) { return TRUE; }
BOOL DTMPOPropertyPage::ValidateCBIndex(int, int&) { return TRUE; }
BOOL DTMPOPropertyPage::ValidateRadio(int, int&) { return TRUE; }
BOOL DTMPOPropertyPage::ValidateCheck(int, int&) { return TRUE; }
int DTMPOPropertyPage::GetPageState(int, const CString&) { return 1; }
BOOL DTMPOPropertyPage::StartPropPageTimer(UINT) { return FALSE; }
void DTMPOPropertyPage::StopPropPageTimer() {}
LRESULT DTMPOPropertyPage::OnVScroll(WPARAM, LPARAM) { return 0; }
LRESULT DTMPOPropertyPage::OnPageInitDialog(WPARAM, LPARAM) { return 0; }
void DTMPOPropertyPage::OnTimer(UINT_PTR) {}
void DTMPOPropertyPage::OnSize(UINT, int, int) {}
void DTMPOPropertyPage::OnDestroy() {}

}  // namespace OrvFDT
