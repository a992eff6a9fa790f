/*
 * Puts questions meant for a person, such as message boxes, file and print dialogs and help, to
 * one installed UserAgent. The Win32 entry points pack their arguments into a request and Agent()
 * picks who answers: the installed agent, or a plain UserAgent whose methods log the question and
 * give a cautious default. Answers to message boxes and file dialogs are checked before the caller
 * sees them. The last dialog error, the current cursor and the cursor history are shared without
 * locking, so their callers must stay on one thread.
 */
#include "platform/win32/useragent.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

#include "platform/gdi/orvgdi.h"
#include "platform/win32/platlog.h"
#include "platform/win32/resources.h"
#include "platform/win32/window_internal.h"

namespace orvplat {

namespace {

// Not owned: SetUserAgent only stores the pointer, so an agent must stay alive until it is
// replaced. Null brings back the fallback.
std::atomic<UserAgent*> g_agent{nullptr};
// Reset when a file or print dialog starts. A failure returned with zero here means the user
// cancelled; a nonzero value names the error.
DWORD g_commDlgError = 0;
HCURSOR g_cursor = nullptr;

std::vector<std::string>& History()
{
    // Built on first use, so it is ready even for a call made while other static objects are being
    // constructed.
    static std::vector<std::string> h;
    return h;
}

UserAgent& Agent()
{
    static UserAgent fallback;
    UserAgent* a = g_agent.load();
    return a ? *a : fallback;
}

const char* AnswerName(int id)
{
    switch (id) {
    case IDOK: return "IDOK";
    case IDCANCEL: return "IDCANCEL";
    case IDABORT: return "IDABORT";
    case IDRETRY: return "IDRETRY";
    case IDIGNORE: return "IDIGNORE";
    case IDYES: return "IDYES";
    case IDNO: return "IDNO";
    case IDTRYAGAIN: return "IDTRYAGAIN";
    case IDCONTINUE: return "IDCONTINUE";
    default: return "?";
    }
}

// Keeps a log entry on one line: line breaks become spaces, and text over 200 bytes is cut there
// and gets "...".
std::string OneLine(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += (c == '\n' || c == '\r') ? ' ' : c;
    return out.size() > 200 ? out.substr(0, 200) + "..." : out;
}

bool Exists(const std::string& path, bool folder)
{
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts as a file. Devices and
    // sockets count as neither file nor folder.
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// Accepts both kinds of slash. "/a/b.txt" gives 3, a bare name gives 0, and a path ending in a
// slash gives its own length, which FileDialog takes as naming no file.
size_t NameStart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string FolderOf(const std::string& path)
{
    const size_t start = NameStart(path);
    // "b.txt" gives ".", "/b.txt" gives "/" because nothing is left before the slash, and
    // "/a/b.txt" gives "/a".
    return start == 0 ? std::string(".") : path.substr(0, start - 1).empty() ? std::string("/") : path.substr(0, start - 1);
}

std::vector<std::pair<std::string, std::string>> ParseFilter(const char* filter)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (!filter)
        return out;
    // The filter is a run of null-terminated strings in pairs, closed by an empty one:
    // "Text\0*.txt\0\0" gives one pair. Each step skips the string and its terminator. A
    // description with no pattern after it is dropped.
    for (const char* p = filter; *p;) {
        std::string desc = p;
        p += desc.size() + 1;
        if (!*p)
            break;
        std::string pattern = p;
        p += pattern.size() + 1;
        out.emplace_back(desc, pattern);
    }
    return out;
}

BOOL RunFileDialog(LPOPENFILENAME ofn, bool open)
{
    g_commDlgError = 0;
    // All of these cases report the same code, and no agent is asked.
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAME) || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        g_commDlgError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    FileDialogRequest request;
    request.open = open;
    request.owner = ofn->hwndOwner;
    request.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    // The buffer need not hold a terminator, so the read stops at its size.
    request.initialName.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    request.initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
    request.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    request.filters = ParseFilter(ofn->lpstrFilter);
    request.flags = ofn->Flags;
    request.maxPath = ofn->nMaxFile;
    // This is the free function, which checks the agent's answer and sets the error code, not the
    // agent's method.
    const FileDialogAnswer answer = FileDialog(request);
    // Leaves the caller's structure and buffer as they were.
    if (!answer.accepted)
        return FALSE;
    // The path fits with its terminator, since FileDialog turned down longer ones against
    // request.maxPath.
    detail::CopyTextOut(answer.path, ofn->lpstrFile, static_cast<int>(ofn->nMaxFile));
    const size_t start = NameStart(answer.path);
    ofn->nFileOffset = static_cast<WORD>(start);
    const size_t dot = answer.path.rfind('.');
    // For "/a/b.txt" the name offset is 3 and the extension offset 5. A dot before the name
    // belongs to a folder, as in "/a.d/b"; then, as with no dot at all, the offset is the path's
    // length.
    ofn->nFileExtension = static_cast<WORD>(dot == std::string::npos || dot < start ? answer.path.size() : dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle)
        detail::CopyTextOut(answer.path.substr(start), ofn->lpstrFileTitle, static_cast<int>(ofn->nMaxFileTitle));
    return TRUE;
}

}  // namespace

