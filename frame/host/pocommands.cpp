/*
 * Opens a DTM's presentation object and works it as a user would, for the commands tree, page,
 * view and report. Options are parsed into a list of steps in command-line order, checked against
 * the command, and then carried out by one PresentationRun. The DTM is asked to invoke a function
 * and comes back through the frame's openControl callback, which opens the object in the host.
 * From there the run selects tree items, works controls and pumps messages so that their effects
 * arrive before it looks at the result. The first step to fail leaves its reason in m_failure and
 * ends the work, but the host is still shut.
 */
#include "frame/host/pocommands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "frame/host/fdtxml.h"
#include "frame/host/pohost.h"
#include "frame/host/poview.h"
#include "frame/host/viewshot.h"
#include "platform/gdi/orvgdi.h"
#include "platform/win32/clock.h"
#include "platform/win32/locale.h"
#include "platform/win32/useractions.h"
#include "platform/win32/window.h"

namespace orvframe {

namespace {

// Each option beside the step kind that Act tests for. Two kinds are missing here: "cycles" has
// its own parsing because of its range, and "spin" comes only from a wizard answer.
const char* const kActions[][2] = {{"--set", "set"},     {"--click", "click"}, {"--check", "check"},
                                   {"--select", "select"}, {"--goto", "goto"},   {"--apply", "apply"}};

// Splits at the first '=', so the value may be empty or hold more of them: "Tag=a=b" sets control
// "Tag" to "a=b". A text without '=' or without a control name before it is refused.
bool SplitAssignment(const std::string& text, PresentationAction& action)
{
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    action.control = text.substr(0, eq);
    action.value = text.substr(eq + 1);
    return true;
}

// Six digits at most, so the largest value is 999999 and a later atoi fits an int.
bool IsIndex(const std::string& s)
{
    return !s.empty() && s.size() <= 6 && s.find_first_not_of("0123456789") == std::string::npos;
}

// A date picked in a date-and-time picker: the year-month-day form (2024-05-20) or the
// platform's short date.
bool PickDateText(HWND picker, const std::string& text)
{
    WORD y = 0, m = 0, d = 0;
    unsigned yy = 0, mm = 0, dd = 0;
    char tail = 0;
    // The %c at the end detects leftover text: "2024-05-20" converts three fields, "2024-05-20x"
    // converts four. Anything but exactly three goes on to the short date form, as does
    // "20.05.2024", which stops after its first number.
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &yy, &mm, &dd, &tail) == 3) {
        y = static_cast<WORD>(yy);
        m = static_cast<WORD>(mm);
        d = static_cast<WORD>(dd);
    } else if (!orvplat::ParseShortDate(text, y, m, d)) {
        return false;
    }
    return orvplat::user::PickDate(picker, y, m, d);
}

// The machine's clock, moved on at once over every wait, so that the DTM's timed work (its
// cyclic reads) comes without the frame waiting for it; while it is installed time never goes
// back.
class FastClock : public orvplat::Clock {
public:
    // The base clock is kept by reference and must outlive this one.
    explicit FastClock(orvplat::Clock& base) : m_base(base) {}
    uint64_t MonotonicMs() override { return m_base.MonotonicMs() + m_skipped; }
    int64_t UtcMs() override { return m_base.UtcMs() + static_cast<int64_t>(m_skipped); }
    int32_t UtcOffsetSeconds(int64_t utcMs) override { return m_base.UtcOffsetSeconds(utcMs); }
    // Returns at once and only adds to the offset. Both the monotonic and the UTC time include it,
    // so after Sleep(5000) both read 5000 ms further on and stay in step with each other.
    void Sleep(uint32_t ms) override { m_skipped += ms; }

private:
    orvplat::Clock& m_base;
    uint64_t m_skipped = 0;
};

// Drives one presentation object from opening to release.
class PresentationRun {
public:
    // Session, frame, agent, options and streams are held by reference or pointer and must outlive
    // the run; m_p is a shorthand into the same options.
    PresentationRun(DtmSession& session, FrameContainer& frame, FrameAgent& agent, const Options& o, FILE* out,
                    FILE* err, std::function<uint64_t()> transactions)
        : m_session(session), m_frame(frame), m_agent(agent), m_o(o), m_p(o.presentation), m_out(out), m_err(err),
          m_transactions(std::move(transactions))
    {
    }
    // The callbacks that Open puts into the frame capture this object, so they must go before it
    // does.
    ~PresentationRun()
    {
        m_frame.openControl = nullptr;
        m_frame.closeControl = nullptr;
    }

