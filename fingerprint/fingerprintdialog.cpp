// The download dialog of the fingerprint classes (template 850): it reads the fingerprint
// file, shows what the reader found and writes the image into the measuring unit.
#include <string>

#include "fingerprint/fingerprint.h"
#include "fingerprint/fingerprintshared.h"
#include "fingerprint/fp.h"
#include "framework/document/fdtxmtrdoc.h"
#include "platform/mfc/commondialogs.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/messagebox.h"
#include "platform/win32/fmode.h"

namespace {

constexpr int kStatusText = 13000;
constexpr int kContinue = 13001;
constexpr int kHelp = 13002;
// A timer id of zero would not do here, since KillStartTimer reads a zero in m_nTimer as "no timer
// running".
constexpr UINT_PTR kStartTimer = 1;
constexpr UINT kStartDelayMs = 100;

constexpr UINT kMsgChooseFile = 34309;
constexpr UINT kMsgOnLine = 34321;
constexpr UINT kMsgFinishedManual = 34413;
constexpr UINT kMsgReadFailed = 49839;
constexpr UINT kMsgReading = 49840;
constexpr UINT kMsgOffLine = 49841;
constexpr UINT kMsgWriting = 49842;
constexpr UINT kMsgWriteFailed = 49838;
constexpr UINT kMsgFinishedAutomatic = 49844;
constexpr UINT kMsgOtherError = 49834;
constexpr UINT kMsgErrorFormat = 49835;
constexpr UINT kMsgLineFormat = 49836;
constexpr UINT kMsgWarningFormat = 49837;

constexpr int kCategoryFile = 1;
constexpr int kCategoryContent = 2;
constexpr int kCategoryComputation = 3;
constexpr int kCategoryWarning = 4;
constexpr int kCategoryOther = 5;

// The one reader code that SaveFingerPrintData does not report: it answers with the file selection
// and tries again.
constexpr int kFileCannotBeOpened = 257;

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// "Reading <file>": the format of string 49840 with the last file name.
CString ReadingText()
{
    CString text;
    text.Format(Text(kMsgReading).GetString(), fingerprint::LastFileName().GetString());
    return text;
}

// The message and category of a reader error (not a warning).
void DescribeError(int code, UINT& message, int& category)
{
    // Each range of reader codes maps onto consecutive string ids, and the ids run on from range
    // to range: 257 to 260 give 49800 to 49803, 513 starts at 49804, so 515 gives 49806. A new
    // code inside a range needs its string at the matching offset, or the later messages shift.
    if (code >= 257 && code <= 260) {
        message = 49800 + static_cast<UINT>(code - 257);
        category = kCategoryFile;
    } else if (code >= 513 && code <= 521) {
        message = 49804 + static_cast<UINT>(code - 513);
        category = kCategoryContent;
    } else if (code >= 528 && code <= 532) {
        message = 49813 + static_cast<UINT>(code - 528);
        category = kCategoryContent;
    } else if (code >= 769 && code <= 773) {
        message = 49818 + static_cast<UINT>(code - 769);
        category = kCategoryComputation;
    } else {
        message = kMsgOtherError;
        category = kCategoryOther;
    }
}

CString CategoryText(int category)
{
    // Categories count from 1, so the file category takes string 49830 and the warning category
    // 49833. The category for other errors has no string and yields an empty text.
    return category >= kCategoryFile && category <= kCategoryWarning ? Text(49830 + static_cast<UINT>(category - 1))
                                                                      : CString();
}

}  // namespace

BEGIN_MESSAGE_MAP(CFingerprint, CDialog)
    ON_WM_TIMER()
    ON_BN_CLICKED(kContinue, &CFingerprint::OnContinue)
    ON_BN_CLICKED(kHelp, &CFingerprint::OnHelp)
END_MESSAGE_MAP()

void CFingerprint::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kStatusText, m_strStatus);
}

BOOL CFingerprint::OnInitDialog()
{
    // The base class runs first because it creates the data exchange that fills the status
    // control.
    CDialog::OnInitDialog();
    if (m_bAutomatic) {
        // The automatic run starts from a timer message, so the dialog gets through its
        // initialisation before the reading and writing block this thread. If no timer can be had,
        // m_nTimer is 0 and Continue still works.
        m_nTimer = SetTimer(kStartTimer, kStartDelayMs, nullptr);
    } else {
        m_strStatus = Text(kMsgChooseFile);
        UpdateData(FALSE);
    }
    return TRUE;
}

void CFingerprint::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kStartTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // Windows repeats a timer until it is killed. Killing it before the run keeps a message box or
    // file selection, which dispatch messages too, from starting a second run.
    KillStartTimer();
    SaveFingerPrintData();
}

void CFingerprint::KillStartTimer()
{
    if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
}

void CFingerprint::OnContinue()
{
    // Continue before the automatic start makes the engineer's choice the only run: the start
    // timer would begin a second one, even while the file selection is open.
    KillStartTimer();
    // Continue has two meanings: after a finished download it closes the dialog with IDOK, before
    // that it asks for a file. Leaving the file selection without a choice closes the whole dialog
    // as cancelled.
    if (m_bFinished)
        EndDialog(IDOK);
    else if (OpenFingerprintFile())
        SaveFingerPrintData();
    else
        EndDialog(IDCANCEL);
}

void CFingerprint::OnHelp() {}

