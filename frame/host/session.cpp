/*
 * Drives one DTM, the COM object held in m_dtm, from creation to release and turns its answers
 * into HRESULTs, UTF-8 strings and one line of error text. The steps follow the life cycle: Create
 * fills m_dtm, which Configure and others use without a test, and Release empties it. Check judges
 * calls by HRESULT and success flag, Text those that return a document; both write m_error.
 * Further interfaces are queried per call through As. Where work may finish through window
 * messages, PumpUntilIdle runs before the outcome is judged or the next step is taken.
 */
#include "frame/host/session.h"

#include "OrvFdt2.h"
#include "frame/host/fdtxml.h"
#include "fdt/fdterrors.h"
#include "platform/com/cocreate.h"
#include "platform/com/combstr.h"
#include "platform/com/errorinfo.h"
#include "platform/com/stream.h"
#include "platform/win32/window.h"

namespace orvframe {

// Looks the code up in the table of FDT errors; a code without a row, such as E_NOINTERFACE, gets
// the platform's general text, so the answer does not depend on the table being complete.
std::string DtmResultText(HRESULT hr)
{
    struct Known {
        HRESULT hr;
        const char* text;
    };
    static const Known known[] = {
        {FDT_E_WRONGSTATE, "the call does not fit the DTM instance's state"},
        {FDT_E_NOTCONNECTED, "the device is not connected or did not answer"},
        {FDT_E_BADDOCUMENT, "the DTM refused the document"},
        {FDT_E_BADSTREAM, "the saved data set is damaged or belongs to another DTM"},
        {FDT_E_PRODUCTFILE, "a file of the DTM's product folder is missing or damaged"},
        {FDT_E_UNKNOWNPARAMETER, "the device description has no such parameter"},
        {FDT_E_VALUEREFUSED, "the value does not fit the parameter"},
        {FDT_E_NOFRAME, "the DTM lacks a frame object it needs"},
        {FDT_E_NOXMLMANAGER, "the DTM has no XML manager"},
    };
    for (const Known& k : known)
        if (k.hr == hr)
            return k.text;
    return orvplat::HResultText(hr);
}

// A session already released holds no DTM and has nothing left to do here; otherwise the full
// Release sequence runs, including the end of communication.
DtmSession::~DtmSession()
{
    if (m_dtm) {
        const std::string kept = m_error;
        Release();
        m_error = kept;
    }
}

// Null when no DTM is held as well as when the DTM lacks the interface, so callers test the result
// before using it. The pointer owns a reference of its own; keep it in a local, since one that
// outlives the call would keep the DTM alive past Release.
template <class I>
CComPtr<I> DtmSession::As() const
{
    CComPtr<I> p;
    if (m_dtm)
        m_dtm->QueryInterface(::orvplat::UuidOf<I>::value, reinterpret_cast<void**>(&p));
    return p;
}

// Takes the reason out of the thread's error object, so it must run on the calling thread before
// another COM call replaces that reason. A success code gets here only with a false flag, hence
// the second wording. Example: Config answering FDT_E_BADDOCUMENT with the reason "no user" gives
// "Config failed: the DTM refused the document: no user".
std::string DtmSession::Failure(HRESULT hr, const char* call)
{
    // The DTM leaves the reason of a refusal in the thread's error object.
    const std::string cause = orvplat::TakeErrorDescription();
    std::string text = std::string(call) + " failed: " +
                       (FAILED(hr) ? DtmResultText(hr) : std::string("the DTM answered false"));
    return cause.empty() ? text : text + ": " + cause;
}

// ok is a reference because callers write the DTM call and its flag in one argument list: the
// order of evaluation is unspecified, so a copy could be taken before the call has set the flag.
// Success needs exactly VARIANT_TRUE (-1); a flag of 1 counts as a refusal. A false flag under a
// success code becomes E_FAIL, so callers need only test FAILED. Calls without a flag pass
// VARIANT_TRUE.
HRESULT DtmSession::Check(HRESULT hr, const VARIANT_BOOL& ok, const char* call)
{
    if (SUCCEEDED(hr) && ok == VARIANT_TRUE) {
        orvplat::TakeErrorDescription();  // a reason left from an earlier refusal is not this call's
        m_error.clear();
        return S_OK;
    }
    m_error = Failure(hr, call);
    return FAILED(hr) ? hr : E_FAIL;
}

// Owns the BSTR from here on: it is freed on success and failure alike and the caller's pointer is
// nulled. text is a reference for the same reason as ok in Check. out is overwritten even on
// failure, and an empty answer under a success code becomes E_FAIL, so a call that may rightly
// answer nothing must not go through here.
HRESULT DtmSession::Text(HRESULT hr, BSTR& text, std::string& out, const char* call)
{
    out = text ? orvplat::Utf8FromBstr(text) : std::string();
    SysFreeString(text);
    text = nullptr;
    if (FAILED(hr)) {
        m_error = Failure(hr, call);
        return hr;
    }
    orvplat::TakeErrorDescription();
    if (out.empty()) {
        m_error = std::string(call) + " answered no document";
        return E_FAIL;
    }
    m_error.clear();
    return S_OK;
}

// Runs before the other steps. A success code with a null pointer is treated as a failure too and
// answered as E_NOINTERFACE. The message names the ProgID, or the class id text when the class has
// none.
HRESULT DtmSession::Create(const DtmClass& cls)
{
    m_class = cls;
    IDtm* dtm = nullptr;
    const HRESULT hr = CoCreateInstance(cls.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDtm, reinterpret_cast<void**>(&dtm));
    if (FAILED(hr) || !dtm) {
        const std::string detail = orvplat::ErrorMessage();
        m_error = "cannot create the DTM " + (cls.progId.empty() ? cls.clsidText : cls.progId) + ": " +
                  orvplat::HResultText(hr) + (detail.empty() ? "" : " (" + detail + ")");
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    // Attach takes over the reference CoCreateInstance returned; a plain assignment would add a
    // second one and the DTM would outlive Release.
    m_dtm.Attach(dtm);
    m_error.clear();
    return S_OK;
}

// IPersistStreamInit wants either InitNew or Load on a fresh object, not both, so call this once
// after Create. Only a null pointer means a new instance: an empty string is still handed to Load,
// and the DTM decides about it.
HRESULT DtmSession::Open(const std::string* data)
{
    CComPtr<IPersistStreamInit> persist = As<IPersistStreamInit>();
    if (!persist) {
        m_error = "the DTM has no IPersistStreamInit";
        return E_NOINTERFACE;
    }
    if (!data)
        return Check(persist->InitNew(), VARIANT_TRUE, "InitNew");
    IStream* stream = nullptr;
    orvplat::CreateMemoryStream(data->data(), data->size(), &stream);
    const HRESULT hr = persist->Load(stream);
    // Drops only this method's reference; by COM rules a DTM that keeps the stream has added its
    // own.
    stream->Release();
    return Check(hr, VARIANT_TRUE, "Load of the saved data set");
}

// Stops at the first step that fails, so Config is not tried without an environment. m_tag is
// stored before the first call, which lets Release undo the registration below even when a later
// step failed.
HRESULT DtmSession::Configure(const std::string& systemTag, const std::string& userLevel, LONG languageId)
{
    m_tag = systemTag;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (HRESULT hr = Check(m_dtm->Environment(CComBSTR(systemTag.c_str()), m_frame->Container(), &ok), ok, "Environment");
        FAILED(hr))
        return hr;
    // Registered only after the DTM accepted its environment, and before Config, so the container
    // already knows the instance while the remaining steps run.
    m_frame->Know(systemTag, m_dtm);
    const std::string user = UserInformationDocument(userLevel);
    if (HRESULT hr = Check(m_dtm->Config(CComBSTR(user.c_str()), &ok), ok, "Config"); FAILED(hr))
        return hr;
    return Check(m_dtm->SetLanguage(languageId, &ok), ok, "SetLanguage");
}

HRESULT DtmSession::Communicate(IFdtCommunication* channel)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = Check(m_dtm->SetCommunication(channel, &ok), ok, "SetCommunication");
    // Only an accepted, non-null channel has to be ended later; setting a null channel leaves
    // EndCommunication with nothing to do.
    m_communicating = SUCCEEDED(hr) && channel;
    return hr;
}

// Turns an asynchronous request into a waiting call: send it under a fresh invoke id, pump
// messages, then ask the container how that id ended. The request's own answer says only whether
// the DTM accepted it.
HRESULT DtmSession::Online(bool upload, const std::string& path)
{
    CComPtr<IDtmOnlineParameter> online = As<IDtmOnlineParameter>();
    if (!online) {
        m_error = "the DTM has no IDtmOnlineParameter";
        return E_NOINTERFACE;
    }
    // Both directions share the counter, so ids do not repeat within a session: a first upload is
    // "upload-1" and a download after it "download-2".
    const std::string invoke = (upload ? "upload-" : "download-") + std::to_string(++m_invoke);
    CComBSTR id(invoke.c_str());
    CComBSTR names(path.c_str());
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = upload ? online->UploadRequest(id, names, &ok) : online->DownloadRequest(id, names, &ok);
    // Completions and deferred work arrive as messages.
    orvplat::PumpUntilIdle();
    const char* call = upload ? "upload" : "download";
    if (FAILED(hr) || ok != VARIANT_TRUE)
        return Check(hr, ok, call);
    // Valid only after the pump above, since the completion arrives as a message. A result of 0 is
    // a failure even though the request itself was accepted.
    if (m_frame->Completion(invoke) == 0) {
        const std::string cause = orvplat::TakeErrorDescription();
        m_error = std::string(call) + " failed: the DTM reported it unfinished" + (cause.empty() ? "" : ": " + cause);
        return E_FAIL;
    }
    m_error.clear();
    return S_OK;
}

HRESULT DtmSession::Upload(const std::string& parameterPath) { return Online(true, parameterPath); }

HRESULT DtmSession::Download(const std::string& parameterPath) { return Online(false, parameterPath); }

// Does nothing without a channel, so Release and callers may both use it. If the DTM refuses to
// prepare, m_communicating stays true and a later call tries again; once ReleaseCommunication has
// been called the flag is cleared whatever the answer.
HRESULT DtmSession::EndCommunication()
{
    if (!m_communicating)
        return S_OK;
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = Check(m_dtm->PrepareToReleaseCommunication(&ok), ok, "PrepareToReleaseCommunication");
    // Lets work the DTM queued while preparing finish before its channel is taken away.
    orvplat::PumpUntilIdle();
    if (FAILED(hr))
        return hr;
    hr = Check(m_dtm->ReleaseCommunication(&ok), ok, "ReleaseCommunication");
    m_communicating = false;
    return hr;
}

// data is emptied before the result is known, so after a failed Save it holds nothing rather than
// an older data set.
HRESULT DtmSession::Save(std::string& data)
{
    CComPtr<IPersistStreamInit> persist = As<IPersistStreamInit>();
    if (!persist) {
        m_error = "the DTM has no IPersistStreamInit";
        return E_NOINTERFACE;
    }
    IStream* stream = nullptr;
    // TRUE makes the stream own its memory and free it with the last reference, so the content has
    // to be copied out before the stream is released below.
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    // TRUE asks the DTM to clear its dirty flag, as after a normal save.
    const HRESULT hr = persist->Save(stream, TRUE);
    data.clear();
    if (SUCCEEDED(hr))
        orvplat::MemoryStreamContent(stream, data);
    stream->Release();
    return Check(hr, VARIANT_TRUE, "Save");
}

// Goes on through refusals: the DTM is let go even if it will not end communication or prepare,
// and the first failing step decides the result. A second call finds no DTM and answers S_OK.
HRESULT DtmSession::Release()
{
    if (!m_dtm)
        return S_OK;
    HRESULT hr = S_OK;
    if (m_communicating)
        hr = EndCommunication();
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT prepared = Check(m_dtm->PrepareToRelease(&ok), ok, "PrepareToRelease");
    orvplat::PumpUntilIdle();
    // The container must drop the tag while the instance still exists; afterwards it would keep an
    // entry for an object the session has given up.
    if (!m_tag.empty())
        m_frame->Forget(m_tag);
    m_dtm.Release();
    // Has to follow the last reference: COM unloads only in-process servers that report no live
    // objects.
    CoFreeUnusedLibraries();
    return FAILED(hr) ? hr : prepared;
}

// The DTM's answer is judged after the pump, so requests the function sends to the frame by
// message are handled before this returns.
HRESULT DtmSession::InvokeFunction(const std::string& invokeId, int functionId)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = m_dtm->InvokeFunctionRequest(CComBSTR(invokeId.c_str()),
                                                    CComBSTR(FunctionCallDocument(functionId).c_str()), &ok);
    orvplat::PumpUntilIdle();
    return Check(hr, ok, "InvokeFunctionRequest");
}

