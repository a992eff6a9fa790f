/*
 * Answers in the user's place whatever a DTM puts on the screen: message boxes, dialogs, file and
 * print choices, and buttons in modal windows. Answers come from the user script, and where it has
 * none a cautious default is taken, such as no or cancel. What was asked and answered goes out as
 * a line through Note, and the texts of error boxes are also collected until TakeErrors fetches
 * them.
 */
#include "frame/host/frameagent.h"

#include <algorithm>

#include "frame/host/poview.h"
#include "platform/gdi/orvgdi.h"
#include "platform/win32/clock.h"
#include "platform/win32/useractions.h"

namespace orvframe {

namespace {

// Keeps a note on a single line. Each character is replaced by itself, so a CR LF pair becomes two
// spaces.
std::string OneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

std::string Shown(const std::string& title, const std::string& text)
{
    return title.empty() ? OneLine(text) : title + ": " + OneLine(text);
}

// The button that says yes (or no) in a message box of that type.
int ButtonFor(UINT type, bool yes)
{
    // Where a box has no plain yes or no, retry or continue stands for yes and cancel or abort for
    // no. The default covers MB_OK.
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return yes ? IDYES : IDNO;
    case MB_OKCANCEL: return yes ? IDOK : IDCANCEL;
    case MB_RETRYCANCEL: return yes ? IDRETRY : IDCANCEL;
    case MB_ABORTRETRYIGNORE: return yes ? IDRETRY : IDABORT;
    case MB_CANCELTRYCONTINUE: return yes ? IDCONTINUE : IDCANCEL;
    default: return IDOK;
    }
}

}  // namespace

void FrameAgent::Note(const std::string& line)
{
    if (m_note)
        m_note(line);
}

UserScript::Answer FrameAgent::Ask(const std::string& question)
{
    // Without a script the answer is marked as not scripted, which lets callers say in the note
    // that a default was taken.
    return m_script ? m_script->Ask(question, 1) : UserScript::Answer{false, false};
}

std::vector<std::string> FrameAgent::TakeErrors()
{
    std::vector<std::string> out;
    // The swap empties the member, so each error is handed out once.
    out.swap(m_errors);
    return out;
}

int FrameAgent::MessageBox(const orvplat::MessageBoxRequest& request)
{
    const std::string text = OneLine(request.text);
    // A box with just an OK button asks nothing, so it is answered before the script is consulted.
    if ((request.type & MB_TYPEMASK) == MB_OK) {
        const bool error = (request.type & MB_ICONMASK) == MB_ICONERROR;
        if (error)
            m_errors.push_back(text);
        Note(std::string(error ? "DTM error message: " : "DTM message: ") + text);
        return IDOK;
    }
    // The script gets the text with its line breaks; the flattened form is for notes and collected
    // errors.
    const UserScript::Answer a = Ask(request.text);
    if (!a.scripted) {
        Note("DTM question: " + Shown(request.caption, request.text) + " -> no (no answer given; the safe default was taken)");
        return orvplat::SafeMessageBoxAnswer(request.type);
    }
    Note("DTM question: " + Shown(request.caption, request.text) + " -> " + (a.yes ? "yes" : "no"));
    return ButtonFor(request.type, a.yes);
}

int FrameAgent::UserDialog(const orvplat::UserDialogRequest& request)
{
    // Kind 1 is the question; other kinds are noted and answered with 1 without asking the script.
    if (request.kind != 1) {
        Note("DTM message: " + Shown(request.title, request.text));
        return 1;
    }
    const UserScript::Answer a = Ask(request.text);
    Note("DTM question: " + Shown(request.title, request.text) + " -> " + (a.yes ? "yes" : "no") +
         (a.scripted ? "" : " (no answer given; the safe default was taken)"));
    return a.yes ? 1 : 0;
}

orvplat::FileDialogAnswer FrameAgent::FileDialog(const orvplat::FileDialogRequest& request)
{
    const std::string title = request.title.empty() ? (request.open ? "Open" : "Save As") : request.title;
    orvplat::FileDialogAnswer answer;
    std::string path;
    if (!m_script || !m_script->TakeFile(title, path)) {
        Note("DTM file dialog: " + title + " -> cancelled (no file:PATH answer given)");
        return answer;
    }
    // The equal case is refused too, because the terminating null needs a place: with maxPath 260
    // the longest path taken has 259 characters. A maxPath of 0 means no limit.
    if (request.maxPath > 0 && path.size() >= request.maxPath) {
        Note("DTM file dialog: " + title + " -> cancelled (the path is longer than the DTM takes)");
        answer.error = FNERR_BUFFERTOOSMALL;
        return answer;
    }
    Note("DTM file dialog: " + title + " -> " + path);
    answer.accepted = true;
    answer.path = path;
    return answer;
}

bool FrameAgent::Help(const orvplat::HelpRequest& request)
{
    Note("DTM help: " + request.file + " topic " + std::to_string(request.data));
    return true;
}

// A dialog that set a timer as it opened (a start delay) has not yet begun to wait for the
// user: its timers due within the settle time of its first idle moment run before a scripted
// click.
constexpr uint64_t kSettleMs = 500;

bool FrameAgent::OnModalIdle(HWND dialog)
{
    const uint64_t now = orvplat::GetClock().MonotonicMs();
    // Another dialog handle restarts the settle time, which is measured from that dialog's first
    // idle moment.
    if (dialog != m_idleDialog) {
        m_idleDialog = dialog;
        m_idleSinceMs = now;
    }
    uint64_t due = 0;
    // With a first idle moment at 1000 ms, a timer due at 1500 holds the click back and one due at
    // 1501 does not. The limit does not move with the current time, so a repeating timer cannot
    // put the click off for ever.
    if (orvplat::NextTimerDue(due) && due <= m_idleSinceMs + kSettleMs)
        return false;
    char title[256] = {};
    ::GetWindowText(dialog, title, sizeof title);
    std::string caption;
    // Comes after the timer check so that the script's button is not taken while the dialog is
    // still settling.
    if (!m_script || !m_script->TakeButton(title, caption))
        return false;
    HWND button = FindControl(dialog, caption);
    if (!button || !orvplat::user::Click(button)) {
        Note(std::string("DTM dialog ") + title + ": no button " + caption + " to click");
        return false;
    }
    Note(std::string("DTM dialog ") + title + ": clicked " + caption);
    return true;
}

orvplat::PrinterChoice FrameAgent::PrintDialog(const orvplat::PrintDialogRequest& request)
{
    // Without an output file the base class decides.
    if (printOutput.empty())
        return orvplat::UserAgent::PrintDialog(request);
    orvplat::PrinterChoice choice;
    choice.accepted = true;
    choice.printerName = orvplat::DefaultPrinterName();
    choice.portName = "FILE:";
    choice.outputFile = printOutput;
    // A count of zero or less becomes one copy.
    choice.copies = request.copies > 0 ? request.copies : 1;
    Note("DTM print dialog: printed to " + printOutput);
    return choice;
}

}  // namespace orvframe
