/*
 * Lets a user compose an FDT call and see its answer. Choosing an interface fills the method list
 * from a fixed table, choosing a method loads its request template, and Send hands both names and
 * the request to the presentation object. The handlers share the member variables with the
 * controls through UpdateData: they fetch the controls before using a choice and write the members
 * back at the end. Templates and files picked by hand go through the same reader, which remembers
 * the last path.
 */
#include "base/pages/InterfaceTestPage.h"

#include <string>

#include "base/pages/RegistryManagerAccess.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/mfc/commondialogs.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/file.h"
#include "platform/win32/text.h"

namespace {

constexpr UINT kDialogId = 284;
constexpr int kInterfaceCombo = 2255;
constexpr int kMethodCombo = 2256;
constexpr int kRequestEdit = 2253;
constexpr int kResponseEdit = 2254;
constexpr int kBrowseButton = 2257;
constexpr int kSendButton = 2804;

const char* const kInterfaces[] = {
    "IDtm",
    "IDtmInformation",
    "IDtmActiveXInformation",
    "IDtmApplication",
    "IDtmChannel",
    "IDtmDocumentation",
    "IDtmDiagnosis",
    "IDtmOnlineDiagnosis",
    "IDtmOnlineParameter",
    "IDtmParameter",
    "IFdtCommunicationEvents",
    "IFdtEvents",
    "IFdtChannel",
    "IFdtChannelActiveXInformation",
    "IFdtChannelSubTopology",
    "IFdtCommunication",
    "IFdtFunctionBlockData",
};

struct Method {
    const char* interfaceName;
    const char* name;
    const char* templateFile;
};
// Interfaces without a row here get an empty method list. TemplateOf searches by method name alone
// and takes the first match, so a name used under two interfaces would need the same template in
// both rows.
const Method kMethods[] = {
    {"IDtm", "GetFunctions", "FDTOperationPhaseTemplate.xml"},
    {"IDtmActiveXInformation", "GetActiveXGuid", "DTMFunctionCallTemplate.xml"},
    {"IDtmActiveXInformation", "GetActiveXProgId", "DTMFunctionCallTemplate.xml"},
    {"IDtmDocumentation", "GetDocumentation", "DTMFunctionCallTemplate.xml"},
    {"IDtmInformation", "GetInformation", "DTMInformationTemplate.xml"},
};

const char* TemplateOf(const CString& method)
{
    for (const Method& m : kMethods)
        if (method == m.name)
            return m.templateFile;
    return nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CInterfaceTestPage, OrvFDT::DTMPOPropertyPage)
    ON_CBN_SELCHANGE(kInterfaceCombo, &CInterfaceTestPage::OnSelchangeInterface)
    ON_CBN_SELCHANGE(kMethodCombo, &CInterfaceTestPage::OnSelchangeMethod)
    ON_BN_CLICKED(kBrowseButton, &CInterfaceTestPage::OnClickedBrowseButton)
    ON_BN_CLICKED(kSendButton, &CInterfaceTestPage::OnClickedSendButton)
END_MESSAGE_MAP()

CInterfaceTestPage::CInterfaceTestPage(OrvFDT::FDTXmtrDoc* doc) : DTMPOPropertyPage(doc, kDialogId, 0)
{
    SetHelpID(0x20000 + kDialogId);
}

CInterfaceTestPage::~CInterfaceTestPage() = default;

void CInterfaceTestPage::DoDataExchange(CDataExchange* pDX)
{
    DTMPOPropertyPage::DoDataExchange(pDX);
    DDX_CBIndex(pDX, kInterfaceCombo, m_nInterface);
    DDX_CBIndex(pDX, kMethodCombo, m_nMethod);
    DDX_Text(pDX, kRequestEdit, m_strRequest);
    DDX_Text(pDX, kResponseEdit, m_strResponse);
}

void CInterfaceTestPage::SetValues()
{
    if (m_hWnd)
        UpdateData(FALSE);
}

void CInterfaceTestPage::UpdateDocument()
{
    if (m_hWnd)
        UpdateData(TRUE);
}

BOOL CInterfaceTestPage::OnSetActive() { return CPropertyPage::OnSetActive(); }

BOOL CInterfaceTestPage::OnInitDialog()
{
    DTMPOPropertyPage::OnInitDialog();
    auto* interfaces = static_cast<CComboBox*>(GetDlgItem(kInterfaceCombo));
    if (interfaces) {
        interfaces->ResetContent();
        int position = 0;
        // InsertString keeps the order of the table even if the combo box is a sorted one, so the
        // list index equals the index in kInterfaces.
        for (const char* name : kInterfaces)
            interfaces->InsertString(position++, name);
        interfaces->SetCurSel(0);
    }
    // SetCurSel sends no selection message, so the handler is called directly to fill the method
    // list for the first interface.
    OnSelchangeInterface();
    return TRUE;
}

void CInterfaceTestPage::OnSelchangeInterface()
{
    UpdateData(TRUE);
    auto* interfaces = static_cast<CComboBox*>(GetDlgItem(kInterfaceCombo));
    auto* methods = static_cast<CComboBox*>(GetDlgItem(kMethodCombo));
    if (!interfaces || !methods)
        return;
    methods->ResetContent();
    m_strInterface.Empty();
    // The index is -1 when nothing is selected; the interface name then stays empty and matches no
    // row of the table.
    if (m_nInterface >= 0 && m_nInterface < interfaces->GetCount())
        interfaces->GetLBText(m_nInterface, m_strInterface);
    int position = 0;
    for (const Method& m : kMethods)
        if (m_strInterface == m.interfaceName)
            methods->InsertString(position++, m.name);
    if (position > 0) {
        // The selection must be set before the call, because OnSelchangeMethod reads the index
        // back from the control. For IDtmActiveXInformation the list gets two methods,
        // GetActiveXGuid is selected, and DTMFunctionCallTemplate.xml becomes the request.
        methods->SetCurSel(0);
        OnSelchangeMethod();
        UpdateData(FALSE);
    } else {
        m_strRequest.Empty();
        UpdateData(FALSE);
    }
}

void CInterfaceTestPage::OnSelchangeMethod()
{
    UpdateData(TRUE);
    m_strRequest.Empty();
    m_strMethod.Empty();
    auto* methods = static_cast<CComboBox*>(GetDlgItem(kMethodCombo));
    if (methods && m_nMethod >= 0 && m_nMethod < methods->GetCount())
        methods->GetLBText(m_nMethod, m_strMethod);
    // A method without a template, or no method at all, leaves the request empty.
    if (const char* file = TemplateOf(m_strMethod))
        m_strRequest = getStringFromFile(file, false);
    UpdateData(FALSE);
}

void CInterfaceTestPage::OnClickedBrowseButton()
{
    // The dialog starts from the path read last, which may also be that of a template. Cancelling
    // leaves the request as it is.
    CFileDialog dialog(TRUE, "XML", m_strFilePath, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, "XML-Files (*.XML)|*.XML||");
    if (dialog.DoModal() != IDOK)
        return;
    m_strRequest = getStringFromFile(dialog.GetPathName().GetString(), true);
    UpdateData(FALSE);
}

void CInterfaceTestPage::OnClickedSendButton()
{
    // Fetches the request as edited by hand, so that changes to the template are sent too. The old
    // answer is cleared before the call and does not stay on show when there is no presentation
    // object.
    UpdateData(TRUE);
    m_strResponse.Empty();
    if (OrvFDT::DTMPO* po = GetXmtrDoc() ? GetXmtrDoc()->GetPO() : nullptr)
        po->TestFunction(m_strInterface, m_strMethod, m_strRequest, m_strResponse);
    UpdateData(FALSE);
}

CString CInterfaceTestPage::getStringFromFile(const char* name, bool fullPath)
{
    if (!name)
        return CString();
    if (fullPath) {
        // The path is kept in the member in both cases, and the browse dialog offers it next time.
        m_strFilePath = name;
    } else {
        CString folder;
        if (!COrvRegistryManager::GetFolder(COrvRegistryManager::folderXMLOrvFDT, folder))
            return CString();
        m_strFilePath.Format("%s\\Templates\\%s", folder.GetString(), name);
    }
    CFile file;
    if (!file.Open(m_strFilePath, CFile::modeRead | CFile::typeBinary))
        return CString();
    std::string bytes;
    try {
        const ULONGLONG length = file.SeekToEnd();
        file.SeekToBegin();
        bytes.resize(static_cast<size_t>(length));
        // The second resize cuts the buffer to the number of bytes really read, which can be less
        // than the length asked for.
        bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
        file.Close();
    } catch (CException* e) {
        e->Delete();
        // Abort closes the file without throwing, which matters here because the failure may have
        // come from Close itself.
        file.Abort();
        return CString();
    }
    CString text(orvplat::TextFromBytes(bytes));
    // Everything after the last '>' (from the second character on) goes; a text without one
    // keeps its first character.
    const int last = text.ReverseFind('>');
    // For "<a/>" followed by a line end, last is 3 and the first four characters stay. An empty
    // text stays empty.
    return text.Left(last >= 1 ? last + 1 : 1);
}
