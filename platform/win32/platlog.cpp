/*
 * Sends diagnostic lines to one sink shared by the process, or to standard error when none is set.
 * A capture installs itself as that sink and puts the previous one back when it ends.
 */
#include "platform/win32/platlog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace orvplat {

namespace {

std::mutex& SinkMutex()
{
    static std::mutex m;
    return m;
}

LogSink& Sink()
{
    static LogSink sink;
    return sink;
}

}  // namespace

LogSink SetLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    LogSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

void LogLine(const std::string& line)
{
    // The sink is copied under the lock and called after its release, so a sink may itself log or
    // install another sink without deadlock.
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = Sink();
    }
    if (sink)
        sink(line);
    else
        std::fprintf(stderr, "orvplat: %s\n", line.c_str());
}

void LogFormat(const char* fmt, ...)
{
    char buf[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    LogLine(buf);
}

ScopedLogCapture::ScopedLogCapture()
{
    m_previous = SetLogSink([this](const std::string& line) {
        m_text += line;
        m_text += '\n';
        ++m_lines;
    });
}

ScopedLogCapture::~ScopedLogCapture() { SetLogSink(std::move(m_previous)); }

}  // namespace orvplat
