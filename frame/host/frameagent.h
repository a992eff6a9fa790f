// The frame as the platform's user agent while it drives a DTM. It has no screen: a message box
// a DTM shows becomes a note line, answered as a person who closes it would, and the error
// message boxes are kept, so that a command during which the DTM showed an error fails with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/useragent.h"

namespace orvframe {

class FrameAgent : public orvplat::UserAgent {
public:
    explicit FrameAgent(std::function<void(const std::string&)> note) : m_note(std::move(note)) {}

    int MessageBox(const orvplat::MessageBoxRequest& request) override;

    // The texts of the error message boxes shown since the last call.
    std::vector<std::string> TakeErrors();

private:
    std::function<void(const std::string&)> m_note;
    std::vector<std::string> m_errors;
};

}  // namespace orvframe