    int Run(bool& applied, std::string& failure);

private:
    // Keeps the reason and returns the exit code, so that a caller can write rc = Fail(...) in one
    // step.
    int Fail(const std::string& line)
    {
        m_failure = line;
        return kExitFailure;
    }
    // Notes go to the error stream, which leaves the output stream to the results a script may
    // read.
    void Note(const std::string& line)
    {
        if (!m_o.quiet)
            std::fprintf(m_err, "fdtframe: %s\n", line.c_str());
    }
    bool Open();
    HWND Window() const { return m_host.HostWindow(); }
    bool Goto(const std::string& item);
    // On the controls of 'root' (the presentation object's window when null).
    bool Act(const PresentationAction& a, HWND root = nullptr);
    bool Cycles(int count);
    bool Print();
    bool RunWizard();
    // The view the selected item shows, or null (with the failure).
    HWND ShownView(const std::string& item);
    void PrintSelected();
    bool View();
    bool Report();
    // Finds a control under root, or under the whole window when root is null, and sets the
    // failure when there is none.
    HWND Control(const std::string& name, HWND root = nullptr);

    DtmSession& m_session;
    FrameContainer& m_frame;
    FrameAgent& m_agent;
    const Options& m_o;
    const PresentationOptions& m_p;
    FILE* m_out;
    FILE* m_err;
    std::function<uint64_t()> m_transactions;
    PresentationHost m_host;
    std::string m_progId;
    // The same id goes to InvokeFunction and to the host, and closeControl compares against it to
    // know its own object.
    std::string m_invokeId = "presentation-1";
    // The host's error from inside the openControl callback. That callback can only answer true or
    // false to the DTM, so the text is kept here for Open to add to its own failure.
    std::string m_openError;
    bool m_applied = false;
    std::string m_failure;
    // What the page area shows when it is no tree item (the audit trail, an item by its id).
    std::string m_outsideTree;
};

// The function and its ProgID are settled first, then the callbacks are installed, and only then
// is the function invoked, because the object must have been opened through openControl by the
// time InvokeFunction returns.
bool PresentationRun::Open()
{
    // The function asked for, as the DTM offers it at the user level.
    std::string xml;
    Functions functions;
    std::string why;
    if (FAILED(m_session.Functions(xml))) {
        m_failure = m_session.Error();
        return false;
    }
    if (!ParseFunctions(xml, functions, why)) {
        m_failure = "the DTM's functions are refused: " + why;
        return false;
    }
    const int function = m_p.function;
    const auto offered = std::find_if(functions.functions.begin(), functions.functions.end(),
                                      [function](const Functions::Function& f) { return f.id == function; });
    if (offered == functions.functions.end()) {
        m_failure = "the DTM offers no function " + std::to_string(function) + " at the user level " + m_o.userLevel;
        return false;
    }
    std::string progId;
    if (FAILED(m_session.ActiveXProgId(function, progId))) {
        m_failure = m_session.Error();
        return false;
    }
    // A ProgID given by option stands in for one the DTM leaves empty, and also replaces one the
    // DTM does name. The DTM is asked in either case, and an error from it ends the run.
    if (progId.empty() && m_p.progId.empty()) {
        m_failure = "the DTM's function " + std::to_string(function) + " (" + offered->name +
                    ") has no presentation object";
        return false;
    }
    m_progId = m_p.progId.empty() ? progId : m_p.progId;
    m_frame.openControl = [this](const std::string&, const std::string& functionCall) {
        if (m_host.Initialised())
            return false;  // one presentation object a run
        const HRESULT hr = m_host.Open(m_progId, m_session.Dtm(), m_invokeId, functionCall);
        if (FAILED(hr)) {
            m_openError = m_host.Error();
            m_host.Shut();
        }
        return SUCCEEDED(hr);
    };
    // A close for another id shuts nothing but is still answered with true.
    m_frame.closeControl = [this](const std::string& invokeId) {
        if (invokeId == m_invokeId)
            m_host.Shut();
        return true;
    };
    // The frame's user agent answers the DTM's own dialogs.
    if (FAILED(m_session.PrivateDialogs(true))) {
        m_failure = m_session.Error();
        return false;
    }
    if (FAILED(m_session.InvokeFunction(m_invokeId, function))) {
        m_failure = m_session.Error() + (m_openError.empty() ? "" : " (" + m_openError + ")");
        return false;
    }
    // Success from InvokeFunction does not prove that the DTM asked for its control, so the host
    // itself is checked.
    if (!m_host.Initialised()) {
        m_failure = "the presentation object " + m_progId + " did not open" +
                    (m_openError.empty() ? "" : ": " + m_openError);
        return false;
    }
    Note("presentation object " + m_progId + " open");
    return true;
}