HRESULT DtmSession::PrivateDialogs(bool enabled)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    return Check(m_dtm->PrivateDialogEnabled(enabled ? VARIANT_TRUE : VARIANT_FALSE, &ok), ok, "PrivateDialogEnabled");
}

HRESULT DtmSession::PrepareToDelete()
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    return Check(m_dtm->PrepareToDelete(&ok), ok, "PrepareToDelete");
}

// A missing interface is passed to Text as E_NOINTERFACE with a null string, so it is reported
// like a failed call and xml comes back empty. The other document getters that query an interface
// work the same way.
HRESULT DtmSession::Information(std::string& xml)
{
    CComPtr<IDtmInformation> info = As<IDtmInformation>();
    BSTR text = nullptr;
    return Text(info ? info->GetInformation(nullptr, &text) : E_NOINTERFACE, text, xml, "GetInformation");
}

HRESULT DtmSession::Functions(std::string& xml)
{
    BSTR text = nullptr;
    return Text(m_dtm->GetFunctions(nullptr, &text), text, xml, "GetFunctions");
}

HRESULT DtmSession::Parameters(std::string& xml, const std::string& parameterPath)
{
    CComPtr<IDtmParameter> params = As<IDtmParameter>();
    BSTR text = nullptr;
    return Text(params ? params->GetParameters(CComBSTR(parameterPath.c_str()), &text) : E_NOINTERFACE, text, xml,
                "GetParameters");
}

