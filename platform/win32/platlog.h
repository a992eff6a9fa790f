// One-line diagnostics of the platform layer (answers nobody gave, resources not found,
// exceptions swallowed at the window boundary). They go to standard error unless a sink
// is installed (tests capture them, the frame may route them to its log).
#pragma once

#include <functional>
#include <string>

namespace orvplat {

using LogSink = std::function<void(const std::string& line)>;

// Installs a sink for the process; an empty one restores standard error. Answers the
// sink that was installed before.
LogSink SetLogSink(LogSink sink);

// Writes one line (no trailing newline needed).
void LogLine(const std::string& line);
void LogFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Captures the lines written during its lifetime (tests).
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    const std::string& Text() const { return m_text; }
    int Lines() const { return m_lines; }
    bool Contains(const std::string& s) const { return m_text.find(s) != std::string::npos; }

private:
    LogSink m_previous;
    std::string m_text;
    int m_lines = 0;
};

}  // namespace orvplat