FileDialogAnswer UserAgent::FileDialog(const FileDialogRequest& request)
{
    LogFormat("no answer from a user agent: %s dialog \"%s\" (name \"%s\", flags 0x%X) cancelled",
              request.open ? "open-file" : "save-file", OneLine(request.title).c_str(),
              OneLine(request.initialName).c_str(), static_cast<unsigned>(request.flags));
    return FileDialogAnswer{};
}

PrinterChoice DefaultPrinterChoice(int copies)
{
    PrinterChoice choice;
    if (!DefaultPrinterPresent()) {
        choice.error = PDERR_NODEFAULTPRN;
        return choice;
    }
    choice.accepted = true;
    choice.printerName = DefaultPrinterName();
    choice.portName = "FILE:";
    // A count of zero or less becomes one copy.
    choice.copies = copies > 0 ? copies : 1;
    return choice;
}

PrinterChoice UserAgent::PrintDialog(const PrintDialogRequest& request)
{
    // Unlike the file dialog, this accepts when a default printer exists, so printing goes ahead
    // with nobody there to answer.
    PrinterChoice choice = DefaultPrinterChoice(request.copies);
    LogFormat("no answer from a user agent: print dialog%s; %s", request.defaultsOnly ? " defaults" : "",
              choice.accepted ? "the default printer" : "no printer");
    return choice;
}

int UserAgent::MessageBox(const MessageBoxRequest& request)
{
    const int answer = SafeMessageBoxAnswer(request.type);
    LogFormat("no answer from a user agent: message box \"%s\" (\"%s\") answered %s", OneLine(request.text).c_str(),
              OneLine(request.caption).c_str(), AnswerName(answer));
    return answer;
}

int UserAgent::UserDialog(const UserDialogRequest& request)
{
    LogFormat("no answer from a user agent: user dialog (kind %d) \"%s\" answered 0 (no)", request.kind,
              OneLine(request.text).c_str());
    return 0;
}

bool UserAgent::Help(const HelpRequest& request)
{
    LogFormat("no answer from a user agent: help \"%s\" command %u data 0x%lX not shown", request.file.c_str(),
              request.command, static_cast<unsigned long>(request.data));
    return false;
}

UINT UserAgent::ChooseMenuItem(const MenuChoiceRequest& request)
{
    LogFormat("no answer from a user agent: popup menu with %zu items; nothing chosen", request.items.size());
    return 0;
}

bool UserAgent::OnModalIdle(HWND) { return false; }

void UserAgent::CursorChanged(HCURSOR, const char*) {}