HRESULT DtmSession::Documentation(std::string& xml)
{
    CComPtr<IDtmDocumentation> doc = As<IDtmDocumentation>();
    BSTR text = nullptr;
    return Text(doc ? doc->GetDocumentation(&text) : E_NOINTERFACE, text, xml, "GetDocumentation");
}

HRESULT DtmSession::DeviceStatus(std::string& xml)
{
    CComPtr<IDtmOnlineDiagnosis> diagnosis = As<IDtmOnlineDiagnosis>();
    BSTR text = nullptr;
    return Text(diagnosis ? diagnosis->GetDeviceStatus(&text) : E_NOINTERFACE, text, xml, "GetDeviceStatus");
}

// Asks for the count first and then reads entries by index from 0 to count - 1. The result is all
// or nothing: one entry that fails empties the list. A count of 0 is a success with an empty list.
HRESULT DtmSession::DeviceStatusEntries(std::vector<DeviceStatusEntry>& entries)
{
    entries.clear();
    CComPtr<IDtmOrvBO> bo = As<IDtmOrvBO>();
    if (!bo) {
        m_error = "the DTM has no device-status entries";
        return E_NOINTERFACE;
    }
    LONG count = 0;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (HRESULT hr = Check(bo->GetDeviceStatusEntries(nullptr, &count, &ok), ok, "GetDeviceStatusEntries"); FAILED(hr))
        return hr;
    for (LONG i = 0; i < count; ++i) {
        INT number = 0;
        severityFlag current = notModified, historical = notModified;
        BSTR name = nullptr, category = nullptr, description = nullptr, action = nullptr;
        const HRESULT hr = bo->GetDeviceStatusEntry(nullptr, i, &number, &name, &current, &historical, &category,
                                                    &description, &action, &ok);
        // Converts and frees in one step. It runs on the strings before the call's result is
        // checked, so a failing call that still returned some of them leaks none.
        auto take = [](BSTR& b) {
            std::string s = b ? orvplat::Utf8FromBstr(b) : std::string();
            SysFreeString(b);
            b = nullptr;
            return s;
        };
        DeviceStatusEntry e{number, take(name), current, historical, take(category), take(description), take(action)};
        if (HRESULT checked = Check(hr, ok, "GetDeviceStatusEntry"); FAILED(checked)) {
            entries.clear();
            return checked;
        }
        entries.push_back(std::move(e));
    }
    return S_OK;
}

