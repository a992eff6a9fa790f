// The communication part of a channel object: the supported-protocols document it keeps, the
// calls when its first client comes and its last goes, and the sub-topology below it.
#pragma once

#include <vector>

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

class DTMBOChannel;

// Records the framework keeps per connected client and per transfer. The device's channel class
// makes them (its kinds may carry what the device needs); the framework owns and deletes them.
class ConnectedClientBusInfo {
public:
    virtual ~ConnectedClientBusInfo() = default;
};

class XferRequestBusInfo {
public:
    virtual ~XferRequestBusInfo() = default;
};

class DTMBOCommChannel {
public:
    DTMBOCommChannel();
    DTMBOCommChannel(const DTMBOCommChannel&) = delete;
    DTMBOCommChannel& operator=(const DTMBOCommChannel&) = delete;

    // Called when the first client has connected and when the last has gone.
    virtual bool OnFirstClient();
    virtual bool OnLastClient();
    virtual ~DTMBOCommChannel();

    void Attach(DTMBOChannel* channel) { m_channel = channel; }
    DTMBOChannel* GetChannelPart() const { return m_channel; }

    // The supported-protocols document the channel keeps ("" until it makes one).
    CString& GetSupportedProtocolsXMLDoc() { return m_protocolsXML; }

    // ---- IFdtChannelSubTopology. Below a channel of this kind nothing answers a scan: the
    // topology is empty. A child fits when it asks for the bus of the channel's protocol id.
    HRESULT ScanRequest(BSTR protocolId, BSTR* result);
    HRESULT ValidateAddChild(BSTR childInformation, VARIANT_BOOL* result);
    HRESULT ValidateRemoveChild(BSTR systemTag, VARIANT_BOOL* result);
    HRESULT OnAddChild(BSTR systemTag);
    HRESULT OnRemoveChild(BSTR systemTag);
    // The maker's scan: there is none below this channel (done false).
    HRESULT OrvScanRequest(VARIANT_BOOL* done);

    const std::vector<CString>& GetChildren() const { return m_children; }

protected:
    // The bus category of the channel's protocol id (its device parameter's temporary value).
    BusCategory ChannelBusCategory() const;

private:
    IXMLManager* Manager() const;

    DTMBOChannel* m_channel = nullptr;
    CString m_protocolsXML;
    std::vector<CString> m_children;
};

}  // namespace OrvFDT
