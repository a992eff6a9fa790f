// The channel part of a DTM channel object: the business object it belongs to, the device
// parameter it stands for (a channel parameter of the description) and the IFdtChannel work.
//
// A channel object is made by its class's CreateInstance, attached to its release interface
// (the object's own part that the framework keeps the object by) and then initialised with a
// device parameter and a business object. The business object outlives its channels: it makes
// them and drops them before it goes.
#pragma once

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

class DTMBO;
class DevParam;

// The part of a channel object the framework holds it by.
class IDTMBOChannelRelease {
public:
    virtual ~IDTMBOChannelRelease() = default;
};

class DTMBOChannel {
public:
    DTMBOChannel();
    virtual ~DTMBOChannel();
    DTMBOChannel(const DTMBOChannel&) = delete;
    DTMBOChannel& operator=(const DTMBOChannel&) = delete;

    void Attach(IDTMBOChannelRelease* release) { m_release = release; }
    IDTMBOChannelRelease* GetRelease() const { return m_release; }

    // A channel parameter without a protocol id of its own (its temporary value) takes the
    // protocol id of the business object's bus.
    void Init(DevParam* param, DTMBO* bo);
    DTMBO* GetBO() const { return m_bo; }
    DevParam* GetDevParam() const { return m_param; }

    // ---- IFdtChannel
    // The path is the device parameter's name; E_UNEXPECTED before Init.
    HRESULT IFdtChannel_GetChannelPath(BSTR* result);
    // The channel-parameter document of the bus (FF H1, or HART on HART and Beamlink2) for an
    // empty path or the channel's own; E_INVALIDARG for another path.
    HRESULT IFdtChannel_GetChannelParameters(BSTR parameterPath, BSTR* result);
    // Takes the protection flag of a channel-parameter document of the channel's bus.
    HRESULT IFdtChannel_SetChannelParameters(BSTR parameterPath, BSTR channelParameters, VARIANT_BOOL* result);

private:
    // A new channel-parameter document of the bus for an empty path or the channel's own.
    HRESULT ChannelParameterDocument(BSTR parameterPath, CComPtr<IUnknown>& doc, bool& fieldbus) const;

    IDTMBOChannelRelease* m_release = nullptr;
    DTMBO* m_bo = nullptr;
    DevParam* m_param = nullptr;
    bool m_protected = false;
};

}  // namespace OrvFDT
