// The Block Type Manager documents of the gateway channel, and the few fields it reads out of
// the FF H1 documents of the transmitter's channel. Every document is made and read through the
// business object's XML manager:
//   load   a document of the kind with content CommError (a Block Type Manager one without its
//          template) takes a copy of the text; it fails unless LoadXML succeeds and says so;
//   build  a Block Type Manager document with its template and the content named, filled by one
//          Send member, whose XML becomes the caller's answer text.
// Each operation answers false on any failure; a text that cannot be copied (no memory) is one.
#include "dtm/core/QLMBtmCommChannel.h"

#include "framework/channel/channeltext.h"

using OrvFDT::channel::CopyText;
using OrvFDT::channel::Hand;
using OrvFDT::channel::LoadText;
using OrvFDT::channel::Narrow;
using OrvFDT::channel::XmlText;

namespace {

bool Done(HRESULT hr, VARIANT_BOOL ok) { return SUCCEEDED(hr) && ok == VARIANT_TRUE; }

bool LoadBtm(IXMLManager* manager, BSTR text, CComPtr<IXMLBTMCommunication>& doc)
{
    return manager && SUCCEEDED(manager->newXMLBTMCommunication(VARIANT_FALSE, CommError, &doc)) && doc &&
           LoadText(doc, text);
}

bool LoadFFH1(IXMLManager* manager, BSTR text, CComPtr<IXMLFFH1Communication>& doc)
{
    return manager && SUCCEEDED(manager->newXMLFFH1Communication(CommError, &doc)) && doc && LoadText(doc, text);
}

// A Block Type Manager answer: 'send' fills the document, its text goes to *answer.
template <class Send>
bool BuildBtm(IXMLManager* manager, CommunicationContent content, BSTR* answer, Send send)
{
    CComPtr<IXMLBTMCommunication> doc;
    if (!answer || !manager || FAILED(manager->newXMLBTMCommunication(VARIANT_TRUE, content, &doc)) || !doc)
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = send(doc.p, &ok);
    if (!Done(hr, ok))
        return false;
    CComBSTR text;
    if (!XmlText(doc, text))
        return false;
    Hand(answer, text);
    return true;
}

}  // namespace

bool CQLMBtmCommChannel::ParseBtmConnectRequest(OrvFDT::ConnectedClientBusInfo*, BSTR request)
{
    CComPtr<IXMLBTMCommunication> doc;
    if (!LoadBtm(XMLManager(), request, doc))
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = doc->RecvConnectRequest(&m_bstrTag, &m_lIndex, &ok);
    return Done(hr, ok);
}

bool CQLMBtmCommChannel::BuildBtmConnectResponse(OrvFDT::ConnectedClientBusInfo*, BSTR* answer, BSTR reference)
{
    return BuildBtm(XMLManager(), ConnectResponse, answer, [&](IXMLBTMCommunication* doc, VARIANT_BOOL* ok) {
        return doc->SendConnectResponse(m_bstrTag, m_lIndex, reference, ok);
    });
}

bool CQLMBtmCommChannel::ParseBtmDisconnectRequest(OrvFDT::ConnectedClientBusInfo*, BSTR request, BSTR* reference)
{
    CComPtr<IXMLBTMCommunication> doc;
    if (!reference || !LoadBtm(XMLManager(), request, doc))
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = doc->RecvDisconnectRequest(reference, &ok);
    return Done(hr, ok);
}

bool CQLMBtmCommChannel::BuildBtmDisconnectResponse(OrvFDT::ConnectedClientBusInfo*, BSTR* answer, BSTR reference)
{
    return BuildBtm(XMLManager(), DisconnectResponse, answer, [&](IXMLBTMCommunication* doc, VARIANT_BOOL* ok) {
        return doc->SendDisconnectResponse(reference, ok);
    });
}

