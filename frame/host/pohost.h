// A DTM's presentation object hosted as an FDT frame hosts one: created by ProgID as an ActiveX
// control, embedded in a headless host window of the control's natural extent (the control's
// window becomes its child), activated in place, initialised with the business object's IDtm,
// and at the end prepared to release, closed and released.
//
// The steps can be taken one by one, in the orders a frame may use (conformance tests do), or
// together with Open and Close. Each step answers the control's HRESULT and leaves one line in
// Error() when it fails. The destructor closes and releases what is still held.
#pragma once

#include <string>

#include "Fdt100.h"
#include "platform/com/comptr.h"
#include "platform/com/olectl.h"

namespace orvframe {

class PresentationHost {
public:
    PresentationHost() = default;
    ~PresentationHost();
    PresentationHost(const PresentationHost&) = delete;
    PresentationHost& operator=(const PresentationHost&) = delete;

    // ---- the steps
    HRESULT Create(const std::string& progId);
    HRESULT Create(REFCLSID clsid);
    // The host window (the control's extent in pixels) and the control as its client.
    HRESULT Embed();
    HRESULT Activate();
    HRESULT Init(IDtm* dtm, const std::string& invokeId, const std::string& functionCall);
    HRESULT PrepareToRelease();
    HRESULT Deactivate();
    // The control closed and no longer the host's client.
    HRESULT Close();
    // The last reference and the host window go.
    void Release();

    // ---- all of them
    HRESULT Open(const std::string& progId, IDtm* dtm, const std::string& invokeId, const std::string& functionCall);
    HRESULT Shut();

    IUnknown* Control() const { return m_control; }
    template <class I>
    CComPtr<I> As() const
    {
        CComPtr<I> p;
        if (m_control)
            m_control->QueryInterface(::orvplat::UuidOf<I>::value, reinterpret_cast<void**>(&p));
        return p;
    }
    HWND HostWindow() const { return m_window; }
    // The control's own window (IOleWindow), or null while it is not active.
    HWND ControlWindow() const;
    const std::string& Error() const { return m_error; }
    bool Initialised() const { return m_initialised; }

private:
    HRESULT Fail(HRESULT hr, const std::string& step);

    CComPtr<IUnknown> m_control;
    HWND m_window = nullptr;
    std::string m_error;
    bool m_initialised = false;
    bool m_prepared = false;
};

}  // namespace orvframe
