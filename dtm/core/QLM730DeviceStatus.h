// The device status of the business objects QLM730 and QLM730I: the transmitter's status
// bytes (STAT2, DIAGER, DIAGER1, DIAGER_EXT) and its configured alarm levels (ALMLEVEL) in
// the command set, turned into NE 107 device-status entries.
#pragma once

#include <list>

#include "framework/bo/dtmbo.h"

class CQLM730DeviceStatus {
public:
    explicit CQLM730DeviceStatus(OrvFDT::DTMBO& bo) : m_bo(bo) {}

    // Appends one entry per present condition in the order of the condition table and answers
    // fdtStatusInvalid off line, fdtStatusError with entries, fdtStatusOk without.
    eStatusFlag Evaluate(std::list<OrvFDT::DTMErrorDescription>& entries);
    // The ALMLEVEL element of that index (the array's lower bound counts); 0 when it cannot be
    // read or the parameter does not exist.
    int GetAlarmLevel(int index);

private:
    // A byte parameter; an empty value or a missing parameter is 0.
    BYTE ReadByte(const char* name);
    CString Text(int id);

    OrvFDT::DTMBO& m_bo;
};
