/*
 * Holds the common base of the fingerprint downloads: the file folder and last file name, messages
 * to the user, and verified writing to the device. The constructor forms the file name from folder
 * and serial number, and the destructor stores the folder for the next run. Folder and last name
 * are shared by all objects, so a newly made object replaces the name an earlier one left.
 */
#include "fingerprint/fingerprint.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fingerprint/fingerprintshared.h"
#include "fingerprint/fp.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/mfc/winapp.h"
#include "platform/win32/useragent.h"

namespace {

constexpr UINT kFingerprintDialog = 850;
constexpr UINT kMsgVerifyMismatch = 49843;

const char kProfileSection[] = "Directories";
const char kProfileEntry[] = "CAL Path";

}  // namespace

namespace fingerprint {

CString& LastFileName()
{
    // Created on first use, so it does not depend on the initialization order of other statics.
    static CString name;
    return name;
}

// A document without a presentation object (not shown in a frame) reaches the user agent
// directly.
void ShowMessage(OrvFDT::FDTXmtrDoc* doc, const CString& text)
{
    if (OrvFDT::DTMPO* po = doc ? doc->GetPO() : nullptr)
        po->IFdtDialog_UserDialog(text, 0);
    else
        orvplat::UserDialog(std::string(), text.GetString(), 0);
}

}  // namespace fingerprint

using fingerprint::LastFileName;
using fingerprint::ShowMessage;

UINT FingerprintWarningTextId(int bit)
{
    // Matches one bit at a time; a combination of several bits falls to the default and gives 0.
    switch (bit) {
    case FP_WARN_NI100: return 49823;
    case FP_WARN_POS_SPAN: return 49824;
    case FP_WARN_POS_RATIO: return 49825;
    case FP_WARN_NEG_SPAN: return 49826;
    case FP_WARN_NEG_RATIO: return 49827;
    case FP_WARN_OFFSET: return 49828;
    case FP_WARN_DEBUG_NAME: return 49829;
    case FP_WARN_DEBUG_NAME_LENGTH: return 49845;
    default: return 0;
    }
}

IMPLEMENT_DYNAMIC(CFingerprint, CDialog)

CString CFingerprint::fingerprintDefaultDirectory;

CFingerprint::CFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag)
    : CDialog(kFingerprintDialog, nullptr), m_bAutomatic(serialNumber != nullptr), m_bSwitchOnline(flag == 0),
      m_pDoc(doc)
{
    // The profile is read only while the shared folder is empty, so a folder already set is kept.
    if (fingerprintDefaultDirectory.IsEmpty()) {
        if (CWinApp* app = AfxGetApp())
            fingerprintDefaultDirectory = app->GetProfileString(kProfileSection, kProfileEntry);
    }
    // The parts are joined without adding a separator, so the folder must end with one: "C:\CAL\"
    // and "123" give "C:\CAL\123.cal".
    LastFileName() = fingerprintDefaultDirectory + (serialNumber ? serialNumber : "") + ".cal";
}

CFingerprint::~CFingerprint()
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(kProfileSection, kProfileEntry, fingerprintDefaultDirectory);
}

CString CFingerprint::GetReturnedFileName()
{
    // The folder is cut off first so that a dot in a folder name does not count.
    // "C:\CAL.1\A12.cal" gives "A12".
    const std::string path = LastFileName().GetString();
    const size_t slash = path.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find('.');
    return CString(dot == std::string::npos ? "" : name.substr(0, dot).c_str());
}

int CFingerprint::WriteFingerprintData()
{
    return 0;
}

int CFingerprint::WriteAndVerify(WORD address, int length, const BYTE* data, int writeMode, int readMode)
{
    if (!m_pDoc || length <= 0 || !data)
        return 0;
    // A failed transfer in either direction returns 0 without a message; only a difference in the
    // bytes read back is shown.
    if (!m_pDoc->FactoryDownload(address, length, data, writeMode))
        return 0;
    std::vector<BYTE> back(static_cast<size_t>(length), 0);
    if (!m_pDoc->FactoryUpload(address, length, back.data(), readMode))
        return 0;
    if (std::equal(back.begin(), back.end(), data))
        return 1;
    CString text;
    text.LoadString(kMsgVerifyMismatch);
    ShowMessage(m_pDoc, text);
    return 0;
}

// The type of the first argument alone selects this overload, so callers must pass a true BYTE or
// WORD; a plain int would be ambiguous.
int CFingerprint::WriteAndVerify(BYTE parameter, int length, const BYTE* data, int writeMode, int readMode)
{
    (void)parameter;
    (void)length;
    (void)data;
    (void)writeMode;
    (void)readMode;
    return 1;
}
