// The class templates a device's channel class is built from, outermost first:
//
//   DTMBOGatewayChannelImpl<T, pclsid>     IFdtCommunicationEvents (from the parent channel) and
//                                          IFdtFunctionBlockData
//   DTMBOCommChannelImpl<T, pclsid, Base>  IFdtCommunication, IFdtChannelSubTopology, IOrvScan,
//                                          the framework part Base and the hidden window
//   DTMBOChannelImpl<T, pclsid, Model>     the COM object root, CreateInstance, IFdtChannel and
//                                          the framework's DTMBOChannel part
//
// Every COM method forwards to the framework part and returns its result unchanged. T declares
// the interface map and the window's message map. A plain object of T holds a lock on the
// module it is compiled into.
#pragma once

#include <new>

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "framework/channel/dtmbochannel.h"
#include "framework/channel/dtmbogatewaychannel.h"
#include "framework/resources/fdtmodule.h"
#include "platform/com/atlobject.h"
#include "platform/com/dispatchimpl.h"
#include "platform/mfc/exceptions.h"
#include "platform/win32/atlwin.h"

namespace OrvFDT {

template <class T, const CLSID* pclsid, class ThreadModel = CComSingleThreadModel>
class DTMBOChannelImpl : public CComObjectRootEx<ThreadModel>,
                         public CComCoClass<T, pclsid>,
                         public IDispatchImpl<IFdtChannel, &IID_IFdtChannel, &LIBID_FDT100, 1, 0>,
                         public DTMBOChannel {
public:
    // A new object (of T, or of a class derived from it) with no reference yet; FinalConstruct
    // runs with the count held at one. A failing FinalConstruct deletes the object and answers its
    // result; an exception of the class library while creating answers E_OUTOFMEMORY.
    template <class Q = T>
    static HRESULT WINAPI CreateInstance(CComObject<Q>** pp)
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        CComObject<Q>* p = nullptr;
        HRESULT hr = S_OK;
        try {
            p = new CComObject<Q>();
            p->InternalAddRef();
            hr = p->_AtlInitialConstruct();
            if (SUCCEEDED(hr))
                hr = p->FinalConstruct();
            p->InternalRelease();
        } catch (CException* e) {
            e->Delete();
            hr = E_OUTOFMEMORY;
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        }
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *pp = p;
        return S_OK;
    }

    STDMETHODIMP GetChannelPath(BSTR* result) override { return IFdtChannel_GetChannelPath(result); }
    STDMETHODIMP GetChannelParameters(BSTR parameterPath, BSTR* result) override
    {
        return IFdtChannel_GetChannelParameters(parameterPath, result);
    }
    STDMETHODIMP SetChannelParameters(BSTR parameterPath, BSTR channelParameters, VARIANT_BOOL* result) override
    {
        return IFdtChannel_SetChannelParameters(parameterPath, channelParameters, result);
    }
};

