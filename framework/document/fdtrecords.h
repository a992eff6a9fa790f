// Small records the framework's headers define, with their construction values.
#pragma once

#include <list>

#include "OrvFdt2.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

// One entry of a device-status list. The levels are eSeverityFlag values (4 good to
// 8 failure), so an entry left at its defaults reports a failure.
struct DTMErrorDescription {
    int number = 0;  // the condition's bit mask in its status byte, 0 for communication
    CString name;
    int currentLevel = statusFailure;
    int historicalLevel = statusFailure;
    CString category;
    CString description;  // cause
    CString action;       // remedy
};

struct DeviceStatusInfo {
    BYTE type = 1;
    WORD number = 0;
    CString name;
    CString description;
    WORD causeNumber = 0;
    CString cause;
    CString causeDescription;
    WORD remedyNumber = 0;
    CString remedy;
};

struct NotifierInput {
    LONG event = 0;
    WORD source = 0;
    LONG status = 0;
    std::list<CString> parameters;

    ~NotifierInput() { parameters.clear(); }
};

}  // namespace OrvFDT
