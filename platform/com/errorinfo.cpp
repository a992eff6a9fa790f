/*
 * Keeps the latest COM error of each thread as an object with a description, source, help details
 * and GUID. ErrorObject joins a writing interface, ICreateErrorInfo, and a reading one,
 * IErrorInfo, over one reference count. SetErrorDescription builds such an object and stores it
 * through SetErrorInfo in the slot that ThreadError returns. TakeErrorDescription fetches it
 * through GetErrorInfo, which empties the slot, so a stored error can be taken once, and only on
 * the thread that set it.
 */
#include "platform/com/errorinfo.h"

#include <string>

#include "platform/com/comptr.h"
#include "platform/win32/text.h"

namespace {

class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
public:
    // IUnknown (one identity for both interfaces)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        // COM compares IUnknown pointers to decide whether two interfaces belong to one object, so
        // this request must give the same base whichever interface it is made through.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IErrorInfo))
            *ppv = static_cast<IErrorInfo*>(this);
        else if (IsEqualIID(riid, IID_ICreateErrorInfo))
            *ppv = static_cast<ICreateErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_ref; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG r = --m_ref;
        if (r == 0)
            delete this;
        return r;
    }

    // IErrorInfo
    STDMETHODIMP GetGUID(GUID* guid) override
    {
        if (!guid)
            return E_INVALIDARG;
        *guid = m_guid;
        return S_OK;
    }
    STDMETHODIMP GetSource(BSTR* source) override { return Copy(m_source, source); }
    STDMETHODIMP GetDescription(BSTR* description) override { return Copy(m_description, description); }
    STDMETHODIMP GetHelpFile(BSTR* helpFile) override { return Copy(m_helpFile, helpFile); }
    STDMETHODIMP GetHelpContext(DWORD* helpContext) override
    {
        if (!helpContext)
            return E_INVALIDARG;
        *helpContext = m_helpContext;
        return S_OK;
    }

    // ICreateErrorInfo
    STDMETHODIMP SetGUID(REFGUID guid) override
    {
        m_guid = guid;
        return S_OK;
    }
    STDMETHODIMP SetSource(LPOLESTR source) override { return Keep(source, m_source); }
    STDMETHODIMP SetDescription(LPOLESTR description) override { return Keep(description, m_description); }
    STDMETHODIMP SetHelpFile(LPOLESTR helpFile) override { return Keep(helpFile, m_helpFile); }
    STDMETHODIMP SetHelpContext(DWORD helpContext) override
    {
        m_helpContext = helpContext;
        return S_OK;
    }

private:
    static HRESULT Copy(const std::u16string& from, BSTR* to)
    {
        if (!to)
            return E_INVALIDARG;
        *to = SysAllocStringLen(from.data(), static_cast<UINT>(from.size()));
        // A null BSTR is accepted for an empty text; for any other text it means the allocation
        // failed. The caller owns the string and frees it with SysFreeString.
        return *to || from.empty() ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT Keep(LPOLESTR from, std::u16string& to)
    {
        to = from ? std::u16string(from) : std::u16string();
        return S_OK;
    }

    // Starts at zero, so the creator must call AddRef before handing the object out, as
    // CreateErrorInfo does.
    ULONG m_ref = 0;
    GUID m_guid{};
    std::u16string m_source, m_description, m_helpFile;
    DWORD m_helpContext = 0;
};

CComPtr<IErrorInfo>& ThreadError()
{
    static thread_local CComPtr<IErrorInfo> error;
    return error;
}

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** result)
{
    if (!result)
        return E_INVALIDARG;
    auto* object = new ErrorObject();
    *result = static_cast<ICreateErrorInfo*>(object);
    object->AddRef();
    return S_OK;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* info)
{
    // The assignment lets go of the thread's previous error and holds a reference to the new one;
    // a null info clears the slot.
    ThreadError() = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** info)
{
    if (!info)
        return E_INVALIDARG;
    *info = ThreadError().Detach();
    // Detach has passed the slot's reference to the caller, who must release it. A second call
    // without a new error gives null and S_FALSE.
    return *info ? S_OK : S_FALSE;
}

namespace orvplat {

void SetErrorDescription(std::string_view description, std::string_view source)
{
    CComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(&create)))
        return;
    std::u16string d = Utf8ToUtf16(description), s = Utf8ToUtf16(source);
    // The setters read up to the first terminator, so a text with an embedded NUL is cut there.
    create->SetDescription(d.data());
    create->SetSource(s.data());
    CComPtr<IErrorInfo> info;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))))
        SetErrorInfo(0, info);
}

std::string TakeErrorDescription()
{
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return {};
    BSTR d = nullptr;
    info->GetDescription(&d);
    std::string text = d ? Utf8FromBstr(d) : std::string();
    SysFreeString(d);
    return text;
}

}  // namespace orvplat