template <class T, const CLSID* pclsid, class FrameworkBase = DTMBOGatewayChannel>
class DTMBOCommChannelImpl : public DTMBOChannelImpl<T, pclsid, CComSingleThreadModel>,
                             public IDispatchImpl<IFdtCommunication, &IID_IFdtCommunication, &LIBID_FDT100, 1, 0>,
                             public IDispatchImpl<IFdtChannelSubTopology, &IID_IFdtChannelSubTopology, &LIBID_FDT100,
                                                  1, 0>,
                             public IDispatchImpl<IOrvScan, &IID_IOrvScan, &LIBID_ORVFDT, 1, 0>,
                             public FrameworkBase,
                             public CWindowImpl<T, CWindow, CNullTraits> {
public:
    // Attaches the framework parts to each other, then makes the hidden window, which the
    // framework is given also when it could not be made.
    HRESULT FinalConstruct()
    {
        FrameworkBase::Attach(static_cast<DTMBOChannel*>(this));
        DTMBOChannel::Attach(static_cast<IDTMBOChannelRelease*>(this));
        RECT rect = {0, 0, 100, 100};
        ::SetLastError(ERROR_SUCCESS);
        this->Create(nullptr, rect, "MyAtlWindow", WS_POPUP, 0);
        this->AttachMsgWindow(static_cast<CWindow*>(this));
        if (this->m_hWnd)
            return S_OK;
        // A window that failed without a system error still leaves no channel behind.
        const DWORD error = ::GetLastError();
        return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    void FinalRelease()
    {
        if (this->m_hWnd)
            this->DestroyWindow();
    }

    // IFdtCommunication
    STDMETHODIMP Abort(BSTR communicationReference, VARIANT_BOOL* result) override
    {
        return FrameworkBase::Abort(communicationReference, result);
    }
    STDMETHODIMP ConnectRequest(IFdtCommunicationEvents* callback, BSTR invokeId, BSTR request,
                                VARIANT_BOOL* result) override
    {
        return FrameworkBase::ConnectRequest(callback, invokeId, request, result);
    }
    STDMETHODIMP DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override
    {
        return FrameworkBase::DisconnectRequest(invokeId, request, result);
    }
    STDMETHODIMP TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override
    {
        return FrameworkBase::TransactionRequest(invokeId, request, result);
    }
    STDMETHODIMP GetSupportedProtocols(BSTR* result) override { return FrameworkBase::GetSupportedProtocols(result); }
    STDMETHODIMP SequenceBegin(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override
    {
        return FrameworkBase::SequenceBegin(invokeId, request, result);
    }
    STDMETHODIMP SequenceStart(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override
    {
        return FrameworkBase::SequenceStart(invokeId, request, result);
    }
    STDMETHODIMP SequenceEnd(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override
    {
        return FrameworkBase::SequenceEnd(invokeId, request, result);
    }

    // IFdtChannelSubTopology
    STDMETHODIMP ScanRequest(BSTR protocolId, BSTR* result) override
    {
        return FrameworkBase::ScanRequest(protocolId, result);
    }
    STDMETHODIMP ValidateAddChild(BSTR childInformation, VARIANT_BOOL* result) override
    {
        return FrameworkBase::ValidateAddChild(childInformation, result);
    }
    STDMETHODIMP ValidateRemoveChild(BSTR systemTag, VARIANT_BOOL* result) override
    {
        return FrameworkBase::ValidateRemoveChild(systemTag, result);
    }
    STDMETHODIMP OnAddChild(BSTR systemTag) override { return FrameworkBase::OnAddChild(systemTag); }
    STDMETHODIMP OnRemoveChild(BSTR systemTag) override { return FrameworkBase::OnRemoveChild(systemTag); }

    // IOrvScan
    STDMETHODIMP OrvScanRequest(VARIANT_BOOL* done) override { return FrameworkBase::OrvScanRequest(done); }
};

// IFdtCommunicationEvents and the gateway's operations of the same names are two sets of
// virtual functions; this layer keeps them apart and hands each event to the gateway's.
template <class T>
class DTMBOGatewayEventsPart
    : public IDispatchImpl<IFdtCommunicationEvents, &IID_IFdtCommunicationEvents, &LIBID_FDT100, 1, 0> {
public:
    STDMETHODIMP OnAbort(BSTR communicationReference) override { return Gateway()->OnAbort(communicationReference); }
    STDMETHODIMP OnConnectResponse(BSTR invokeId, BSTR response) override
    {
        return Gateway()->OnConnectResponse(invokeId, response);
    }
    STDMETHODIMP OnDisconnectResponse(BSTR invokeId, BSTR response) override
    {
        return Gateway()->OnDisconnectResponse(invokeId, response);
    }
    STDMETHODIMP OnTransactionResponse(BSTR invokeId, BSTR response) override
    {
        return Gateway()->OnTransactionResponse(invokeId, response);
    }

private:
    DTMBOGatewayChannel* Gateway() { return static_cast<DTMBOGatewayChannel*>(static_cast<T*>(this)); }
};

template <class T, const CLSID* pclsid>
class DTMBOGatewayChannelImpl
    : public DTMBOCommChannelImpl<T, pclsid, DTMBOGatewayChannel>,
      public DTMBOGatewayEventsPart<T>,
      public IDispatchImpl<IFdtFunctionBlockData, &IID_IFdtFunctionBlockData, &LIBID_FDT100, 1, 0> {
public:
    // IFdtFunctionBlockData: no block data of its own.
    STDMETHODIMP GetFunctionBlockData(BSTR, BSTR* result) override
    {
        if (result)
            *result = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetFunctionBlockData(BSTR, BSTR, VARIANT_BOOL* result) override
    {
        if (result)
            *result = VARIANT_FALSE;
        return E_NOTIMPL;
    }
};

}  // namespace OrvFDT
