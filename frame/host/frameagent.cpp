#include "frame/host/frameagent.h"

#include <algorithm>

namespace orvframe {

int FrameAgent::MessageBox(const orvplat::MessageBoxRequest& request)
{
    std::string text = request.text;
    std::replace(text.begin(), text.end(), '\n', ' ');
    const bool error = (request.type & MB_ICONMASK) == MB_ICONERROR;
    if (error)
        m_errors.push_back(text);
    if (m_note)
        m_note(std::string(error ? "DTM error message: " : "DTM message: ") + text);
    return orvplat::SafeMessageBoxAnswer(request.type);
}

std::vector<std::string> FrameAgent::TakeErrors()
{
    std::vector<std::string> out;
    out.swap(m_errors);
    return out;
}

}  // namespace orvframe
