// The framework's trace: texts of what it does, each in one log category (a bit of the log
// mask the registry manager stores). The business object hands them to the log views that
// registered for them.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/win32/types.h"

namespace OrvFDT {

enum DTMTraceCategory : DWORD {
    traceBOMessage = 0x1,
    traceDevCommandSet = 0x2,
    traceSerialManager = 0x4,      // one line per frame to and from the device
    traceCommDocuments = 0x10,     // the communication documents, line by line
    traceOnlineParameter = 0x20,   // reads and writes of on-line parameters
    tracePOMessage = 0x1000,
    traceXMLFiles = 0x10000,
};

class DTMTraceSink {
public:
    // Whether a text of the category goes anywhere; callers build no text otherwise.
    virtual bool IsTracing(DWORD category) const = 0;
    // One message; lines apart by CR LF.
    virtual void Trace(DWORD category, const CString& text) = 0;

protected:
    ~DTMTraceSink() = default;
};

}  // namespace OrvFDT
