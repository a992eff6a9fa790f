// The frame's user at the screen while a DTM runs: every question the DTM puts through the
// platform (message boxes, the FDT user dialog, file dialogs, help, dialogs that wait for a
// click such as wizards) takes its answer from the frame's scripted user and leaves one note.
// Error boxes are kept, so a command can tell that what it asked for was refused.
#pragma once

#include <string>
#include <vector>

#include "frame/host/container.h"
#include "platform/win32/useragent.h"

namespace orvframe {

class FrameAgent : public orvplat::UserAgent {
public:
    explicit FrameAgent(FrameContainer& frame) : m_frame(frame) {}

    orvplat::FileDialogAnswer FileDialog(const orvplat::FileDialogRequest& request) override;
    int MessageBox(const orvplat::MessageBoxRequest& request) override;
    int UserDialog(const orvplat::UserDialogRequest& request) override;
    bool Help(const orvplat::HelpRequest& request) override;
    bool OnModalIdle(HWND dialog) override;

    // The texts of the error boxes shown so far.
    const std::vector<std::string>& Errors() const { return m_errors; }

private:
    void Note(const std::string& line);

    FrameContainer& m_frame;
    std::vector<std::string> m_errors;
};

}  // namespace orvframe