UserAgent* GetUserAgent() { return g_agent.load(); }

void SetUserAgent(UserAgent* agent) { g_agent.store(agent); }

int SafeMessageBoxAnswer(UINT type)
{
    // The mask strips the icon and default-button bits. The choice is the one that declines: No
    // for Yes/No, Abort for Abort/Retry/Ignore. OK is given only where it is the sole button.
    switch (type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;  // OK/Cancel, Yes/No/Cancel, Retry/Cancel, Cancel/Try/Continue
    }
}

bool IsMessageBoxAnswer(UINT type, int answer)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK: return answer == IDOK;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE: return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL: return answer == IDRETRY || answer == IDCANCEL;
    case MB_CANCELTRYCONTINUE: return answer == IDCANCEL || answer == IDTRYAGAIN || answer == IDCONTINUE;
    // An unknown button set accepts no answer, so MessageBox then falls back to the IDCANCEL of
    // SafeMessageBoxAnswer.
    default: return false;
    }
}

int UserDialog(const std::string& title, const std::string& text, int kind)
{
    UserDialogRequest request{title, text, kind};
    return Agent().UserDialog(request);
}

FileDialogAnswer FileDialog(const FileDialogRequest& request)
{
    g_commDlgError = 0;
    FileDialogAnswer answer = Agent().FileDialog(request);
    if (!answer.accepted) {
        // Stays 0 for a plain cancel and carries the agent's code for a failure. The path is
        // cleared so that a refused answer brings none along.
        g_commDlgError = answer.error;
        answer.path.clear();
        return answer;
    }
    std::string path = answer.path;
    const size_t start = NameStart(path);
    // The second test catches a path that ends in a slash: "/a/" has its name start at 3, which is
    // its length.
    if (path.empty() || start >= path.size()) {
        LogFormat("file dialog: \"%s\" names no file; treated as a failed dialog", path.c_str());
        g_commDlgError = FNERR_INVALIDFILENAME;
        return FileDialogAnswer{false, "", FNERR_INVALIDFILENAME};
    }
    // Added only when the name has no dot: "report" with "txt" becomes "report.txt", while "v1.2"
    // stays. The search begins at the name, so dots in folders don't count. This comes before the
    // checks below so that they see the final path.
    if (!request.defExt.empty() && path.find('.', start) == std::string::npos)
        path += "." + request.defExt;
    // A missing folder or file ends as a cancel, without setting an error code.
    if ((request.flags & OFN_PATHMUSTEXIST) && !Exists(FolderOf(path), true)) {
        LogFormat("file dialog: the folder of \"%s\" does not exist; cancelled", path.c_str());
        return FileDialogAnswer{};
    }
    if (request.open && (request.flags & OFN_FILEMUSTEXIST) && !Exists(path, false)) {
        LogFormat("file dialog: \"%s\" does not exist; cancelled", path.c_str());
        return FileDialogAnswer{};
    }
    if (!request.open && (request.flags & OFN_OVERWRITEPROMPT) && Exists(path, false)) {
        const std::string text = path.substr(NameStart(path)) + " already exists.\nDo you want to replace it?";
        // The question goes to the same agent as any message box. An answer that doesn't fit
        // becomes IDNO there, so the existing file is kept.
        if (::MessageBox(request.owner, text.c_str(), request.title.empty() ? "Save As" : request.title.c_str(),
                         MB_YESNO | MB_ICONWARNING) != IDYES)
            return FileDialogAnswer{};
    }
    // The extra one is the terminator: a buffer of 260 takes a path of 259 bytes. A maxPath of 0
    // means no limit.
    if (request.maxPath && path.size() + 1 > request.maxPath) {
        LogFormat("file dialog: \"%s\" is longer than the caller's buffer of %u characters", path.c_str(),
                  static_cast<unsigned>(request.maxPath));
        g_commDlgError = FNERR_BUFFERTOOSMALL;
        return FileDialogAnswer{false, "", FNERR_BUFFERTOOSMALL};
    }
    answer.path = path;
    answer.error = 0;
    return answer;
}