bool CQLMBtmCommChannel::ParseBtmTransactionRequest(OrvFDT::ConnectedClientBusInfo*, BSTR request,
                                                    IXMLBTMCommunication** document, IXMLDOMNode** service,
                                                    CommunicationContent* content, BSTR* reference)
{
    IXMLManager* manager = XMLManager();
    if (!document || !service || !content || !reference || !manager)
        return false;
    CComPtr<IXMLBTMCommunication> doc;
    if (FAILED(manager->newXMLBTMCommunication(VARIANT_FALSE, CommError, &doc)) || !doc)
        return false;
    // The caller keeps the document, also when it does not take the text.
    if (*document)
        (*document)->Release();
    *document = doc;
    doc.p->AddRef();
    if (!LoadText(doc, request))
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = doc->RecvTransactionRequest(service, content, reference, &ok);
    return Done(hr, ok);
}

bool CQLMBtmCommChannel::BuildBtmTransactionResponse(OrvFDT::ConnectedClientBusInfo*, BSTR* answer,
                                                     IXMLDOMNode* service, CommunicationContent content,
                                                     BSTR reference)
{
    return BuildBtm(XMLManager(), CommError, answer, [&](IXMLBTMCommunication* doc, VARIANT_BOOL* ok) {
        return doc->SendTransactionResponse(service, content, reference, ok);
    });
}

bool CQLMBtmCommChannel::BuildBtmCommunicationError(OrvFDT::ConnectedClientBusInfo*, BSTR* answer)
{
    return BuildBtm(XMLManager(), CommError, answer, [](IXMLBTMCommunication* doc, VARIANT_BOOL* ok) {
        return doc->SendCommunicationError(fdtCEunknownError, CComBSTR(""), ok);
    });
}

bool CQLMBtmCommChannel::GetBtmCommunicationReference(BSTR request, BSTR* reference)
{
    CComPtr<IXMLBTMCommunication> doc;
    if (!reference || !LoadBtm(XMLManager(), request, doc))
        return false;
    CComBSTR found;
    if (FAILED(doc->get_CommunicationReference(&found)))
        return false;
    Hand(reference, found);
    return true;
}

bool CQLMBtmCommChannel::ParseFFH1Communication(const char* xml, CString& reference, IXMLInfo** document)
{
    if (!document || !IsFieldbus())
        return false;
    CComBSTR text;
    CComPtr<IXMLFFH1Communication> doc;
    if (!OrvFDT::channel::TextOf(xml, text) || !LoadFFH1(XMLManager(), text, doc))
        return false;
    CComBSTR found;
    CComQIPtr<IXMLInfo> info(doc);
    if (!info || FAILED(doc->get_CommunicationReference(&found)))
        return false;
    reference = Narrow(found);
    if (*document)
        (*document)->Release();
    *document = info.Detach();
    return true;
}

bool CQLMBtmCommChannel::GetFFH1CommunicationInfo(BSTR xml, BSTR* reference, CommunicationContent* content)
{
    if (!reference || !content)
        return false;
    SysFreeString(*reference);
    *reference = nullptr;
    *content = CommError;
    CComPtr<IXMLFFH1Communication> doc;
    if (!IsFieldbus() || !LoadFFH1(XMLManager(), xml, doc))
        return false;
    CComBSTR found;
    CommunicationContent kind = CommError;
    if (FAILED(doc->get_CommunicationReference(&found)) || FAILED(doc->get_Content(&kind)))
        return false;
    *reference = found.Detach();
    *content = kind;
    return true;
}

bool CQLMBtmCommChannel::ParseFFH1SequenceBegin(BSTR xml, BSTR* reference, LONG* sequenceTime, LONG* delayTime)
{
    CComPtr<IXMLFFH1Communication> doc;
    if (!reference || !sequenceTime || !delayTime || !LoadFFH1(XMLManager(), xml, doc))
        return false;
    CComBSTR found;
    CComVariant sequence, delay;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = doc->RecvSequenceBegin(&found, &sequence, &delay, &ok);
    if (!Done(hr, ok) || FAILED(sequence.ChangeType(VT_I4)) || FAILED(delay.ChangeType(VT_I4)))
        return false;
    Hand(reference, found);
    *sequenceTime = sequence.lVal;
    *delayTime = delay.lVal;
    return true;
}