// Tries the name "audit", then an item of the tree, then an id outside the tree. A number that
// FindItem finds in the tree is therefore selected there and never sent as an id.
bool PresentationRun::Goto(const std::string& name)
{
    // The audit trail is the toolbar's, as a person opens it.
    if (name == "audit") {
        HWND toolbar = nullptr;
        int command = 0;
        if (!FindToolbarButton(Window(), "Audit Trail", toolbar, command) ||
            !orvplat::user::ClickToolbar(toolbar, command)) {
            m_failure = "the presentation object has no audit trail to open";
            return false;
        }
        orvplat::PumpUntilIdle();
        // PrintSelected puts the command before this text, which gives "page audit Audit Trail"
        // for the page command.
        m_outsideTree = "audit Audit Trail";
        return true;
    }
    // Forgets an earlier page outside the tree, so that after a step back into the tree
    // PrintSelected reads the tree's selection again.
    m_outsideTree.clear();
    HWND tree = FindTree(Window());
    HTREEITEM item = tree ? FindItem(tree, name) : nullptr;
    int id = 0;
    // At most nine digits, so the id is 999999999 or less and fits an int; "0" is no id and ends
    // as an unknown tree item.
    if (!item && !name.empty() && name.find_first_not_of("0123456789") == std::string::npos &&
        name.size() < 10 && (id = std::atoi(name.c_str())) > 0) {
        // An item the presentation object serves outside its tree opens by its id: the
        // framework's control window takes the frame's navigation message (WM_APP + 1).
        constexpr UINT kShowItem = WM_APP + 1;
        const HWND control = m_host.ControlWindow();
        // Only an answer of exactly 1 counts as shown. A window that does not handle the message
        // normally returns 0, which fails here.
        const bool shown = control && ::SendMessage(control, kShowItem, static_cast<WPARAM>(id), 0) == 1;
        orvplat::PumpUntilIdle();
        if (!shown)
            m_failure = "the presentation object shows nothing for item " + name;
        else
            m_outsideTree = name + " (outside the tree)";
        return shown;
    }
    if (!item) {
        m_failure = "the tree has no item " + name;
        return false;
    }
    orvplat::user::SelectTreeItem(tree, item);
    orvplat::PumpUntilIdle();
    // The shown page can hold on to the selection, for instance because of an entry it does not
    // accept. The tree's caret is therefore read back after the messages have run, and only the
    // wanted item there counts as success.
    const HTREEITEM now = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (now != item) {
        m_failure = "the presentation object did not show " + name + " (the page it shows kept the selection)";
        return false;
    }
    return true;
}

HWND PresentationRun::Control(const std::string& name, HWND root)
{
    HWND w = FindControl(root ? root : Window(), name);
    if (!w)
        m_failure = "the shown page has no control " + name + " the user can reach";
    return w;
}

