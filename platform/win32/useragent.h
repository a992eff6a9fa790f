// The user agent: whoever answers the questions a program puts to its user. The frame
// provides one (its command-line options and defaults), tests script one; with none
// installed every question gets the safe answer (Cancel/No/none; the print dialog the
// default printer) and one line in the platform log, so nothing ever waits for a person
// who is not there.
//
// Questions that reach it: file open and save dialogs, print dialogs, message boxes, the
// FDT user dialog, help requests, popup-menu choices and idle moments of modal dialogs;
// cursor changes are reported to it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/window.h"

// --- Message boxes ---
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// --- Help ---
#define HELP_CONTEXT 0x0001L
#define HELP_QUIT 0x0002L
#define HELP_INDEX 0x0003L
#define HELP_CONTENTS 0x0003L
#define HELP_HELPONHELP 0x0004L
#define HELP_SETINDEX 0x0005L
#define HELP_CONTEXTPOPUP 0x0008L
#define HELP_FINDER 0x000BL
#define HELP_WM_HELP 0x000CL
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, ULONG_PTR data);

// --- Cursors (recorded, not shown) ---
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// --- File dialogs ---
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_ENABLESIZING 0x00800000

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define PDERR_NODEFAULTPRN 0x1008
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;  // pairs of "description\0pattern\0", ended by an extra '\0'
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
typedef OPENFILENAME* LPOPENFILENAME;

BOOL GetOpenFileName(LPOPENFILENAME ofn);
BOOL GetSaveFileName(LPOPENFILENAME ofn);
DWORD CommDlgExtendedError();

// --- Print dialog ---
#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
};
typedef PRINTDLG* LPPRINTDLG;

BOOL PrintDlg(LPPRINTDLG pd);

namespace orvplat {

struct FileDialogRequest {
    bool open = true;
    HWND owner = nullptr;
    std::string title;        // empty: the default title
    std::string initialName;  // the name or pattern the caller put in the file buffer
    std::string initialDir;
    std::string defExt;
    std::vector<std::pair<std::string, std::string>> filters;  // (description, pattern)
    DWORD flags = 0;          // exactly as the caller passed them
    DWORD maxPath = 0;        // size of the caller's file buffer
};

struct FileDialogAnswer {
    bool accepted = false;
    std::string path;
    DWORD error = 0;  // a dialog failure (FNERR_...); CommDlgExtendedError answers it
};

struct PrintDialogRequest {
    HWND owner = nullptr;
    DWORD flags = 0;
    bool defaultsOnly = false;  // GetDefaults: no dialog, the default printer
    int copies = 1;
};

struct PrinterChoice {
    bool accepted = false;
    std::string printerName;
    std::string portName;
    // The file the PDF printer writes for each job (a pattern as the printer output is,
    // "%d" the job's number); empty: the default printer's output.
    std::string outputFile;
    int copies = 1;
    bool collate = false;
    DWORD error = 0;
};

// The default printer (the drawing layer's PDF writer) as a choice; not accepted, with
// PDERR_NODEFAULTPRN, when there is none (ORV_PRINTER=none).
PrinterChoice DefaultPrinterChoice(int copies = 1);

struct MessageBoxRequest {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = MB_OK;
};

// The FDT frame's user dialog: kind 0 shows a message, kind 1 asks yes/no (answer 1 = yes).
struct UserDialogRequest {
    std::string title;
    std::string text;
    int kind = 0;
};

struct HelpRequest {
    HWND hwnd = nullptr;
    std::string file;
    UINT command = 0;
    ULONG_PTR data = 0;
};

struct MenuItemView {
    UINT id = 0;
    std::string text;
    bool checked = false;
    bool enabled = true;
    bool separator = false;
    bool popup = false;
    int depth = 0;
};

struct MenuChoiceRequest {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    int x = 0;
    int y = 0;
    UINT flags = 0;
    std::vector<MenuItemView> items;  // the menu as shown, submenus flattened with depth
};

class UserAgent {
public:
    virtual ~UserAgent() = default;
    // Each default answers what a person who closes every question would: Cancel, No,
    // nothing chosen; and logs one line saying which question went unanswered. The print
    // dialog is the exception: it answers with the default printer when there is one, as
    // a print job without a person at the machine still goes to the default printer.
    virtual FileDialogAnswer FileDialog(const FileDialogRequest& request);
    virtual PrinterChoice PrintDialog(const PrintDialogRequest& request);
    virtual int MessageBox(const MessageBoxRequest& request);
    virtual int UserDialog(const UserDialogRequest& request);
    virtual bool Help(const HelpRequest& request);
    virtual UINT ChooseMenuItem(const MenuChoiceRequest& request);
    // A modal dialog has nothing left to do; act on it (click, type) and answer true, or
    // answer false to let its timers run or let it end with the safe default.
    virtual bool OnModalIdle(HWND dialog);
    virtual void CursorChanged(HCURSOR cursor, const char* name);
};

// The installed agent, or null.
UserAgent* GetUserAgent();
// Installs an agent for the process (the caller keeps it alive); null removes it.
void SetUserAgent(UserAgent* agent);

class ScopedUserAgent {
public:
    explicit ScopedUserAgent(UserAgent& agent) : m_previous(GetUserAgent()) { SetUserAgent(&agent); }
    ~ScopedUserAgent() { SetUserAgent(m_previous); }
    ScopedUserAgent(const ScopedUserAgent&) = delete;
    ScopedUserAgent& operator=(const ScopedUserAgent&) = delete;

private:
    UserAgent* m_previous;
};

// The answer given to a message box of this type when nobody answers it.
int SafeMessageBoxAnswer(UINT type);
bool IsMessageBoxAnswer(UINT type, int answer);

// The FDT user dialog, for the framework; answers the agent's answer or 0 (no).
int UserDialog(const std::string& title, const std::string& text, int kind);

// The print dialog, for the class library's print dialog; answers the agent's choice.
PrinterChoice PrintDialog(const PrintDialogRequest& request);
// A device context of the chosen printer (the PDF writer, writing the choice's output
// file), which the caller deletes; null when nothing was chosen.
HDC CreatePrinterDC(const PrinterChoice& printer);

// The file dialog with the request the class library's dialog builds; the error of a
// failed dialog is kept for CommDlgExtendedError.
FileDialogAnswer FileDialog(const FileDialogRequest& request);

// Name of a standard cursor ("IDC_WAIT"), or "" for others; the cursors set so far.
std::string CursorName(HCURSOR cursor);
const std::vector<std::string>& CursorHistory();
void ClearCursorHistory();

}  // namespace orvplat
