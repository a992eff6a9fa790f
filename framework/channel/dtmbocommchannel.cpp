/*
 * Serves the sub-topology calls of a communication channel. Bus questions go through the attached
 * channel part to its device parameter and to the business object's XML manager, so they depend on
 * Attach and on that part's Init. The child list is separate: it holds system tags, is changed
 * only by OnAddChild and OnRemoveChild, and is not consulted when a new child is validated.
 */
#include "framework/channel/dtmbocommchannel.h"

#include <algorithm>

#include "framework/bo/dtmbo.h"
#include "framework/channel/channeltext.h"
#include "framework/channel/dtmbochannel.h"
#include "framework/model/devbuscategory.h"

namespace OrvFDT {

using channel::Narrow;

DTMBOCommChannel::DTMBOCommChannel() = default;
DTMBOCommChannel::~DTMBOCommChannel() = default;

bool DTMBOCommChannel::OnFirstClient() { return true; }
bool DTMBOCommChannel::OnLastClient() { return true; }

BusCategory DTMBOCommChannel::ChannelBusCategory() const
{
    const DevParam* p = m_channel ? m_channel->GetDevParam() : nullptr;
    // Only a string can hold a protocol id. A missing channel part, a missing parameter or an
    // unset value all end as bcUnknown, which ValidateAddChild never accepts.
    if (!p || p->temporaryvalue().vt != VT_BSTR)
        return bcUnknown;
    return DevBusCategoryManager(Narrow(p->temporaryvalue().bstrVal)).buscategory();
}

IXMLManager* DTMBOCommChannel::Manager() const
{
    DTMBO* bo = m_channel ? m_channel->GetBO() : nullptr;
    return bo ? bo->GetXMLManager() : nullptr;
}

HRESULT DTMBOCommChannel::ScanRequest(BSTR protocolId, BSTR* result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    IXMLManager* manager = Manager();
    if (!manager)
        return E_UNEXPECTED;
    // A null or empty protocol id means the channel's own bus.
    BusCategory bus = SysStringLen(protocolId) ? DevBusCategoryManager(Narrow(protocolId)).buscategory()
                                               : ChannelBusCategory();
    CComPtr<IXMLDtmTopology> topology;
    if (HRESULT hr = manager->newXMLDtmTopology(bus, &topology); FAILED(hr) || !topology)
        return FAILED(hr) ? hr : E_FAIL;
    CComBSTR text;
    if (!channel::XmlText(topology, text))
        return E_FAIL;
    *result = text.Detach();
    return S_OK;
}

HRESULT DTMBOCommChannel::ValidateAddChild(BSTR childInformation, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    IXMLManager* manager = Manager();
    CComPtr<IXMLDtmInformation> info;
    BusCategory wanted = bcUnknown;
    // Information that cannot be loaded or read means "does not fit", answered as S_OK with a
    // false result rather than as an error.
    if (!manager || FAILED(manager->newXMLDtmInformation(&info)) || !info ||
        !channel::LoadText(info, childInformation) || FAILED(info->GetReqProtocol(&wanted)))
        return S_OK;
    // Two unknown buses would compare equal, so the wanted one must also be known: bcUnknown
    // against bcUnknown is refused.
    const BusCategory offered = ChannelBusCategory();
    *result = wanted != bcUnknown && wanted == offered ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT DTMBOCommChannel::ValidateRemoveChild(BSTR systemTag, VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    const CString tag = Narrow(systemTag);
    *result = std::find(m_children.begin(), m_children.end(), tag) != m_children.end() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT DTMBOCommChannel::OnAddChild(BSTR systemTag)
{
    const CString tag = Narrow(systemTag);
    if (tag.IsEmpty())
        return E_INVALIDARG;
    // Each tag is kept once, so adding the same child twice still succeeds and a single removal is
    // enough to drop it.
    if (std::find(m_children.begin(), m_children.end(), tag) == m_children.end())
        m_children.push_back(tag);
    return S_OK;
}

HRESULT DTMBOCommChannel::OnRemoveChild(BSTR systemTag)
{
    const CString tag = Narrow(systemTag);
    auto it = std::find(m_children.begin(), m_children.end(), tag);
    // Removing a tag that is not listed is no error; S_FALSE tells the caller that nothing
    // changed.
    if (it == m_children.end())
        return S_FALSE;
    m_children.erase(it);
    return S_OK;
}

HRESULT DTMBOCommChannel::OrvScanRequest(VARIANT_BOOL* done)
{
    if (!done)
        return E_POINTER;
    *done = VARIANT_FALSE;
    return S_OK;
}

}  // namespace OrvFDT
