// The scripted user: answers for the DTM's user dialogs, file dialogs and waiting dialogs,
// so that every run is repeatable.
//
// An answer is "yes", "no" or "ok", "file:PATH" (the file a file dialog chooses),
// "button:CAPTION" (the button, by caption or control id, clicked when a dialog such as a wizard
// waits for the user; a dialog that starts itself with a timer waits once that timer ran) or
// what the user does on a waiting wizard before a button: "set:CONTROL=TEXT" (typed into an
// edit, or the entry of a drop-down list), "select:CONTROL=INDEX" (a combo box's entry),
// "check:CONTROL" (a check box or radio button) and "spin:CONTROL=DELTA" (a spin arrow clicked,
// +1 up, -1 down); CONTROL is a control id or text. Each is optionally after a text the
// question (the dialog's title) must contain:
//     yes
//     sensor = no          (answers the first question containing "sensor")
//     file:/tmp/lt.xml
//     Wizard = button:Next
//     set:2100=12.0
// Answers with a text are taken by the first question that contains it; the others in order.
// A script file holds one answer per line; blank lines and lines starting with '#' are skipped.
// Messages are acknowledged and take no answer. A question nothing answers gets the safe
// default, no (a file dialog: cancelled), and the frame reports that it took it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace orvframe {

class UserScript {
public:
    // False with *error for an answer that is not yes, no or ok.
    bool Add(const std::string& answer, std::string* error = nullptr);
    // False with *error when the file cannot be read or holds a bad line (named by number).
    bool AddFile(const std::string& path, std::string* error = nullptr);

    struct Answer {
        bool yes = false;
        bool scripted = false;  // false: the safe default was taken
    };
    // kind 0 a message (acknowledged), 1 a yes/no question.
    Answer Ask(const std::string& question, int kind);
    // The path for a file dialog of that title; false when no answer is left for it.
    bool TakeFile(const std::string& title, std::string& path);
    // The button to click in a waiting dialog of that title; false when none is left.
    bool TakeButton(const std::string& title, std::string& caption);

    // What the user does next on a waiting wizard: kind "button" (control: the caption), or
    // "set", "select", "check", "spin" with their control and value, in the script's order.
    struct WizardAnswer {
        std::string kind;
        std::string control;
        std::string value;
    };
    bool TakeWizardAnswer(const std::string& title, WizardAnswer& answer);

    // Answers the script held that no question took.
    std::vector<std::string> Unused() const;

private:
    enum class Kind { answer, file, button, action };
    struct Entry {
        Kind kind = Kind::answer;
        std::string match;  // "" answers any question
        bool yes = false;
        std::string value;  // the path, the caption or (an action) the control
        std::string action;  // set, select, check, spin
        std::string actionValue;
        std::string text;
        bool used = false;
    };
    Entry* Take(std::initializer_list<Kind> kinds, const std::string& question);

    std::vector<Entry> m_entries;
};

}  // namespace orvframe