PrinterChoice PrintDialog(const PrintDialogRequest& request)
{
    g_commDlgError = 0;
    PrinterChoice choice = Agent().PrintDialog(request);
    if (!choice.accepted)
        g_commDlgError = choice.error;
    return choice;
}

HDC CreatePrinterDC(const PrinterChoice& printer)
{
    if (!printer.accepted)
        return nullptr;
    HDC dc = CreatePrinterDC(printer.outputFile);
    if (!dc)
        LogFormat("printer \"%s\": there is no default printer", printer.printerName.c_str());
    return dc;
}

// Refers to the live list: later cursor changes extend it and ClearCursorHistory empties it, so
// copy it to keep a snapshot.
const std::vector<std::string>& CursorHistory() { return History(); }

void ClearCursorHistory() { History().clear(); }

}  // namespace orvplat

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    orvplat::MessageBoxRequest request{owner, text ? text : "", caption ? caption : "Error", type};
    int answer = orvplat::Agent().MessageBox(request);
    // Callers branch on the buttons they asked for, so an answer such as IDOK to a Yes/No box is
    // replaced and logged.
    if (!orvplat::IsMessageBoxAnswer(type, answer)) {
        const int safe = orvplat::SafeMessageBoxAnswer(type);
        orvplat::LogFormat("message box \"%s\": answer %d does not fit its buttons; answered %s",
                           orvplat::OneLine(request.text).c_str(), answer, orvplat::AnswerName(safe));
        answer = safe;
    }
    return answer;
}

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, ULONG_PTR data)
{
    orvplat::HelpRequest request{hwnd, helpFile ? helpFile : "", command, data};
    return orvplat::Agent().Help(request) ? TRUE : FALSE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR old = orvplat::g_cursor;
    // Stored before the agent is told, so GetCursor already gives the new cursor inside
    // CursorChanged.
    orvplat::g_cursor = cursor;
    // Setting the same cursor again adds no history entry and no notification.
    if (cursor != old) {
        std::string name = orvplat::CursorName(cursor);
        if (name.empty())
            name = cursor ? "resource cursor" : "none";
        orvplat::History().push_back(name);
        orvplat::Agent().CursorChanged(cursor, name.c_str());
    }
    return old;
}

HCURSOR GetCursor() { return orvplat::g_cursor; }

BOOL GetOpenFileName(LPOPENFILENAME ofn) { return orvplat::RunFileDialog(ofn, true); }

BOOL GetSaveFileName(LPOPENFILENAME ofn) { return orvplat::RunFileDialog(ofn, false); }

// Reading does not clear the code; it stands until the next dialog call.
DWORD CommDlgExtendedError() { return orvplat::g_commDlgError; }

BOOL PrintDlg(LPPRINTDLG pd)
{
    if (!pd || pd->lStructSize < sizeof(PRINTDLG)) {
        // Set here because this return never reaches PrintDialog, which otherwise handles the
        // error code.
        orvplat::g_commDlgError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    orvplat::PrintDialogRequest request;
    request.owner = pd->hwndOwner;
    request.flags = pd->Flags;
    request.defaultsOnly = (pd->Flags & PD_RETURNDEFAULT) != 0;
    // Zero copies from the caller is taken as one.
    request.copies = pd->nCopies ? pd->nCopies : 1;
    const orvplat::PrinterChoice choice = orvplat::PrintDialog(request);
    if (!choice.accepted)
        return FALSE;
    pd->nCopies = static_cast<WORD>(choice.copies);
    // A device context is made only on request; otherwise hDC is left as the caller had it.
    if (pd->Flags & PD_RETURNDC)
        pd->hDC = orvplat::CreatePrinterDC(choice);
    return TRUE;
}