// Carries out one step, from the command line with root null or from a wizard answer with root as
// the wizard's page. The root limits the search for set, check, spin and select; click and apply
// search the whole window. It also decides how a failure is worded.
bool PresentationRun::Act(const PresentationAction& a, HWND root)
{
    bool done = false;
    if (a.kind == "goto")
        return Goto(a.control);
    if (a.kind == "cycles")
        return Cycles(std::atoi(a.value.c_str()));
    if (a.kind == "apply") {
        // The agent's list may already hold errors from opening or from earlier steps. Comparing
        // its size before and after makes only a message box shown by this Apply count as a
        // refusal.
        const size_t before = m_agent.Errors().size();
        HWND apply = Control("Apply");
        if (!apply)
            return false;
        if (!orvplat::user::Click(apply)) {
            m_failure = "Apply cannot be clicked on this page";
            return false;
        }
        orvplat::PumpUntilIdle();
        if (m_agent.Errors().size() > before) {
            m_failure = "Apply was refused: " + m_agent.Errors().back();
            return false;
        }
        // Stays set even if a later step fails, so that the caller still learns of it.
        m_applied = true;
        Note("applied");
        return true;
    }
    if (a.kind == "click") {
        // A control on the page is preferred; the toolbar is searched only when the page has none
        // of that name.
        if (HWND w = FindControl(Window(), a.control)) {
            done = orvplat::user::Click(w);
        } else {
            HWND toolbar = nullptr;
            int command = 0;
            if (!FindToolbarButton(Window(), a.control, toolbar, command)) {
                m_failure = "the presentation object has no control or toolbar button " + a.control;
                return false;
            }
            done = orvplat::user::ClickToolbar(toolbar, command);
        }
    } else {
        HWND w = Control(a.control, root);
        if (!w)
            return false;
        const std::string cls = ClassOf(w);
        if (a.kind == "set") {
            // A date picker takes a parsed date. A combo box whose two type bits are both set
            // (CBS_DROPDOWNLIST is 3) has no edit field to type into, so the entry with that text
            // is chosen; other controls are typed into.
            if (cls == "sysdatetimepick32")
                done = PickDateText(w, a.value);
            else
                done = cls == "combobox" && (::GetWindowLong(w, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST
                           ? orvplat::user::SelectComboText(w, a.value)
                           : orvplat::user::Type(w, a.value);
        } else if (a.kind == "check") {
            // A box that is already checked is left alone, because a click would clear it. The
            // step can be repeated without changing the result.
            done = ::SendMessage(w, BM_GETCHECK, 0, 0) == BST_CHECKED || orvplat::user::Click(w);
        } else if (a.kind == "spin") {
            // On a control of another class nothing is done, and the step fails with the common
            // message below.
            done = cls == "msctls_updown32" && orvplat::user::Spin(w, std::atoi(a.value.c_str()));
        } else if (a.kind == "select") {
            const int index = std::atoi(a.value.c_str());
            if (cls == "combobox")
                done = orvplat::user::SelectCombo(w, index);
            else if (cls == "listbox")
                done = orvplat::user::SelectListBox(w, index);
            else if (cls == "syslistview32")
                done = orvplat::user::SelectListItem(w, index);
            else if (cls == "systabcontrol32")
                done = orvplat::user::SelectTab(w, index);
            else {
                m_failure = "control " + a.control + " has no entries to select";
                return false;
            }
        }
    }
    orvplat::PumpUntilIdle();
    // A kind that no branch knows also ends here, with done still false. The message repeats the
    // step as it was given, for example "--set Tag=5: the control did not take it".
    if (!done) {
        m_failure = (root ? "the wizard's " : "--") + a.kind + " " + a.control + (a.value.empty() ? "" : "=" + a.value) +
                    ": the control did not take it";
        return false;
    }
    return true;
}

// Goes from one due timer to the next and compares the transaction count after each. A rise counts
// as one read however large it is: from 10 to 14 across one timer is one cyclic read, not four.
bool PresentationRun::Cycles(int count)
{
    if (!m_transactions) {
        m_failure = "--cycles needs the device";
        return false;
    }
    // Time passes timer by timer; a cyclic read shows as transactions on the link. Each read
    // may be waited for that long.
    constexpr uint64_t kLimitMs = 60000;
    uint64_t seen = m_transactions();
    uint64_t waited = 0;
    int reads = 0;
    for (int ticks = 0; reads < count; ++ticks) {
        uint64_t due = 0;
        // With no timer pending nothing on the page can start a read, so waiting on would be
        // pointless.
        if (!orvplat::NextTimerDue(due)) {
            m_failure = "nothing is read cyclically while this page is shown";
            return false;
        }
        const uint64_t now = GetTickCount64();
        // A timer that is already overdue needs no wait; the test also keeps the unsigned
        // subtraction from wrapping.
        const uint64_t wait = due > now ? due - now : 0;
        waited += wait;
        // The time limit alone would not end a loop of timers that are due at once, since each
        // adds 0 to waited. The tick limit covers that case and runs over the whole step, while
        // waited starts again after each read.
        if (waited > kLimitMs || ticks > 100000) {
            m_failure = "no cyclic read of the device within " + std::to_string(kLimitMs / 1000) + " s";
            return false;
        }
        orvplat::PumpFor(static_cast<uint32_t>(wait));
        orvplat::PumpUntilIdle();
        if (const uint64_t carried = m_transactions(); carried > seen) {
            seen = carried;
            ++reads;
            waited = 0;
        }
    }
    Note(std::to_string(count) + (count == 1 ? " cyclic read" : " cyclic reads"));
    return true;
}

bool PresentationRun::Print()
{
    HWND toolbar = nullptr;
    int command = 0;
    if (!FindToolbarButton(Window(), "Print", toolbar, command)) {
        m_failure = "the presentation object has no Print button";
        return false;
    }
    // The job list also holds earlier jobs. Only a longer list whose last job is completed proves
    // that this click printed something.
    const size_t before = orvplat::PrintJobs().size();
    if (!orvplat::user::ClickToolbar(toolbar, command)) {
        m_failure = "Print cannot be clicked";
        return false;
    }
    orvplat::PumpUntilIdle();
    const std::vector<orvplat::PrintJobRecord> jobs = orvplat::PrintJobs();
    if (jobs.size() == before || !jobs.back().completed) {
        m_failure = "the page printed nothing";
        return false;
    }
    Note("printed: " + jobs.back().path);
    return true;
}

// ---- a wizard in the page area: its Continue button (2091) with the main message (2094), or the
// error text (2066) in its place, on one page.

constexpr int kWizardContinue = 2091;
constexpr int kWizardMainMessage = 2094;
constexpr int kWizardErrorText = 2066;
// Presses one run takes at most (a script cannot keep a wizard going for ever).
constexpr int kWizardPresses = 1000;

// The descendant of that id whatever its state, or null.
HWND FindChildById(HWND window, int id)
{
    // Searches depth first, looking at a child before its descendants. GetDlgItem would see direct
    // children only, while the wizard's page lies deeper in the window.
    for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(c) == id)
            return c;
        if (HWND inner = FindChildById(c, id))
            return inner;
    }
    return nullptr;
}

