// A small frame for business-object tests: the container with its user dialog and DTM events,
// and a HART channel that answers connect and disconnect requests with the XML manager's
// documents and has no device for transactions. It records what the DTM asks and tells.
#pragma once

#include <string>
#include <vector>

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "framework/xml/xmlmanager.h"
#include "platform/com/atlobject.h"
#include "platform/com/combstr.h"
#include "platform/com/dispatchimpl.h"
#include "platform/mfc/cstring.h"

namespace testframe {

class Frame : public IDispatchImpl<IFdtContainer, &IID_IFdtContainer, &LIBID_FDT100, 1, 0>,
              public IDispatchImpl<IFdtDialog, &IID_IFdtDialog, &LIBID_FDT100, 1, 0>,
              public IDispatchImpl<IDtmEvents, &IID_IDtmEvents, &LIBID_FDT100, 1, 0>,
              public IDispatchImpl<IFdtCommunication, &IID_IFdtCommunication, &LIBID_FDT100, 1, 0>,
              public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(Frame)
    COM_INTERFACE_ENTRY(IFdtContainer)
    COM_INTERFACE_ENTRY(IFdtDialog)
    COM_INTERFACE_ENTRY(IDtmEvents)
    COM_INTERFACE_ENTRY(IFdtCommunication)
    COM_INTERFACE_ENTRY2(IDispatch, IFdtContainer)
    END_COM_MAP()

    static CComPtr<Frame> New()
    {
        CComObject<Frame>* p = nullptr;
        CComObject<Frame>::CreateInstance(&p);
        OrvFDT::XMLManagerOptions options;
        OrvFDT::CreateXMLManager(options, &p->manager);
        return CComPtr<Frame>(p);
    }

    IFdtContainer* Container() { return static_cast<IFdtContainer*>(this); }
    IFdtCommunication* Channel() { return static_cast<IFdtCommunication*>(this); }

    // An FDT document made with the frame's XML manager.
    template <class I>
    static CString Text(I* doc)
    {
        CComQIPtr<IXMLInfo> info(doc);
        BSTR b = nullptr;
        if (info)
            info->GetXML(&b);
        CString s(b);
        SysFreeString(b);
        return s;
    }
    CString FunctionCall(LONG functionId)
    {
        CComPtr<IXMLDtmFunctionCall> call;
        manager->newXMLDtmFunctionCall(&call);
        call->Set(functionId, fdtEngineering, fdtOfflineParameterize);
        return Text(call.p);
    }
    CString UserInformation(eFDTUserLevel level)
    {
        CComPtr<IXMLFDTUserInformation> doc;
        manager->newXMLFDTUserInformation(&doc);
        FDTUserInformation info{level, VARIANT_FALSE, VARIANT_FALSE};
        doc->Set(&info);
        return Text(doc.p);
    }

    // ---- IFdtContainer
    STDMETHODIMP LockDataSet(BSTR, VARIANT_BOOL* r) override { return Answer(r, "lock"); }
    STDMETHODIMP UnlockDataSet(BSTR, VARIANT_BOOL* r) override { return Answer(r, "unlock"); }
    STDMETHODIMP SaveRequest(BSTR, VARIANT_BOOL* r) override { return Answer(r, "save request"); }
    STDMETHODIMP OpenActiveXControlRequest(BSTR, BSTR call, VARIANT_BOOL* r) override
    {
        opened.push_back(CString(call));
        return Answer(r, "open control");
    }
    STDMETHODIMP CloseActiveXControlRequest(BSTR, VARIANT_BOOL* r) override { return Answer(r, "close control"); }
    STDMETHODIMP GetXmlSchemaPath(BSTR* r) override
    {
        *r = nullptr;
        return S_OK;
    }

    // ---- IFdtDialog: the scripted answer
    STDMETHODIMP UserDialog(BSTR, BSTR message, LONG kind, LONG* answer) override
    {
        dialogs.push_back(CString(message));
        *answer = kind == 1 ? dialogAnswer : 1;
        return S_OK;
    }

    // ---- IDtmEvents
    STDMETHODIMP OnParameterChanged(BSTR, BSTR) override { return Note("parameters changed"); }
    STDMETHODIMP OnOnlineStateChanged(BSTR, VARIANT_BOOL online) override
    {
        return Note(online == VARIANT_TRUE ? "online" : "offline");
    }
    STDMETHODIMP OnUploadFinished(BSTR, BSTR, VARIANT_BOOL ok) override
    {
        return Note(ok == VARIANT_TRUE ? "upload finished" : "upload failed");
    }
    STDMETHODIMP OnDownloadFinished(BSTR, BSTR, VARIANT_BOOL ok) override
    {
        return Note(ok == VARIANT_TRUE ? "download finished" : "download failed");
    }
    STDMETHODIMP OnPreparedToRelease(BSTR) override { return Note("prepared to release"); }
    STDMETHODIMP OnPreparedToReleaseCommunication(BSTR) override { return Note("prepared to release communication"); }
    STDMETHODIMP OnInvokedFunctionFinished(BSTR, BSTR, VARIANT_BOOL ok) override
    {
        return Note(ok == VARIANT_TRUE ? "function finished" : "function failed");
    }
    STDMETHODIMP OnProgress(BSTR, BSTR, SHORT, VARIANT_BOOL) override { return S_OK; }
    STDMETHODIMP OnErrorMessage(BSTR, BSTR) override { return Note("error message"); }

