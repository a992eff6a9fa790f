// Device commands of the command set: identity, command information and the layout of
// the request and reply data that the communication layer encodes and decodes.
#pragma once

#include <vector>

#include "OrvFdt2.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

class DevParam;

// One element of a request or reply layout. Positions count from 0 in the command's data
// bytes (after the status bytes); with an index, byte 0 holds it and fields start at 1.
struct DevCmdField {
    enum Kind {
        Param,     // a parameter's value, 'size' bytes of its device encoding
        Const,     // a fixed value of 'size' bytes, most significant first
        Trigger,   // request only: sending the command is the write of 'param'
        Function,  // device command function byte
        Option,    // device command option byte
        Value,     // device command value, encoded as 'storage'
        Address,   // memory transfer address, 'size' bytes
        Length,    // memory transfer length byte
        Mode,      // memory transfer mode byte
        Data,      // memory transfer data, at most 'size' bytes to the end
    };
    Kind kind = Param;
    int position = 0;
    int size = 0;
    LONG value = 0;                        // Const
    eDataStorageType storage = DataReal;   // Value
    CString name;                          // Param, Trigger
    DevParam* param = nullptr;             // Param, Trigger
    int line = 0;                          // where the description defines it
};

struct DevResponseCode {
    enum Kind { Success, Warning, Error };
    int value = 0;
    Kind kind = Error;
    CString text;
};

class DevCmd {
public:
    DevCmd() = default;
    DevCmd(int number, int index, bool hasIndex);
    virtual ~DevCmd() = default;

    // "0x%x" of (number << 8 | index): command 0xC5 with index 0x60 is "0xc560".
    CString name() const;
    int number() const { return m_number; }
    int index() const { return m_index; }
    bool hasindex() const { return m_hasIndex; }
    const CString& label() const { return m_label; }

    const DevCmdInfo& info() const { return m_info; }
    DevCmdInfo& info() { return m_info; }
    void setreplylength(LONG length) { m_info.replylength = length; }
    void setdelay(int ms) { m_info.cmddelaytime = ms; }
    void setrwdelay(int ms) { m_info.rwdelaytime = ms; }

    const std::vector<DevCmdField>& requestlayout() const { return m_request; }
    const std::vector<DevCmdField>& replylayout() const { return m_reply; }
    // This command's own response codes (they take precedence over the description's).
    const std::vector<DevResponseCode>& responsecodes() const { return m_responseCodes; }
    const DevResponseCode* FindResponseCode(int value) const;
    // Whether a parameter is carried in the request or the reply.
    bool Writes(const DevParam* param) const;
    bool Reads(const DevParam* param) const;
    int line() const { return m_line; }

private:
    friend class DevDescriptionLoader;

    int m_number = 0;
    int m_index = 0;
    bool m_hasIndex = false;
    CString m_label;
    DevCmdInfo m_info = {};
    std::vector<DevCmdField> m_request;
    std::vector<DevCmdField> m_reply;
    std::vector<DevResponseCode> m_responseCodes;
    int m_line = 0;
};

// A command of the maker's own protocol: its delay sets both the command delay and the
// read-after-write delay.
class DevCmdOrvcom : public DevCmd {
public:
    using DevCmd::DevCmd;
    void setreplylength(LONG length) { DevCmd::setreplylength(length); }
    void setdelay(int ms)
    {
        DevCmd::setdelay(ms);
        DevCmd::setrwdelay(ms);
    }
};

// Command name of a number and index, "0x%x" of (number << 8 | index).
CString DevCmdName(int number, int index);
// The number and index a command name stands for; false when it does not read as
// "0x" followed by hexadecimal digits of a value up to 0xFFFF.
bool ParseDevCmdName(const char* name, int& number, int& index);

}  // namespace OrvFDT
