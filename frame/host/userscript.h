// The scripted user: answers for the DTM's user dialogs, so that every run is repeatable.
//
// An answer is "yes", "no" or "ok", optionally after a text the question must contain:
//     yes
//     sensor = no          (answers the first question containing "sensor")
// Answers with a text are taken by the first question that contains it; the others in order.
// A script file holds one answer per line; blank lines and lines starting with '#' are skipped.
// Messages are acknowledged and take no answer. A question nothing answers gets the safe
// default, no, and the frame reports that it took it.
#pragma once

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

    // Answers the script held that no question took.
    std::vector<std::string> Unused() const;

private:
    struct Entry {
        std::string match;  // "" answers any question
        bool yes = false;
        std::string text;
        bool used = false;
    };
    std::vector<Entry> m_entries;
};

}  // namespace orvframe