    // ---- IFdtCommunication: a HART channel whose device accepts every connection
    STDMETHODIMP Abort(BSTR, VARIANT_BOOL* r) override { return Answer(r, "abort"); }
    STDMETHODIMP ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR request,
                                VARIANT_BOOL* r) override
    {
        *r = VARIANT_FALSE;
        Note("connect request");
        CComPtr<IXMLHartCommunication> in;
        manager->newXMLHartCommunication(CommError, &in);
        VARIANT_BOOL ok = VARIANT_FALSE;
        CComQIPtr<IXMLInfo>(in)->LoadXML(request, &ok);
        CommunicationContent content = CommError;
        in->get_Content(&content);
        if (ok != VARIANT_TRUE || content != CommunicationContent::ConnectRequest)
            return S_OK;
        BSTR tag = nullptr;
        HartConnectInfo info{};
        in->RecvConnectRequest(&tag, &info, &ok);
        CComPtr<IXMLHartCommunication> out;
        manager->newXMLHartCommunication(acceptConnect ? ConnectResponse : CommError, &out);
        if (acceptConnect)
            out->SendConnectResponse(tag, CComBSTR("ref-1"), &info, &ok);
        else
            out->SendCommunicationError(tag, CComBSTR("no device"), fdtCEunknownError, &ok);
        SysFreeString(tag);
        sink = callback;
        *r = VARIANT_TRUE;
        CComBSTR response(Text(out.p).GetString());
        callback->OnConnectResponse(invokeId, response);
        return S_OK;
    }
    STDMETHODIMP DisconnectRequest(BSTR invokeId, BSTR, VARIANT_BOOL* r) override
    {
        Note("disconnect request");
        *r = VARIANT_TRUE;
        CComPtr<IXMLHartCommunication> out;
        manager->newXMLHartCommunication(CommunicationContent::DisconnectResponse, &out);
        VARIANT_BOOL ok = VARIANT_FALSE;
        out->SendDisconnectResponse(CComBSTR("ref-1"), &ok);
        CComPtr<IFdtCommunicationEvents> s(sink);
        sink.Release();
        if (s)
            s->OnDisconnectResponse(invokeId, CComBSTR(Text(out.p).GetString()));
        return S_OK;
    }
    // No device stands behind this channel: every transaction is answered "no connection".
    STDMETHODIMP TransactionRequest(BSTR invokeId, BSTR, VARIANT_BOOL* r) override
    {
        Answer(r, "transaction");
        CComPtr<IXMLHartCommunication> out;
        manager->newXMLHartCommunication(CommError, &out);
        VARIANT_BOOL ok = VARIANT_FALSE;
        out->SendCommunicationError(CComBSTR(""), CComBSTR("no device on this channel"), fdtCEnoConnection, &ok);
        if (CComPtr<IFdtCommunicationEvents> s = sink)
            s->OnTransactionResponse(invokeId, CComBSTR(Text(out.p).GetString()));
        return S_OK;
    }
    STDMETHODIMP GetSupportedProtocols(BSTR* r) override
    {
        *r = nullptr;
        return S_OK;
    }
    STDMETHODIMP SequenceBegin(BSTR, BSTR, VARIANT_BOOL* r) override { return Answer(r, "sequence begin"); }
    STDMETHODIMP SequenceStart(BSTR, BSTR, VARIANT_BOOL* r) override { return Answer(r, "sequence start"); }
    STDMETHODIMP SequenceEnd(BSTR, BSTR, VARIANT_BOOL* r) override { return Answer(r, "sequence end"); }

    CComPtr<IXMLManager> manager;
    CComPtr<IFdtCommunicationEvents> sink;
    std::vector<std::string> events;
    std::vector<CString> dialogs;
    std::vector<CString> opened;
    LONG dialogAnswer = 1;
    bool acceptConnect = true;

private:
    HRESULT Answer(VARIANT_BOOL* r, const char* what)
    {
        events.emplace_back(what);
        *r = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT Note(const char* what)
    {
        events.emplace_back(what);
        return S_OK;
    }
};

}  // namespace testframe