// Returns 1 after storing the chosen path for the whole library, or 0 with the previous path
// untouched. SaveFingerPrintData takes its file from that shared path, not from a parameter.
int CFingerprint::OpenFingerprintFile()
{
    CFileDialog dialog(TRUE, "CAL", fingerprint::LastFileName(), OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                       "Fingerprint Files (*.CAL)|*.cal||", this);
    if (dialog.DoModal() != IDOK)
        return 0;
    const CString path = dialog.GetPathName();
    fingerprint::LastFileName() = path;
    const std::string text = path.GetString();
    const size_t slash = text.find_last_of("\\/");
    // The directory keeps its trailing separator: "C:\cal\a.cal" has its last one at index 6, so
    // the first seven characters, "C:\cal\", are stored.
    fingerprintDefaultDirectory = slash == std::string::npos ? "" : text.substr(0, slash + 1).c_str();
    return 1;
}

// Passes no sensor ident, so the first block of the file is used. On success m_pImage points into
// the reader's static storage; it is not the dialog's to free, and a later read may change it.
int CFingerprint::GetFingerprintData(int* lineNumber)
{
    int previous = -1;
    const bool known = _get_fmode(&previous) == 0;
    // The default file mode belongs to the whole process, so it is set to binary just for this
    // call and put back afterwards, provided the old value could be read and is a valid mode.
    _set_fmode(_O_BINARY);
    const int result =
        fp_read_fingerprint(fingerprint::LastFileName().GetString(), nullptr, &m_pImage, m_nDataType, lineNumber);
    if (known && (previous == _O_TEXT || previous == _O_BINARY))
        _set_fmode(previous);
    return result;
}

void CFingerprint::SaveFingerPrintData()
{
    // Both buttons are off during the run, and each outcome turns on the ones that make sense
    // next: both after a failed read, Continue after success, Cancel after a failed write.
    CWnd* continueButton = GetDlgItem(kContinue);
    CWnd* cancelButton = GetDlgItem(IDCANCEL);
    if (continueButton)
        continueButton->EnableWindow(FALSE);
    if (cancelButton)
        cancelButton->EnableWindow(FALSE);
    m_strStatus = ReadingText();
    UpdateData(FALSE);

    bool cancelled = false;
    bool first = true;
    int result = 0;
    int category = 0;
    // The first pass reads the stored path without asking. Only code 257 loops, and each further
    // pass begins with a file selection; dismissing it ends the dialog.
    do {
        if (!first && !OpenFingerprintFile()) {
            cancelled = true;
            break;
        }
        first = false;
        int line = 0;
        result = GetFingerprintData(&line);
        if (result != FP_OK && result != kFileCannotBeOpened)
            category = FP_DisplayError(result, line);
    } while (result == kFileCannotBeOpened);

    if (cancelled) {
        EndDialog(IDCANCEL);
        return;
    }
    // Warnings do not stop the download: the user has seen them in FP_DisplayError, and the image
    // is written all the same. Other codes leave the device untouched.
    if (result != FP_OK && category != kCategoryWarning) {
        m_strStatus = Text(kMsgReadFailed);
        if (continueButton)
            continueButton->EnableWindow(TRUE);
        if (cancelButton)
            cancelButton->EnableWindow(TRUE);
    } else if (Download()) {
        if (continueButton)
            continueButton->EnableWindow(TRUE);
        m_strStatus = Text(m_bAutomatic ? kMsgFinishedAutomatic : kMsgFinishedManual);
        // From now on Continue closes the dialog instead of starting another download.
        m_bFinished = TRUE;
    } else {
        if (cancelButton)
            cancelButton->EnableWindow(TRUE);
        m_strStatus = Text(kMsgWriteFailed);
    }
    UpdateData(FALSE);
}

// Returns the result of the write, non-zero for success. The status text is pushed to the control
// before each slow step, so it names the step in progress.
int CFingerprint::Download()
{
    CWaitCursor wait;
    // The switches' results are not judged: a device that stays on line refuses the write,
    // and the write's verification reports it.
    if (m_bSwitchOnline && m_pDoc) {
        m_strStatus = Text(kMsgOffLine);
        UpdateData(FALSE);
        m_pDoc->DeviceOffLine(true, false, false, true);
    }
    m_strStatus = ReadingText() + "\r\n" + Text(kMsgWriting);
    UpdateData(FALSE);
    const int result = WriteFingerprintData();
    // The device is switched back on line whether or not the write succeeded, which is why the
    // result is kept until after the switch.
    if (m_bSwitchOnline && m_pDoc) {
        m_strStatus = Text(kMsgOnLine);
        UpdateData(FALSE);
        m_pDoc->DeviceOnLine(false, false, false, true, true, true);
    }
    return result;
}

// Shows one message for a reader code and returns its category, by which the caller tells warnings
// from errors. Success shows nothing and returns 0.
int CFingerprint::FP_DisplayError(int code, int lineNumber)
{
    if (code == FP_OK)
        return 0;
    int category = 0;
    CString message;
    // Bit 0x8000 marks a set of warnings, one in each of the low eight bits. Code 0x8005 shows the
    // texts for 0x01 and 0x04 on separate lines.
    if (code & 0x8000) {
        category = kCategoryWarning;
        for (int bit = 0x01; bit <= 0x80; bit <<= 1) {
            if (!(code & bit))
                continue;
            if (bit != 0x01)
                message += "\n";
            message += Text(FingerprintWarningTextId(bit));
        }
    } else {
        UINT id = 0;
        DescribeError(code, id, category);
        message = Text(id);
    }
    CString text;
    text.Format(Text(category == kCategoryWarning ? kMsgWarningFormat : kMsgErrorFormat).GetString(), code,
                CategoryText(category).GetString(), message.GetString());
    if (lineNumber != 0) {
        CString line;
        line.Format(Text(kMsgLineFormat).GetString(), lineNumber);
        text += "\r\n\n" + line;
    }
    fingerprint::ShowMessage(m_pDoc, text);
    return category;
}
