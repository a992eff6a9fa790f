/*
 * Parses scripted answers into m_entries and hands them out once each to the dialogs that ask. Add
 * and AddFile fill the list; Ask, TakeFile, TakeButton and TakeWizardAnswer draw from it through
 * Take, which filters by kind, prefers an answer tied to the question's text and marks it used.
 * Unused lists what is left, so it is meaningful only after the run.
 */
#include "frame/host/userscript.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/win32/fileio.h"

namespace orvframe {

namespace {

// Carriage returns count as blanks, so lines of a file with Windows line ends come out clean. A
// text of blanks only gives "".
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
// char can hold for non-ASCII bytes.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

// Tries the prefixed forms first, then yes, no and ok. Prefixes are case-sensitive, the plain
// words are not: "YES" is accepted, "FILE:x" is refused. An entry is stored only once it is
// complete.
bool UserScript::Add(const std::string& answer, std::string* error)
{
    Entry e;
    // A path, a caption or a typed text may hold '=' or another prefix: the earliest prefix that
    // starts the answer, or follows the text to match and its '=', decides.
    struct Prefix {
        const char* text;
        Kind kind;
    };
    static constexpr Prefix kPrefixes[] = {{"file:", Kind::file},    {"button:", Kind::button},
                                           {"set:", Kind::action},   {"select:", Kind::action},
                                           {"check:", Kind::action}, {"spin:", Kind::action}};
    const Prefix* found = nullptr;
    size_t foundAt = std::string::npos;
    for (const Prefix& prefix : kPrefixes) {
        for (size_t at = answer.find(prefix.text); at != std::string::npos; at = answer.find(prefix.text, at + 1)) {
            const std::string before = Trim(answer.substr(0, at));
            // In "Open = file:/tmp/set:1.xml" the "set:" follows "/tmp/" and is skipped, while
            // "file:" follows '=' and counts.
            if (before.empty() || before.back() == '=') {
                if (at < foundAt) {
                    found = &prefix;
                    foundAt = at;
                }
                break;
            }
        }
    }
    if (found) {
        const std::string before = Trim(answer.substr(0, foundAt));
        e.kind = found->kind;
        // Cuts the '=' that ends the text: "Wizard =" becomes "Wizard".
        e.match = before.empty() ? before : Trim(before.substr(0, before.size() - 1));
        e.value = Trim(answer.substr(foundAt + std::strlen(found->text)));
        e.text = Trim(answer);
        if (e.kind == Kind::action) {
            e.action.assign(found->text, std::strlen(found->text) - 1);
            // The first '=' splits, so the text may hold more: "set:2100=a=b" types "a=b" into
            // 2100. A check has no value and keeps its whole text as the control, '=' included.
            const auto eq = e.value.find('=');
            if (e.action != "check") {
                e.actionValue = eq == std::string::npos ? std::string() : Trim(e.value.substr(eq + 1));
                e.value = eq == std::string::npos ? std::string() : Trim(e.value.substr(0, eq));
            }
            // An empty value after '=' is allowed, so "set:2100=" stands for an empty text.
            // Whether a NUMBER is numeric is not tested here.
            if (e.value.empty() || (eq == std::string::npos && e.action != "check")) {
                if (error)
                    *error = "answer '" + e.text + "' is not " + e.action + ":CONTROL" +
                             (e.action == "check" ? "" : e.action == "set" ? "=TEXT" : "=NUMBER");
                return false;
            }
        } else if (e.value.empty()) {
            if (error)
                *error = "answer '" + e.text + "' names no " + (e.kind == Kind::file ? "file" : "button");
            return false;
        }
        m_entries.push_back(std::move(e));
        return true;
    }
    std::string word = answer;
    // The last '=' splits, so the text to match may contain one: "a=b = no" answers no to
    // questions containing "a=b".
    if (const auto eq = answer.rfind('='); eq != std::string::npos) {
        e.match = Trim(answer.substr(0, eq));
        word = answer.substr(eq + 1);
    }
    word = Lower(Trim(word));
    if (word == "yes" || word == "ok") {
        e.yes = true;
    } else if (word != "no") {
        if (error)
            *error = "answer '" + Trim(answer) + "' is not yes, no, ok, file:PATH, button:CAPTION, set:, select:, "
                                                 "check: or spin:";
        return false;
    }
    e.text = Trim(answer);
    m_entries.push_back(std::move(e));
    return true;
}

// Stops at the first bad line; answers from the lines before it stay in the script.
bool UserScript::AddFile(const std::string& path, std::string* error)
{
    std::string data;
    std::string why;
    if (!orvplat::ReadFile(path, data, &why, 1u << 20)) {
        if (error)
            *error = "cannot read the answer file " + path + ": " + why;
        return false;
    }
    size_t start = 0;
    // <= also covers a last line without a line end; start then becomes size + 1 and ends the
    // loop. Skipped lines are counted too, so the number matches the file.
    for (int line = 1; start <= data.size(); ++line) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        const std::string text = Trim(data.substr(start, end - start));
        start = end + 1;
        if (text.empty() || text[0] == '#')
            continue;
        std::string bad;
        if (!Add(text, &bad)) {
            if (error)
                *error = path + ":" + std::to_string(line) + ": " + bad;
            return false;
        }
    }
    return true;
}

// Two passes in script order: answers whose text occurs in the question, ignoring case, then those
// without a text. With "yes" before "sensor = no", the question "Replace sensor?" takes "no" and
// leaves "yes". The pointer leads into m_entries and is valid only until the next Add.
UserScript::Entry* UserScript::Take(std::initializer_list<Kind> kinds, const std::string& question)
{
    const std::string q = Lower(question);
    const auto wanted = [&](const Entry& e) {
        return !e.used && std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end();
    };
    Entry* chosen = nullptr;
    for (Entry& e : m_entries)
        if (wanted(e) && !e.match.empty() && q.find(Lower(e.match)) != std::string::npos) {
            chosen = &e;
            break;
        }
    if (!chosen)
        for (Entry& e : m_entries)
            if (wanted(e) && e.match.empty()) {
                chosen = &e;
                break;
            }
    if (chosen)
        chosen->used = true;
    return chosen;
}

// A scripted no is {false, true}, the default {false, false}; the second flag lets the caller tell
// them apart.
UserScript::Answer UserScript::Ask(const std::string& question, int kind)
{
    if (kind != 1)
        return Answer{true, true};  // a message is acknowledged; it takes no answer
    const Entry* chosen = Take({Kind::answer}, question);
    return chosen ? Answer{chosen->yes, true} : Answer{false, false};
}

// path is left unchanged when no answer fits.
bool UserScript::TakeFile(const std::string& title, std::string& path)
{
    const Entry* chosen = Take({Kind::file}, title);
    if (chosen)
        path = chosen->value;
    return chosen != nullptr;
}

bool UserScript::TakeButton(const std::string& title, std::string& caption)
{
    const Entry* chosen = Take({Kind::button}, title);
    if (chosen)
        caption = chosen->value;
    return chosen != nullptr;
}

// Asks for both kinds in one Take, so buttons and actions keep their order in the script. Answers
// with a matching text still go first: "Wizard = button:Next" is taken before an earlier
// "set:2100=1". That action yields kind "set", control "2100", value "1"; a button leaves value
// empty.
bool UserScript::TakeWizardAnswer(const std::string& title, WizardAnswer& answer)
{
    const Entry* chosen = Take({Kind::button, Kind::action}, title);
    if (!chosen)
        return false;
    answer.kind = chosen->kind == Kind::button ? "button" : chosen->action;
    answer.control = chosen->value;
    answer.value = chosen->actionValue;
    return true;
}

// Gives the answers as written, apart from outer blanks, in script order.
std::vector<std::string> UserScript::Unused() const
{
    std::vector<std::string> out;
    for (const Entry& e : m_entries)
        if (!e.used)
            out.push_back(e.text);
    return out;
}

}  // namespace orvframe
