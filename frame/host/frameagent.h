// The frame as the platform's user agent while it drives a DTM. It has no screen: every
// question the DTM puts through the platform (message boxes, the FDT user dialog, file dialogs,
// help, dialogs that wait for a click such as wizards) becomes a note line and takes its answer
// from the scripted user, or the answer of a person who closes it. The error message boxes are
// kept, so that a command during which the DTM showed an error fails with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/host/userscript.h"
#include "platform/win32/useragent.h"

namespace orvframe {

class FrameAgent : public orvplat::UserAgent {
public:
    // note: where the lines go; script: the scripted user (null: every question gets the safe
    // answer). Both outlive the agent.
    explicit FrameAgent(std::function<void(const std::string&)> note, UserScript* script = nullptr)
        : m_note(std::move(note)), m_script(script)
    {
    }

    orvplat::FileDialogAnswer FileDialog(const orvplat::FileDialogRequest& request) override;
    int MessageBox(const orvplat::MessageBoxRequest& request) override;
    int UserDialog(const orvplat::UserDialogRequest& request) override;
    bool Help(const orvplat::HelpRequest& request) override;
    bool OnModalIdle(HWND dialog) override;
    // With printOutput set, the PDF printer writing that file; else the default printer.
    orvplat::PrinterChoice PrintDialog(const orvplat::PrintDialogRequest& request) override;

    std::string printOutput;

    // The texts of the error message boxes shown since the last call.
    std::vector<std::string> TakeErrors();
    // Those shown and not yet taken.
    const std::vector<std::string>& Errors() const { return m_errors; }

private:
    void Note(const std::string& line);
    UserScript::Answer Ask(const std::string& question);

    std::function<void(const std::string&)> m_note;
    UserScript* m_script;
    std::vector<std::string> m_errors;
    HWND m_idleDialog = nullptr;  // the modal dialog last idle, and since when
    uint64_t m_idleSinceMs = 0;
};

}  // namespace orvframe