// Takes at most 1023 bytes and turns line breaks into spaces, so that a message stays on one
// output line.
std::string WindowText(HWND w)
{
    char text[1024] = {};
    ::GetWindowText(w, text, sizeof text);
    std::string s = text;
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

// Prints each message the wizard shows as it appears, and presses its buttons as the answers
// say ("button:Continue", "button:Cancel", "button:Help"); it stops where no answer is left.
bool PresentationRun::RunWizard()
{
    // The Continue button leads to its parent page, and the page must also have the main message.
    // Without either there is no wizard and the call succeeds, so the page command can make it
    // after every page.
    HWND next = FindChildById(Window(), kWizardContinue);
    HWND page = next ? ::GetParent(next) : nullptr;
    HWND message = page ? ::GetDlgItem(page, kWizardMainMessage) : nullptr;
    if (!message)
        return true;  // not a wizard
    HWND error = ::GetDlgItem(page, kWizardErrorText);
    std::string shown;
    for (int presses = 0;; ++presses) {
        const bool failed = error && ::IsWindowVisible(error);
        const std::string text = failed ? "error: " + WindowText(error) : "step: " + WindowText(message);
        // The loop comes by here after every answer, also when the message has not changed. A text
        // is printed only when it differs from the last one, and an empty main message is not
        // printed.
        if (text != shown && text != "step: ") {
            std::fprintf(m_out, "%s\n", text.c_str());
            shown = text;
        }
        UserScript::WizardAnswer answer;
        // The answer is chosen with the page's text at hand. Running out of answers, or reaching
        // the limit, ends the wizard's part with success and leaves the page as it stands. Entries
        // count towards the limit just as button presses do.
        if (presses >= kWizardPresses || !m_frame.script.TakeWizardAnswer(WindowText(page), answer))
            return true;
        if (answer.kind != "button") {
            // The user's entries before a button: typed, chosen, checked or spun on the page.
            if (!Act({answer.kind, answer.control, answer.value}, page))
                return false;
            Note("wizard: " + answer.kind + " " + answer.control + (answer.value.empty() ? "" : "=" + answer.value));
            // An entry may have closed the page, after which its handles must not be used again.
            if (!::IsWindow(page) || !::IsWindow(message))
                return true;
            continue;
        }
        const std::string& caption = answer.control;
        HWND button = FindControl(page, caption);
        HWND cancel = ::GetDlgItem(page, IDCANCEL);
        if (!button && (caption == "Cancel" || caption == "cancel") && cancel && !::IsWindowVisible(cancel) &&
            ::IsWindowEnabled(cancel)) {
            // A wizard that hides Cancel still takes Escape.
            Note("wizard: Cancel by Escape");
            ::SendMessage(page, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        } else if (!button || !orvplat::user::Click(button)) {
            m_failure = "the wizard's " + caption + " cannot be pressed now";
            return false;
        } else {
            Note("wizard: pressed " + caption);
        }
        orvplat::PumpUntilIdle();
        // The message is checked as well as the page, because the page's controls can be replaced
        // while its window stays.
        if (!::IsWindow(page) || !::IsWindow(message))
            return true;  // the page went
    }
}

// The item serves only the failure text; the view is whichever one the window shows now.
HWND PresentationRun::ShownView(const std::string& item)
{
    HWND view = FindShownView(Window());
    if (!view)
        m_failure = "the presentation object shows no view for " + item;
    return view;
}

// Writes the command, the id and the caption, as in "page 12 Caption" for an item with id 12. A
// page outside the tree has no selected entry to read, so its stored text is used instead.
void PresentationRun::PrintSelected()
{
    if (!m_outsideTree.empty()) {
        std::fprintf(m_out, "%s %s\n", m_o.command.c_str(), m_outsideTree.c_str());
        return;
    }
    for (const TreeEntry& e : ReadTree(FindTree(Window())))
        if (e.selected)
            std::fprintf(m_out, "%s %d %s\n", m_o.command.c_str(), e.id, e.caption.c_str());
}

bool PresentationRun::View()
{
    if (!Goto(m_p.item))
        return false;
    const HWND view = ShownView(m_p.item);
    if (!view)
        return false;
    // The item's line comes before the picture is written and so appears even when the picture
    // fails.
    PrintSelected();
    if (!m_p.png.empty()) {
        std::string why;
        if (!SaveViewPicture(view, m_p.png, &why)) {
            m_failure = "cannot write the picture " + m_p.png + ": " + why;
            return false;
        }
        Note("picture written: " + m_p.png);
    }
    if (m_p.text)
        std::fputs(ViewText(view).c_str(), m_out);  // after the picture: what it drew
    return true;
}

bool PresentationRun::Report()
{
    // Without an item given, the report is the page of item 130.
    const std::string item = m_p.item.empty() ? "130" : m_p.item;
    if (!Goto(item) || !ShownView(item))
        return false;
    PrintSelected();
    HWND toolbar = nullptr;
    int command = 0;
    if (!FindToolbarButton(Window(), "Print", toolbar, command)) {
        m_failure = "the presentation object has no Print button";
        return false;
    }
    const size_t jobs = orvplat::PrintJobs().size();
    // Directs the agent's answer to the print dialog into the PDF file. It is set only around the
    // click and the pumping that follows, and then cleared, so that a later print dialog gets the
    // default printer again.
    m_agent.printOutput = m_p.pdf;
    const bool clicked = orvplat::user::ClickToolbar(toolbar, command);
    orvplat::PumpUntilIdle();
    m_agent.printOutput.clear();
    const std::vector<orvplat::PrintJobRecord> after = orvplat::PrintJobs();
    // The click, a new job and its completion are all required. An error box the DTM has shown is
    // added to the failure, as it often tells why nothing was printed.
    if (!clicked || after.size() <= jobs || !after.back().completed) {
        m_failure = "the report was not printed" +
                    (m_agent.Errors().empty() ? std::string() : ": " + m_agent.Errors().back());
        return false;
    }
    std::fprintf(m_out, "report written: %s (%d pages)\n", after.back().path.c_str(), after.back().pages);
    return true;
}

// Each stage runs only while rc is still kExitOk, so the failure handed back is that of the first
// stage to fail.
int PresentationRun::Run(bool& applied, std::string& failure)
{
    applied = false;
    int rc = kExitOk;
    // Cyclic reads come at once: the clock runs on over the waits for them from the start.
    std::optional<FastClock> fast;
    std::optional<orvplat::ScopedClock> fastScope;
    const auto cycles = [](const PresentationAction& a) { return a.kind == "cycles"; };
    if (std::any_of(m_p.actions.begin(), m_p.actions.end(), cycles)) {
        // The fast clock is installed before Open, so that timers started while the object opens
        // already run on it. The scope is declared after the clock and is therefore destroyed
        // first, while the clock it refers to still exists. Without a cycles step the machine's
        // clock stays in use.
        fast.emplace(orvplat::GetClock());
        fastScope.emplace(*fast);
    }
    if (!Open())
        rc = kExitFailure;
    // The factory tree is opened before any command looks at the tree, so items are then searched
    // in what this button shows.
    if (rc == kExitOk && m_p.factory) {
        HWND toolbar = nullptr;
        int command = 0;
        if (!FindToolbarButton(Window(), "Factory", toolbar, command) || !orvplat::user::ClickToolbar(toolbar, command))
            rc = Fail("the presentation object has no factory tree to open");
        orvplat::PumpUntilIdle();
    }
    if (rc == kExitOk && m_o.command == "tree") {
        std::fprintf(m_out, "Tree of %s (%s)\n%s", m_session.SystemTag().c_str(), m_progId.c_str(),
                     TreeText(FindTree(Window())).c_str());
    }
    if (rc == kExitOk && m_o.command == "page") {
        // The item is shown first, then the steps run in the order given. Printing follows them
        // and so shows their effect; the wizard comes last, and the line printed afterwards names
        // the item selected at the end.
        if (!Goto(m_p.item))
            rc = kExitFailure;
        for (const PresentationAction& a : m_p.actions) {
            if (rc != kExitOk)
                break;
            if (!Act(a))
                rc = kExitFailure;
        }
        if (rc == kExitOk && m_p.print && !Print())
            rc = kExitFailure;
        if (rc == kExitOk && !RunWizard())
            rc = kExitFailure;
        if (rc == kExitOk)
            PrintSelected();
    }
    if (rc == kExitOk && m_o.command == "view" && !View())
        rc = kExitFailure;
    if (rc == kExitOk && m_o.command == "report" && !Report())
        rc = kExitFailure;
    // This picture shows the whole window. The view command is left out because View has already
    // written the picture of the view alone to the same file.
    if (rc == kExitOk && !m_p.png.empty() && m_o.command != "view") {
        std::string why;
        if (!orvplat::RenderWindowPng(Window(), m_p.png, &why))
            rc = Fail("cannot write the picture " + m_p.png + ": " + why);
        else
            Note("picture written: " + m_p.png);
    }
    // The object is shut after a failure too. An error from shutting is reported only when nothing
    // failed earlier, so that it does not hide the first reason.
    const HRESULT shut = m_host.Shut();
    if (rc == kExitOk && FAILED(shut))
        rc = Fail(m_host.Error());
    applied = m_applied;
    failure = m_failure;
    return rc;
}

}  // namespace

bool IsPresentationCommand(const std::string& command)
{
    return command == "tree" || command == "page" || command == "view" || command == "report";
}

// Returns 1 when the option was taken, 0 when it is not one of these, and -1 with the error set.
// An option with a value leaves i on that value, so the caller's own step to the next argument
// passes it.
int ParsePresentationOption(const std::vector<std::string>& args, size_t& i, Options& o, std::string& error)
{
    const std::string& a = args[i];
    PresentationOptions& p = o.presentation;
    // An empty argument counts as a missing value. The index moves only on success, and the
    // reference a still names the option afterwards for the error texts.
    auto value = [&](std::string& into) {
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = "option " + a + " needs a value";
            return false;
        }
        into = args[++i];
        return true;
    };
    for (const auto& [option, kind] : kActions) {
        if (a != option)
            continue;
        PresentationAction action;
        action.kind = kind;
        // The only step in the table without a value; the argument after it is left for the next
        // round.
        if (action.kind == "apply") {
            p.actions.push_back(action);
            return 1;
        }
        std::string v;
        if (!value(v))
            return -1;
        if (action.kind == "set" || action.kind == "select") {
            if (!SplitAssignment(v, action)) {
                error = a + " takes CONTROL=" + (action.kind == "set" ? "TEXT" : "INDEX");
                return -1;
            }
            if (action.kind == "select" && !IsIndex(action.value)) {
                error = "--select " + v + ": the index must be a number from 0";
                return -1;
            }
        } else {
            // For click, check and goto the whole value is the name, so an '=' in it is not split
            // off.
            action.control = v;
        }
        p.actions.push_back(action);
        return 1;
    }
    if (a == "--file") {
        // The same as --answer file:PATH: the next file dialog chooses it.
        std::string path;
        if (!value(path))
            return -1;
        o.answers.push_back("file:" + path);
        return 1;
    }
    if (a == "--png")
        return value(p.png) ? 1 : -1;
    if (a == "--cycles") {
        std::string n;
        if (!value(n))
            return -1;
        // IsIndex comes first, so that atoi sees only short runs of digits.
        if (!IsIndex(n) || std::atoi(n.c_str()) < 1 || std::atoi(n.c_str()) > 1000) {
            error = "--cycles " + n + ": the number of reads must be from 1 to 1000";
            return -1;
        }
        // A step in its place among the others: a page saves what the reads before it brought.
        p.cycles += std::atoi(n.c_str());
        // Each option becomes a step with its own count, while p.cycles holds the sum: "--cycles 2
        // --cycles 3" makes two steps and a sum of 5. The sum serves the option checks, the steps
        // do the reading.
        PresentationAction action;
        action.kind = "cycles";
        action.value = n;
        p.actions.push_back(action);
        return 1;
    }
    if (a == "--print") {
        p.print = true;
        return 1;
    }
    if (a == "--pdf")
        return value(p.pdf) ? 1 : -1;
    if (a == "--text") {
        p.text = true;
        return 1;
    }
    if (a == "--po")
        return value(p.progId) ? 1 : -1;
    if (a == "--function") {
        std::string id;
        if (!value(id))
            return -1;
        if (!IsIndex(id) || std::atoi(id.c_str()) < 1) {
            error = "--function " + id + ": the function id must be a number from 1";
            return -1;
        }
        p.function = std::atoi(id.c_str());
        // Records that the id was given, as the number alone could equal the default; the check
        // below uses it to refuse the option for other commands.
        p.functionGiven = true;
        return 1;
    }
    if (a == "--offline") {
        p.offline = true;
        return 1;
    }
    if (a == "--factory") {
        p.factory = true;
        return 1;
    }
    if (a == "--variant") {
        if (!value(p.variant))
            return -1;
        if (p.variant != "734SA" && p.variant != "734SB") {
            error = "unknown variant '" + p.variant + "' (734SA, 734SB)";
            return -1;
        }
        return 1;
    }
    if (a == "--device-mode") {
        std::string mode;
        if (!value(mode))
            return -1;
        if (mode != "factory") {
            error = "unknown device mode '" + mode + "' (factory)";
            return -1;
        }
        p.factoryMode = true;
        return 1;
    }
    return 0;
}

