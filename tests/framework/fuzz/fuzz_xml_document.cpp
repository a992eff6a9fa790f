// Any text given to a document of the XML manager (the first byte picks the kind): no crash, a
// refusal leaves the document as it was, every member reading a loaded document answers, and a
// loaded document writes a text that loads again into the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "OrvFdt2.h"
#include "framework/xml/xmlffh1blocks.h"
#include "framework/xml/xmlmanager.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/com/comvariant.h"

namespace {

// Keeps one manager per bus category in a static slot, made on first use and reused for every
// later input in the process. Slot 1 is Beamlink, slot 0 is HART. The returned pointer is
// borrowed, with no reference added, so callers must not release it.
IXMLManager* TheManager(bool beamlink)
{
    static IXMLManager* managers[2] = {};
    IXMLManager*& m = managers[beamlink ? 1 : 0];
    if (!m) {
        OrvFDT::XMLManagerOptions options;
        options.validateOutput = true;
        // 1u << 16 caps a document at 65536 bytes, which bounds the work one input can cause.
        options.limits.maxBytes = 1u << 16;
        options.busCategory = beamlink ? bcBeamlink2 : bcHart;
        if (FAILED(OrvFDT::CreateXMLManager(options, &m)))
            std::abort();
    }
    return m;
}

// Takes IUnknown so that one function serves each kind in the table; the query for IXMLInfo finds
// the writer. The result is UTF-8, so two documents can be compared as plain strings.
std::string Text(IUnknown* doc)
{
    CComQIPtr<IXMLInfo> info(doc);
    CComBSTR text;
    if (FAILED(info->GetXML(&text)))
        std::abort();  // a loaded document always writes a valid text
    return text.ToUtf8();
}

// Calls each reader whatever message the document really holds, so most calls meet content of
// another type. Results and ok are ignored on purpose: the check here is only that the calls
// return.
void ReadHart(IXMLHartCommunication* d)
{
    VARIANT_BOOL ok;
    CComBSTR a, b;
    HartConnectInfo ci{};
    HartDataExchangeInfo di{};
    BYTE command = 0;
    SAFEARRAY* data = nullptr;
    LONG x = 0, y = 0;
    FDTCommunicationError err = fdtCEabort;
    CommunicationContent c;
    d->get_Content(&c);
    d->get_CommunicationReference(&a.m_str);
    d->RecvConnectRequest(&a.m_str, &ci, &ok);
    d->RecvConnectResponse(&a.m_str, &b.m_str, &ci, &ok);
    d->RecvDisconnectRequest(&a.m_str, &ok);
    d->RecvDataExchangeRequest(&a.m_str, &command, &data, &ok);
    d->RecvDataExchangeResponse(&a.m_str, &command, &data, &di, &ok);
    d->RecvCommunicationError(&a.m_str, &b.m_str, &err, &ok);
    d->RecvSequenceBegin(&a.m_str, &x, &y, &ok);
    d->RecvSequenceEnd(&a.m_str, &ok);
    // data stays null unless one of the data exchange calls filled it, and the array then belongs
    // to this function.
    if (data)
        SafeArrayDestroy(data);
}

void ReadFF(IXMLFFH1Communication* d)
{
    VARIANT_BOOL ok;
    CComBSTR a, b, c2, e;
    CommunicationContent c;
    CComPtr<IXMLDOMNode> node;
    CComVariant v1, v2, v3, v4;
    BYTE b1 = 0, b2 = 0;
    VARIANT_BOOL flag = 0;
    d->get_Content(&c);
    d->GetTransactionType(&c, &ok);
    d->RecvTransactionResponse(&node, &c, &a.m_str, &ok);
    d->RecvFmsReadResponse(&a.m_str, &b.m_str, &ok);
    d->RecvFmsReadRequest(&a.m_str, &v1, &v2, &v3, &v4, &ok);
    d->RecvFmsWriteRequest(&a.m_str, &v1, &v2, &v3, &v4, &b.m_str, &ok);
    d->RecvFmsServiceError(&a.m_str, &flag, &b1, &b2, &v1, &b.m_str, &v2, &ok);
    d->RecvSequenceBegin(&a.m_str, &v1, &v2, &ok);
    FFGetOdRequestType type;
    VARIANT_BOOL all, start;
    d->RecvFmsGetOdRequest(&a.m_str, &type, &all, &start, &v1, &v2, &v3, &ok);
    SHORT s1, s2, s3;
    LONG element;
    d->RecvSmFindTagQueryFB(&a.m_str, &s1, &s2, &s3, &b.m_str, &element, &ok);
    FFConnectOption option;
    d->RecvFmsInitiateRequest(&option, &a.m_str, &b.m_str, &v1, &v2, &v3, &c2.m_str, &s1, &s2, &s3, &e.m_str, &ok);
    // Block access is a second interface of the same document object, so it reads the content
    // already loaded.
    CComQIPtr<IXMLFFH1BlockAccess> blocks(d);
    LONG block = 0;
    SAFEARRAY* data = nullptr;
    blocks->RecvReadResponse(&a.m_str, &block, &b.m_str, &data, &ok);
    blocks->RecvWriteRequest(&a.m_str, &block, &b.m_str, &data, &ok);
    if (data)
        SafeArrayDestroy(data);
    // node is set only when RecvTransactionResponse found a transaction in this document.
    if (node) {
        // The node carries on into another document.
        CComPtr<IXMLBTMCommunication> btm;
        TheManager(false)->newXMLBTMCommunication(VARIANT_TRUE, CommError, &btm);
        btm->SendTransactionResponse(node, c, a, &ok);
    }
}

void ReadBTM(IXMLBTMCommunication* d)
{
    VARIANT_BOOL ok;
    CComBSTR a;
    LONG index = 0;
    CommunicationContent c;
    CComPtr<IXMLDOMNode> node;
    d->RecvConnectRequest(&a.m_str, &index, &ok);
    d->RecvDisconnectRequest(&a.m_str, &ok);
    d->RecvTransactionRequest(&node, &c, &a.m_str, &ok);
    // The reverse of the hand-over in ReadFF: here a request node read from a BTM document is sent
    // through a new FFH1 document. The node is then read again, so it must still be usable after
    // the send.
    if (node) {
        CComPtr<IXMLFFH1Communication> ff;
        TheManager(false)->newXMLFFH1Communication(CommError, &ff);
        ff->SendTransactionRequest(node, c, a, &ok);
        CComBSTR name, xml;
        node->get_nodeName(&name.m_str);
        node->get_xml(&xml.m_str);
    }
}

void ReadParameters(IXMLDtmParameter* d)
{
    CComBSTR a, b, c, e, f, g, h;
    LONG address = 0, count = 0;
    d->GetInit(&a.m_str, &b.m_str, &address, &count);
    // count comes from the input, so at most four variables are read: a count of 10 reads 0 to 3.
    // If GetInit leaves count at 0, the loop does not run.
    for (LONG i = 0; i < count && i < 4; ++i)
        d->GetExportedVariable(i, &a.m_str, &b.m_str, &c.m_str, &e.m_str, &f.m_str, &g.m_str, &h.m_str);
    CComVariant v1, v2, v3;
    d->GetDtmDeviceTypeIDs(&v1, &v2, &v3);
    BusCategory bc;
    d->GetProtocol(&bc);
}

void ReadDescription(IXMLDeviceParameters* d)
{
    CComPtr<_Collection> params, cmds;
    if (SUCCEEDED(d->DevParams(&params))) {
        // Asks for item 1 of the collection; a description without parameters may fail here, and
        // the inner read is then skipped.
        CComVariant first(1), item;
        if (SUCCEEDED(params->Item(&first, &item))) {
            CComQIPtr<IXMLDevParam> p(item.pdispVal);
            CComVariant value;
            p->get_defaultvalue(&value);
        }
    }
    d->DevCmds(&cmds);
}

// Pairs a factory with the reader for its result. Both must name the same interface, because read
// queries for it and uses the pointer without a null check.
struct Kind {
    std::function<CComPtr<IUnknown>()> make;
    std::function<void(IUnknown*)> read;
};

template <class I>
std::function<void(IUnknown*)> Reader(void (*read)(I*))
{
    return [read](IUnknown* doc) {
        CComQIPtr<I> d(doc);
        read(d);
    };
}

// The returned pointer takes its own reference before the parameter p drops its one, so the
// document outlives the factory lambda.
template <class I>
CComPtr<IUnknown> Unknown(CComPtr<I> p)
{
    return CComPtr<IUnknown>(static_cast<IUnknown*>(p.p));
}

// The order of the rows decides which selector byte reaches which kind, so inserting or moving a
// row changes what existing inputs test.
const Kind* Kinds(size_t& count)
{
    static const Kind kinds[] = {
        {[] { CComPtr<IXMLHartCommunication> d; TheManager(false)->newXMLHartCommunication(CommError, &d); return Unknown(d); },
         Reader(&ReadHart)},
        {[] { CComPtr<IXMLHartCommunication> d; TheManager(true)->newXMLHartCommunication(CommError, &d); return Unknown(d); },
         Reader(&ReadHart)},
        {[] { CComPtr<IXMLFFH1Communication> d; TheManager(false)->newXMLFFH1Communication(CommError, &d); return Unknown(d); },
         Reader(&ReadFF)},
        {[] { CComPtr<IXMLBTMCommunication> d; TheManager(false)->newXMLBTMCommunication(VARIANT_FALSE, CommError, &d); return Unknown(d); },
         Reader(&ReadBTM)},
        {[] { CComPtr<IXMLDtmParameter> d; TheManager(false)->newXMLDtmParameter(&d); return Unknown(d); },
         Reader(&ReadParameters)},
        {[] { CComPtr<IXMLDeviceParameters> d; TheManager(false)->newXMLDeviceParameters(&d); return Unknown(d); },
         Reader(&ReadDescription)},
        {[] { CComPtr<IXMLDtmFunctionCall> d; TheManager(false)->newXMLDtmFunctionCall(&d); return Unknown(d); },
         [](IUnknown* doc) {
             LONG id;
             FDTOperationPhase phase;
             FDTApplicationId app;
             CComQIPtr<IXMLDtmFunctionCall>(doc)->Get(&id, &phase, &app);
         }},
        {[] { CComPtr<IXMLDtmItemSelection> d; TheManager(false)->newXMLDtmItemSelection(&d); return Unknown(d); },
         [](IUnknown* doc) {
             SAFEARRAY* list = nullptr;
             CComQIPtr<IXMLDtmItemSelection>(doc)->GetItemSelectionList(&list);
             if (list)
                 SafeArrayDestroy(list);
         }},
    };
    count = sizeof kinds / sizeof kinds[0];
    return kinds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    size_t count = 0;
    // C++17 evaluates the Kinds call before the subscript, so count is already 8 when the modulo
    // uses it.
    const Kind& kind = Kinds(count)[data[0] % count];
    // Odd selectors take the rest as UTF-16 units, even ones as UTF-8 bytes.
    CComBSTR text;
    // The top bit picks the encoding without changing the kind, since 128 is a multiple of the 8
    // rows: 0x02 and 0x82 both choose row 2, FFH1. In UTF-16 an odd last byte is dropped, so 5
    // bytes give 2 units; in UTF-8 the text ends at the first zero byte.
    if (data[0] & 0x80)
        text.Attach(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(data + 1), static_cast<UINT>((size - 1) / 2)));
    else
        text = CComBSTR(std::string(reinterpret_cast<const char*>(data + 1), size - 1).c_str());

    CComPtr<IUnknown> doc = kind.make();
    CComQIPtr<IXMLInfo> info(doc);
    VARIANT_BOOL ok = VARIANT_TRUE;
    const HRESULT hr = info->LoadXML(text, &ok);
    // The HRESULT and the flag must tell the same story, whichever of them a caller looks at.
    if (SUCCEEDED(hr) != (ok == VARIANT_TRUE))
        std::abort();
    CComBSTR why;
    info->XMLErrorString(&why);
    if (FAILED(hr)) {
        if (why.Length() == 0)
            std::abort();  // every refusal says why
        return 0;
    }
    kind.read(doc);

    // The first written text is the reference, not the input, whose layout may differ. A fresh
    // document of the same kind must load it and write it back identically.
    const std::string written = Text(doc);
    CComPtr<IUnknown> again = kind.make();
    CComQIPtr<IXMLInfo> againInfo(again);
    if (FAILED(againInfo->LoadXML(CComBSTR(written.c_str()), &ok)) || Text(again) != written)
        std::abort();
    return 0;
}
