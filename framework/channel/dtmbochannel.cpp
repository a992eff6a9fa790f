/*
 * Answers the IFdtChannel calls from a device parameter and its business object, both borrowed
 * pointers that Init must set first. Getting and setting channel parameters both start from a
 * fresh, bus-specific document: one fills it and returns its XML, the other loads the caller's XML
 * into it and reads it back. Only the protection flag is carried from a set to later gets.
 */
#include "framework/channel/dtmbochannel.h"

#include "framework/bo/dtmbo.h"
#include "framework/channel/channeltext.h"
#include "framework/model/devbuscategory.h"

namespace OrvFDT {

using channel::Narrow;

DTMBOChannel::DTMBOChannel() = default;
DTMBOChannel::~DTMBOChannel() = default;

void DTMBOChannel::Init(DevParam* param, DTMBO* bo)
{
    m_param = param;
    m_bo = bo;
    // A temporary value already present is left alone, so a second Init does not replace the
    // protocol id. The communication part later reads this value to find the channel's bus.
    if (!param || !bo || param->descriptor().ischannel != VARIANT_TRUE || param->temporaryvalue().vt != VT_EMPTY)
        return;
    const char* id = DevBusCategoryManager::ProtocolId(bo->buscategory());
    if (*id)
        param->temporaryvalue(CComVariant(id));
}


HRESULT DTMBOChannel::IFdtChannel_GetChannelPath(BSTR* result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!m_param)
        return E_UNEXPECTED;
    *result = m_param->name().AllocSysString();
    // An empty name still gives a non-null BSTR, so null here means that the allocation failed.
    return *result ? S_OK : E_OUTOFMEMORY;
}

namespace {

// The channel-parameter document of a bus: FF H1, or HART for the HART-style buses.
HRESULT NewChannelParameter(IXMLManager* manager, BusCategory bus, CComPtr<IUnknown>& doc, bool& fieldbus)
{
    // Tells the caller which interface to query the untyped document for; the two kinds have
    // separate Set and Get methods.
    fieldbus = bus == bcFFH1;
    if (fieldbus) {
        CComPtr<IXMLFDTFFChannelParameter> ff;
        HRESULT hr = manager->newIXMLFDTFFChannelParameter(&ff);
        doc = ff;
        return hr;
    }
    if (bus == bcHart || bus == bcBeamlink2) {
        CComPtr<IXMLFDTHartChannelParameter> hart;
        HRESULT hr = manager->newIXMLFDTHartChannelParameter(&hart);
        doc = hart;
        return hr;
    }
    return E_FAIL;
}

}  // namespace

HRESULT DTMBOChannel::ChannelParameterDocument(BSTR parameterPath, CComPtr<IUnknown>& doc, bool& fieldbus) const
{
    if (!m_param || !m_bo || !m_bo->GetXMLManager())
        return E_UNEXPECTED;
    // SysStringLen gives 0 for a null BSTR, so a null path counts as the channel's own, just like
    // an empty one.
    if (SysStringLen(parameterPath) != 0 && Narrow(parameterPath) != m_param->name())
        return E_INVALIDARG;
    HRESULT hr = NewChannelParameter(m_bo->GetXMLManager(), m_bo->buscategory(), doc, fieldbus);
    // A creation call that succeeds without yielding a document becomes E_FAIL, so callers may use
    // the document after any success.
    return FAILED(hr) ? hr : doc ? S_OK : E_FAIL;
}

HRESULT DTMBOChannel::IFdtChannel_GetChannelParameters(BSTR parameterPath, BSTR* result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    CComPtr<IUnknown> doc;
    bool fieldbus = false;
    if (HRESULT hr = ChannelParameterDocument(parameterPath, doc, fieldbus); FAILED(hr))
        return hr;
    const DevParam& p = *m_param;
    const DtmInformationFile* info = m_bo->GetInformationFile();
    // The label is preferred as display name; the parameter name stands in when it is empty, and
    // always serves as the id.
    CComBSTR name(p.label().IsEmpty() ? p.name().GetString() : p.label().GetString());
    CComBSTR version(info ? info->version.GetString() : "");
    CComBSTR tag(m_bo->GetSystemTag().GetString()), id(p.name().GetString()), unit(p.unitparam().GetString()), none("");
    const VARIANT_BOOL isProtected = m_protected ? VARIANT_TRUE : VARIANT_FALSE;
    // The direction is the inverse of writability: a writable parameter is reported with isInput
    // false, a read-only one with true.
    const VARIANT_BOOL isInput = p.iswritable() ? VARIANT_FALSE : VARIANT_TRUE;
    HRESULT hr;
    if (fieldbus) {
        CComQIPtr<IXMLFDTFFChannelParameter> ff(doc);
        hr = ff->Set(name, version, 0.0, tag, id, isProtected, p.datatype(), p.block(), unit, none, none, none, none,
                     none, none, isInput);
    } else {
        CComQIPtr<IXMLFDTHartChannelParameter> hart(doc);
        // Differs from the fieldbus call in one argument: the parameter's size goes where that one
        // passes its block.
        hr = hart->Set(name, version, 0.0, tag, id, isProtected, p.datatype(), p.size(), unit, none, none, none, none,
                       none, none, isInput);
    }
    if (FAILED(hr))
        return hr;
    CComBSTR text;
    if (!channel::XmlText(doc, text))
        return E_FAIL;
    *result = text.Detach();
    return S_OK;
}

HRESULT DTMBOChannel::IFdtChannel_SetChannelParameters(BSTR parameterPath, BSTR channelParameters,
                                                       VARIANT_BOOL* result)
{
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    CComPtr<IUnknown> doc;
    bool fieldbus = false;
    if (HRESULT hr = ChannelParameterDocument(parameterPath, doc, fieldbus); FAILED(hr))
        return hr;
    // Text that does not load is a refusal, not a call failure: S_OK with the result still
    // VARIANT_FALSE and the old protection flag kept.
    if (!channel::LoadText(doc, channelParameters))
        return S_OK;
    VARIANT_BOOL isProtected = VARIANT_FALSE;
    const HRESULT hr = fieldbus ? CComQIPtr<IXMLFDTFFChannelParameter>(doc)->Get(&isProtected)
                                : CComQIPtr<IXMLFDTHartChannelParameter>(doc)->Get(&isProtected);
    if (FAILED(hr))
        return S_OK;
    m_protected = isProtected != VARIANT_FALSE;
    *result = VARIANT_TRUE;
    return S_OK;
}

}  // namespace OrvFDT