HRESULT DtmSession::Verify(std::string& xml)
{
    CComPtr<IDtmDiagnosis> diagnosis = As<IDtmDiagnosis>();
    BSTR text = nullptr;
    return Text(diagnosis ? diagnosis->Verify(&text) : E_NOINTERFACE, text, xml, "Verify");
}

// Does not use Text, because an empty ProgID is a valid answer here and Text would turn it into
// E_FAIL.
HRESULT DtmSession::ActiveXProgId(int functionId, std::string& progId)
{
    CComPtr<IDtmActiveXInformation> activeX = As<IDtmActiveXInformation>();
    BSTR text = nullptr;
    const HRESULT hr = activeX ? activeX->GetActiveXProgId(CComBSTR(FunctionCallDocument(functionId).c_str()), &text)
                               : E_NOINTERFACE;
    progId = text ? orvplat::Utf8FromBstr(text) : std::string();
    SysFreeString(text);
    return Check(hr, VARIANT_TRUE, "GetActiveXProgId");
}

HRESULT DtmSession::HelpFile(std::string& name)
{
    CComPtr<IDtmOrvBO> orv = As<IDtmOrvBO>();
    BSTR text = nullptr;
    return Text(orv ? orv->GetHelpfile(nullptr, &text) : E_NOINTERFACE, text, name, "GetHelpfile");
}