// The tests form one chain and the first that applies gives the error, so later ones can rely on
// the earlier: once past the first, the command is one of the four.
bool CheckPresentationOptions(const Options& o, std::string& error)
{
    const PresentationOptions& p = o.presentation;
    // Whatever only makes sense on a shown page: the steps, the item, the reads and printing. An
    // item alone is enough to make it true.
    const bool pageOnly = !p.actions.empty() || !p.item.empty() || p.cycles > 0 || p.print;
    if (!IsPresentationCommand(o.command)) {
        if (pageOnly || !p.png.empty() || !p.progId.empty() || p.functionGiven || p.offline || p.factory || p.text ||
            !p.pdf.empty()) {
            error = "--png, --po, --function, --offline, --factory, --text, --pdf and the page steps belong to tree, "
                    "page, view and report";
            return false;
        }
    } else if (p.text && o.command != "view") {
        error = "--text belongs to view";
        return false;
    } else if (p.pdf.empty() == (o.command == "report")) {
        // Equal truth values are the two wrong cases: report without a PDF file (true and true),
        // and another command with one (false and false).
        error = o.command == "report" ? "report needs --pdf FILE" : "--pdf belongs to report";
        return false;
    } else if ((o.command == "view" || o.command == "report") && (!p.actions.empty() || p.cycles > 0 || p.print)) {
        error = o.command + " takes no page steps, --cycles or --print (page ITEM does)";
        return false;
    } else if (o.command == "view" && p.item.empty()) {
        error = "view needs the tree item to show";
        return false;
    } else if (o.command == "report" && !p.png.empty()) {
        error = "report takes no --png (view ITEM --png does)";
        return false;
    } else if (o.command == "tree" && pageOnly) {
        // A picture is still allowed with tree, since pageOnly does not include it.
        error = "tree takes no item and no page steps (page ITEM does)";
        return false;
    } else if (o.command == "page" && p.item.empty()) {
        error = "page needs the tree item to show";
        return false;
    }
    if (p.offline && p.cycles > 0) {
        error = "--cycles reads the device and takes no --offline";
        return false;
    }
    // Offline there is no device to inject faults into, to trace or to choose a variant of, so
    // these options are refused and not silently ignored.
    if (p.offline && (!o.faults.empty() || o.trace || !p.variant.empty() || p.factoryMode)) {
        error = "--offline takes no device options (--fault, --trace, --variant, --device-mode)";
        return false;
    }
    return true;
}

// The run lives for this call only, and its end takes the callbacks out of the frame. An empty
// transactions function is accepted as long as no cycles step needs it; applied and failure are
// set on success and failure alike.
int RunPresentation(DtmSession& session, FrameContainer& frame, FrameAgent& agent, const Options& options, FILE* out,
                    FILE* err, bool& applied, std::string& failure, const std::function<uint64_t()>& transactions)
{
    PresentationRun run(session, frame, agent, options, out, err, transactions);
    return run.Run(applied, failure);
}

}  // namespace orvframe