// Reads label, unit and codes in that order and stops at the first failure: if the unit fails,
// label is already filled and codes is left as the caller passed it.
HRESULT DtmSession::ParameterTexts(const std::string& name, std::string& label, std::string& unit, std::string& codes)
{
    CComPtr<IDtmOrvBO> orv = As<IDtmOrvBO>();
    if (!orv) {
        m_error = "the DTM names no parameter texts (it has no IDtmOrvBO)";
        return E_NOINTERFACE;
    }
    const CComBSTR parameter(name.c_str());
    // Each text may be empty.
    using Getter = HRESULT (STDMETHODCALLTYPE IDtmOrvBO::*)(BSTR, BSTR, BSTR*);
    // Pairs each getter with its output and its name for the error line, so one loop does the
    // conversion, freeing and checking for the three.
    const struct {
        Getter get;
        std::string* out;
        const char* call;
    } texts[] = {{&IDtmOrvBO::GetParameterLabel, &label, "GetParameterLabel"},
                 {&IDtmOrvBO::GetParameterUnit, &unit, "GetParameterUnit"},
                 {&IDtmOrvBO::GetParameterEnumQualifiers, &codes, "GetParameterEnumQualifiers"}};
    for (const auto& t : texts) {
        BSTR text = nullptr;
        const HRESULT hr = (orv.p->*t.get)(nullptr, parameter, &text);
        *t.out = text ? orvplat::Utf8FromBstr(text) : std::string();
        SysFreeString(text);
        if (FAILED(hr)) {
            m_error = std::string(t.call) + " of " + name + " failed: " + DtmResultText(hr);
            return hr;
        }
    }
    m_error.clear();
    return S_OK;
}

HRESULT DtmSession::LoadParameterFile(const std::string& path)
{
    CComPtr<IDtmOrvBO> orv = As<IDtmOrvBO>();
    if (!orv) {
        m_error = "the DTM loads no parameter files (it has no IDtmOrvBO)";
        return E_NOINTERFACE;
    }
    const HRESULT hr = orv->LoadDefaultFromFile(nullptr, CComBSTR(path.c_str()), VARIANT_FALSE);
    orvplat::PumpUntilIdle();
    if (FAILED(hr)) {
        // This code gets its own wording because the general text speaks of the DTM's product
        // folder, while the file here is the one the caller named.
        m_error = "the parameter file " + path + " was not loaded: " +
                  (hr == FDT_E_PRODUCTFILE ? std::string("the DTM refused it or could not read it") : DtmResultText(hr));
        return hr;
    }
    m_error.clear();
    return S_OK;
}

}  // namespace orvframe
