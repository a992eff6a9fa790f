/*
 * Runs one DTM instance: it reads the product files, tracks the life-cycle state, and moves
 * parameter values between the device, parameter files and the cache. The information file comes
 * first, since the device description, navigation and bus category are found through it.
 * FinishConnect brings the instance online and notes the uploads its hooks queue; posted window
 * messages serve those later, and a timer reads the cyclic parameters. Transfers go through m_doc,
 * and their outcome reaches presentation objects through ForEachPO and the frame through DtmEvent.
 * Refusals are recorded by Refuse and cleared by Succeed.
 */
#include "framework/bo/dtmbo.h"

#include "framework/comm/devcomm.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "framework/bo/dtmbostream.h"
#include "framework/bo/dtmboutil.h"
#include "framework/resources/fdtmodule.h"
#include "framework/xml/xmlmanager.h"
#include "platform/com/errorinfo.h"
#include "platform/mfc/messagebox.h"
#include "platform/win32/fileio.h"
#include "platform/win32/window.h"

namespace OrvFDT {

using bo::Bit;
using bo::Bstr;
using bo::Text;
using bo::Vb;

namespace {

// "NAME = value, ..." of the cache, for the trace.
CString ValuesText(const DevCmdSet& set, const CStringArray& names)
{
    // A name the set does not know is still listed, with "?" as its value, so the trace shows the
    // same names as the request.
    CString text;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        const DevParam* p = set.GetParameter(names[i].GetString());
        if (i > 0)
            text += ", ";
        text += names[i] + " = " + (p ? p->FormatValue(p->variantvalue()) : CString("?"));
    }
    return text;
}

// The names of the instance's shared settings among the data set's settings.
constexpr const char* kSettingWord = "DTMSetting";
constexpr const char* kRequestBlockSize = "RequestBlockSize";

// The message of hook 33: the sensor of the version record, then the stored sensor.
constexpr const char* kSensorCheckMessage =
    "The device description is made for sensor code %u, the data set holds sensor code %u. Connect anyway?";

}  // namespace

const char* DTMBOStateName(DTMBOState state)
{
    switch (state) {
    case dtmboCreated: return "created";
    case dtmboInitialised: return "initialised";
    case dtmboConfigured: return "configured";
    case dtmboCommunicationSet: return "with communication";
    case dtmboConnected: return "connected";
    case dtmboReleasing: return "being released";
    case dtmboReleased: return "released";
    }
    // Reached for a value outside the enumeration, because the switch has no default.
    return "unknown";
}

const char* ParamStatusName(paramStatus status)
{
    // The status value is the index into this table, so the order must match the paramStatus
    // enumeration. A new status needs its name at the same position; a value outside the table
    // gives an empty string.
    static const char* const kNames[] = {"undefparstat", "initial", "storageLoaded", "storageSaved", "uploaded",
                                         "downloaded", "uploadFailed", "downloadFailed", "dynamicUpdated",
                                         "dynamicUpdating", "insecure", "editError", "matching", "modified",
                                         "userConfirmationNeeded"};
    const int i = static_cast<int>(status);
    return i >= 0 && i < static_cast<int>(std::size(kNames)) ? kNames[i] : "";
}

bool FormatTwoUnsigned(const CString& format, unsigned first, unsigned second, CString& out)
{
    // Formats by hand so that a text changed by a hook can never make a printf-style call read
    // arguments that are not there. It accepts only %u and %%, and needs exactly two %u. With 7
    // and 9, "a %u, b %u" gives "a 7, b 9", while "%d", a single %u or a trailing % gives false.
    const std::string_view f = format.View();
    std::string result;
    int conversions = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            result += f[i];
            continue;
        }
        if (i + 1 >= f.size())
            return false;
        const char c = f[++i];
        if (c == '%') {
            result += '%';
        } else if (c == 'u' && conversions < 2) {
            result += std::to_string(conversions == 0 ? first : second);
            ++conversions;
        } else {
            return false;
        }
    }
    if (conversions != 2)
        return false;
    // 'out' is assigned only here, so a refused format leaves the caller's string as it was.
    out = CString(result.c_str());
    return true;
}

DTMBO::DTMBO()
{
    m_doc.AttachCmdSet(this);
    DevCommHooks hooks;
    // The hooks capture this object by pointer, so they may run only while it exists.
    hooks.progress = [this](const DevProgress& p) { OnExchangeProgress(p); };
    hooks.cancelled = [this](bool upload) { OnExchangeCancelled(upload); };
    hooks.committed = [this](DevParam* p, bool written) { AuditCommitted(p, written); };
    Comm().SetHooks(std::move(hooks));
}

// The documents of presentation objects that outlive this object must not reach it.
DTMBO::~DTMBO()
{
    // The device communication outlives this part of the object.
    if (m_traceAttached)
        Comm().SetTrace(nullptr);
    FDTXmtrDoc::DetachDocumentsFrom(this);
}

// ---- state ------------------------------------------------------------------------------

HRESULT DTMBO::Refuse(HRESULT hr, const CString& why)
{
    // Puts the reason in three places: m_lastError, the application's error instance and the
    // thread's error object. It hands hr back unchanged, so a caller can refuse and return in one
    // statement.
    m_lastError = why;
    GetAppInfo()->GetErrorInstance()->_SetError(0, why, true);
    // The caller (the frame) takes the reason from the thread's error object.
    orvplat::SetErrorDescription(why.View());
    return hr;
}

HRESULT DTMBO::Allow(unsigned states, const char* call)
{
    // 'states' is a mask of Bit(state) values, so one call can permit several states. The refusal
    // names both the call and the current state.
    if (states & Bit(m_state))
        return S_OK;
    CString why;
    why.Format("%s is not allowed while the DTM instance is %s", call, DTMBOStateName(m_state));
    return Refuse(FDT_E_WRONGSTATE, why);
}

HRESULT DTMBO::Enter(VARIANT_BOOL* result, unsigned states, const char* call)
{
    // The out value is cleared before the state is checked, so a refused call still leaves the
    // caller a defined result. A null pointer is answered first and records no reason.
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    return Allow(states, call);
}

HRESULT DTMBO::Enter(BSTR* result, unsigned states, const char* call)
{
    // As with the boolean form, but a refused call leaves a null string, which the caller may free
    // without harm.
    if (!result)
        return E_POINTER;
    *result = nullptr;
    return Allow(states, call);
}

HRESULT DTMBO::Succeed()
{
    // Clears the stored reason and the thread's error object, so that an earlier refusal is not
    // taken for the outcome of this call.
    m_lastError.Empty();
    SetErrorInfo(0, nullptr);
    return S_OK;
}

LONG DTMBO::GetSetting(const char* name, LONG defaultValue) const
{
    // A null name is looked up as the empty name here, whereas SetSetting ignores it.
    auto it = m_settings.find(name ? name : "");
    return it == m_settings.end() ? defaultValue : it->second;
}

void DTMBO::SetSetting(const char* name, LONG value)
{
    if (name)
        m_settings[name] = value;
}

DWORD DTMBO::GetDTMSetting() const
{
    // The settings map holds LONG values. The casts here and in SetDTMSetting carry the 32 bits
    // through unchanged, even when the top bit is set.
    return static_cast<DWORD>(GetSetting(kSettingWord, static_cast<LONG>(kDefaultDTMSetting)));
}

void DTMBO::SetDTMSetting(DWORD setting) { SetSetting(kSettingWord, static_cast<LONG>(setting)); }

SHORT DTMBO::GetRequestBlockSize() const
{
    return static_cast<SHORT>(GetSetting(kRequestBlockSize, kDefaultRequestBlockSize));
}

bool DTMBO::SetRequestBlockSize(SHORT size)
{
    // Zero and negative sizes are refused, and the size in force stays.
    if (size <= 0)
        return false;
    SetSetting(kRequestBlockSize, size);
    return true;
}

// ---- per-class operations with framework bodies ------------------------------------------

void DTMBO::SetCommunicationSetUploadDone(bool done) { m_commSetUploadDone = done; }

bool DTMBO::SaveXMLParameterFile(CString path)
{
    if (path.IsEmpty())
        path = m_filePathName;
    // An empty argument falls back to m_filePathName; only when that is empty too, or no
    // description is loaded, is there nothing to save.
    if (path.IsEmpty() || !IsLoaded())
        return false;
    BSTR text = nullptr;
    if (FAILED(IDtmParameter_GetParameters(nullptr, &text, false, false)))
        return false;
    const CString xml = Text(text);
    // The string belongs to this method once the call has succeeded, and it is freed as soon as
    // its text has been copied.
    SysFreeString(text);
    std::string why;
    if (!orvplat::WriteFileAtomic(orvplat::MapPath(path.View()), xml.View(), &why)) {
        Refuse(FDT_E_PRODUCTFILE, CString(("the data set cannot be written: " + why).c_str()));
        return false;
    }
    // The write time is taken from the clock after a successful write, not read from the file, so
    // a failed write leaves m_writeFileTime alone.
    DATE now = orvplat::UtcNowDate();
    // FILETIME counts 100 ns since 1601-01-01; DATE counts days since 1899-12-30.
    const double ticks = (now + 109205.0) * 864000000000.0;
    // A day has 86400 seconds of 10,000,000 ticks each. For 1970-01-01 the DATE is 25569, so
    // 134774 days give 116444736000000000 ticks, which the two halves below split at bit 32.
    const auto t = static_cast<uint64_t>(ticks);
    m_writeFileTime.dwLowDateTime = static_cast<DWORD>(t);
    m_writeFileTime.dwHighDateTime = static_cast<DWORD>(t >> 32);
    return true;
}

// The bodies from here to GetBlockParam answer with zero, false or an empty string and leave their
// out parameters untouched, so a caller must not read those after a false answer.
LONG DTMBO::GetDDEngineNDTHandles() { return 0; }
LONG DTMBO::GetDDEngineDevHandle() { return 0; }
CString DTMBO::GetFFDevTag() { return CString(); }
CString DTMBO::GetDevTagFromSubdeviceString(CString) { return CString(); }
bool DTMBO::GetFFDeviceFromDevTag(CString, LONG&) { return false; }
LONG DTMBO::GetDTHandleFromDevTag(CString) { return 0; }
bool DTMBO::GetAllVFDHandles(std::vector<LONG>&) { return false; }
bool DTMBO::GetAllFBlockHandles(std::vector<LONG>&) { return false; }
bool DTMBO::GetSystemMgmDir(LONG, const char*) { return false; }
bool DTMBO::GetNetworkMgmDir(LONG, const char*) { return false; }
CString DTMBO::GetSystemVfdTag() { return CString(); }
bool DTMBO::GetSuppBTMProtocols(CString, const CStringList&, CStringList&) { return false; }
bool DTMBO::GetVfdTagFromProtocolID(LONG, CString, CString&) { return false; }
bool DTMBO::GetLiveBlocks(int) { return false; }
void DTMBO::GetBlockParam(int, CString&, CString&) {}
InheritState DTMBO::SecurityInheritance() { return unlocked; }
InheritState DTMBO::DownloadBehInheritance() { return unlocked; }
InheritState DTMBO::UploadBehInheritance() { return unlocked; }
DownloadBehaviour DTMBO::InitialDownloadBehaviour() { return onlyIfChanged; }
UploadBehaviour DTMBO::InitialUploadBehaviour() { return uploadEveryTime; }

// ---- product files ------------------------------------------------------------------------

std::string DTMBO::ProductPath(const CString& name)
{
    // Without a module (a business object of a tool or a test) names resolve beside the program.
    CComModule* module = GetModule();
    return ResolveInstallPath(module ? module->m_hInst : nullptr, name.GetString());
}

const DtmInformationFile* DTMBO::GetInformationFile()
{
    // The file is tried once per instance. The flag is set before the work, so a failure is
    // remembered as well: later calls return null at once, without calling Refuse again, and
    // m_infoFailure keeps the reason.
    if (!m_infoTried) {
        m_infoTried = true;
        const CString name = OnDTMBOGetDtmInformationFile();
        if (name.IsEmpty()) {
            m_infoFailure = "the DTM class names no DTM information file";
            Refuse(FDT_E_PRODUCTFILE, m_infoFailure);
            return nullptr;
        }
        auto info = std::make_unique<DtmInformationFile>();
        const std::string path = ProductPath(name);
        if (!ReadDtmInformationFile(path, *info, m_infoFailure)) {
            Refuse(FDT_E_PRODUCTFILE, m_infoFailure);
            return nullptr;
        }
        // The file's first protocol decides the bus only when no category has been set before.
        // front() requires that a successful read leaves at least one protocol.
        if (buscategory() == bcUnknown)
            SetBusCategory(static_cast<BusCategory>(info->protocols.front().category));
        // Keeps the folder of the information file: "/opt/dtm/info.xml" gives "/opt/dtm", and a
        // path without a slash gives ".".
        const size_t slash = path.rfind('/');
        m_productFolder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
        // Stored only after the whole read has succeeded, so callers see either a complete record
        // or null.
        m_info = std::move(info);
    }
    return m_info.get();
}

HRESULT DTMBO::EnsureDescription()
{
    // Loads the description on first need; once it is loaded, further calls cost nothing and do
    // not repeat the hooks at the end.
    if (IsLoaded())
        return S_OK;
    // The information file is needed even when the class names its own description file, because
    // m_info is read for the fallback below.
    if (!GetInformationFile())
        return FDT_E_PRODUCTFILE;
    CString name = OnDTMBOGetDevParameterFile();
    if (name.IsEmpty())
        name = m_info->deviceDescription;
    CString why;
    if (!LoadDescription(ProductPath(name).c_str(), &why))
        return Refuse(FDT_E_PRODUCTFILE, why);
    // The parameters exist only once the description is loaded. They get their inherit state
    // before the two hooks run, so the hooks find a complete set and may change it.
    for (int i = 0, n = GetParameterCount(); i < n; ++i)
        GetParameterAt(i)->setinheritstate(SecurityInheritance());
    OnDTMBOInitialize();
    OnDTMBOCParameterDescription();
    return S_OK;
}

bool DTMBO::GetDtmDeviceTypeIDs(LONG& manufacturerId, LONG& deviceTypeId, LONG& subDeviceType, int& count)
{
    const DtmInformationFile* info = GetInformationFile();
    if (!info) {
        // On failure only the count is set; the three identifiers keep the caller's values.
        count = 0;
        return false;
    }
    const DtmInformationFile::DeviceType& t = info->deviceTypes.front();
    manufacturerId = t.manufacturerId;
    deviceTypeId = t.deviceTypeId;
    subDeviceType = t.subDeviceType;
    // The count is the number of identifiers filled in above, not the number of device types in
    // the file. Only the first device type is used.
    count = 3;
    return true;
}

bool DTMBO::ApplyParameterFile(const ParameterFile& file, bool asDefaults, CString& why)
{
    struct Staged {
        DevParam* param;
        CComVariant value;
    };
    // Works in two passes: every line is checked and parsed into this list before any parameter is
    // touched. A file with a wrong value in its last line therefore changes nothing.
    std::vector<Staged> staged;
    for (const ParameterFile::Variable& v : file.variables) {
        DevParam* p = GetParameter(v.name.GetString());
        if (!p)
            continue;  // a name of another device generation
        // The kind written in the file must match the parameter's own kind, which catches a file
        // made for another definition of the same name.
        if (v.kind != ValueKindName(p->valuekind())) {
            why.Format("line %d: %s is written as %s, its values are %s", v.line, v.name.GetString(), v.kind.GetString(),
                       ValueKindName(p->valuekind()));
            return false;
        }
        CComVariant value;
        CString refused;
        // A locked parameter stops the whole file just as an unreadable value does; it is not
        // skipped like an unknown name.
        if (p->isreadonly() || !p->ParseValue(v.text.GetString(), value, &refused)) {
            why.Format("line %d: the value of %s is refused: %s", v.line, v.name.GetString(),
                       p->isreadonly() ? "the parameter is locked" : refused.GetString());
            return false;
        }
        staged.push_back({p, std::move(value)});
    }
    // Second pass: the values have all been parsed, so they are now put in place and marked as
    // loaded from storage. When 'asDefaults' is set, each also becomes the parameter's default
    // value.
    for (Staged& s : staged) {
        s.param->variantvalue(s.value);
        if (asDefaults)
            s.param->setasdefaultvalue();
        s.param->setasactualvalue();
        s.param->setstoragestatus(storageLoaded);
    }
    if (!file.tag.IsEmpty())
        OnDTMBOSetTagName(file.tag);
    // An address outside one byte is skipped instead of being cut down by the cast, which would
    // turn 300 into 44.
    if (file.slaveAddress >= 0 && file.slaveAddress <= 255)
        SetPollingAddress(static_cast<BYTE>(file.slaveAddress));
    return true;
}

bool DTMBO::LoadDefaultFile(CString path, bool relative)
{
    if (!IsLoaded()) {
        Refuse(FDT_E_WRONGSTATE, "no device description is loaded");
        return false;
    }
    // A relative name is resolved among the product files, any other goes through the platform's
    // path mapping.
    CString full(relative ? ProductPath(path).c_str() : orvplat::MapPath(path.View()).c_str());
    // The hook receives the path by reference, so it can stop the load or put another file in its
    // place; the path it leaves is the one read and named in errors.
    if (!OnDTMBOXmlFileCheck(full)) {
        Refuse(FDT_E_PRODUCTFILE, CString("loading ") + full + " was stopped");
        return false;
    }
    ParameterFile file;
    CString why;
    if (!ReadParameterFile(full.GetString(), file, why) || !ApplyParameterFile(file, true, why)) {
        // The path is put in front only when the reason does not mention it already.
        if (why.Find(full) < 0)
            why = full + ": " + why;
        Refuse(FDT_E_PRODUCTFILE, why);
        GetAppInfo()->GetErrorInstance()->_DisplayError();
        return false;
    }
    return true;
}

bool DTMBO::SetParameterDownloadBehavior(CString name, DownloadBehaviour behaviour)
{
    DevParam* p = GetParameter(name.GetString());
    if (!p)
        return false;
    p->setdownloadbehaviour(behaviour);
    return true;
}

void DTMBO::OnLineParameterDelay(int ms)
{
    // Intervals below 50 ms are raised to 50, so 10 becomes 50. The timer is set again at once, so
    // a running cycle takes the new interval without waiting for a reconnect.
    m_onlineDelay = std::max(ms, 50);
    StartCyclicTimer();
}

// ---- the framework's hook bodies -----------------------------------------------------------

int DTMBO::OnDTMBOConstruct() { return 0; }

CString DTMBO::OnDTMBOGetFamilyString()
{
    // Like the other hooks here that return a field of the information file, this reads the file
    // on first use and gives an empty string when it is missing.
    const DtmInformationFile* info = GetInformationFile();
    return info ? info->family : CString();
}

void DTMBO::OnDTMBOSetTagName(CString tag) { m_tag = tag; }
CString DTMBO::OnDTMBOGetTagName() { return m_tag; }
void DTMBO::OnDTMBOSetText(CString text) { m_text = text; }
CString DTMBO::OnDTMBOGetText() { return m_text; }
CString DTMBO::OnDTMBOGetDtmInformationFile() { return CString(); }

CString DTMBO::OnDTMBOGetDocumentationFile()
{
    const DtmInformationFile* info = GetInformationFile();
    return info ? info->documentation : CString();
}

void DTMBO::OnDTMBOInitialize() {}

void DTMBO::OnDTMBOGetDtmInfo(DTMInfo& info)
{
    // Without an information file the record is left exactly as the caller passed it.
    const DtmInformationFile* f = GetInformationFile();
    if (!f)
        return;
    info.m_strName = f->name;
    info.m_strVersion = f->version;
    info.m_strVendor = f->vendor;
    info.m_strManufacturerId = f->manufacturerIdText;
    int y = 0, m = 0, d = 0;
    // The date must be three numbers joined by hyphens, such as 2004-3-15. Anything else marks the
    // date invalid, so no half-read date is shown.
    if (std::sscanf(f->date.GetString(), "%d-%d-%d", &y, &m, &d) == 3)
        info.m_date.SetDate(y, m, d);
    else
        info.m_date.SetStatus(COleDateTime::invalid);
}

bool DTMBO::OnDTMBOLoadDefaults()
{
    const DtmInformationFile* info = GetInformationFile();
    return info && !info->defaults.IsEmpty() && LoadDefaultFile(info->defaults, true);
}

CString DTMBO::OnDTMBOGetDtmParameterFile()
{
    const DtmInformationFile* info = GetInformationFile();
    return info ? info->dtmParameter : CString();
}

CString DTMBO::OnDTMBOGetDevParameterFile()
{
    const DtmInformationFile* info = GetInformationFile();
    return info ? info->deviceDescription : CString();
}

const NavigationFile* DTMBO::GetNavigation()
{
    // Unlike the information file, a failed read is not remembered: the next call asks the hook
    // for the name and tries again. Only a complete file is kept.
    if (!m_navigation) {
        const CString name = OnDTMBOGetNavigationFile();
        auto nav = std::make_unique<NavigationFile>();
        CString why;
        if (name.IsEmpty() || !ReadNavigationFile(ProductPath(name), *nav, why))
            return nullptr;
        m_navigation = std::move(nav);
    }
    return m_navigation.get();
}

CString DTMBO::OnDTMBOGetActiveXProgId(int functionId)
{
    // The first entry with the function's number wins; an unknown number or a missing navigation
    // file gives an empty string.
    if (const NavigationFile* nav = GetNavigation())
        for (const NavigationFile::Entry& e : nav->entries)
            if (e.functionId == functionId)
                return e.progId;
    return CString();
}

CString DTMBO::OnDTMBOGetNavigationFile()
{
    const DtmInformationFile* info = GetInformationFile();
    return info ? info->navigation : CString();
}

CString DTMBO::OnDTMBOGetAdditionalText() { return CString(); }

bool DTMBO::OnDTMBOGetFunctions(eFDTOperationPhase, bool, eFDTUserLevel level, LONG, DTMFunctionCallback* functions)
{
    const NavigationFile* nav = GetNavigation();
    if (!functions || !nav)
        return false;
    for (const NavigationFile::Entry& e : nav->entries) {
        // An entry is left out when the user's level is below its minimum. With a minimum of 2,
        // level 1 does not see it, and level 2 gets it with the first flag false and the second
        // true.
        if (level < e.minUserLevel)
            continue;
        DTMFunctionRecord r;
        r.m_strName = e.name;
        r.m_strGroup = e.group;
        r.m_strLabel = e.name;
        r.m_nFunctionId = e.functionId;
        r.m_nApplicationIdMask = fdtOfflineParameterize;
        r.m_nHasGui = 1;
        r.m_nEnabled = 1;
        functions->AddFunction(e.minUserLevel == 0, e.minUserLevel > 0, r);
    }
    return true;
}

bool DTMBO::OnDTMBOQuery() { return true; }
bool DTMBO::OnDTMBOInvokeFunction(LONG, CString, eFDTApplicationId, eFDTOperationPhase, eFDTUserLevel, bool)
{
    return false;
}
bool DTMBO::OnDTMBOMakeChannel(DevParam*, IFdtChannel**) { return false; }
bool DTMBO::OnDTMBOQueryValue(int) { return true; }

eStatusFlag DTMBO::OnDTMBOGetDeviceStatus(std::list<DTMErrorDescription>&, CString)
{
    // This body judges by the connection alone and adds nothing to the list of conditions.
    return IsOnline() ? fdtStatusOk : fdtStatusInvalid;
}

bool DTMBO::OnDTMBOGetDeviceStatusLayout(VARIANT_BOOL* historical, VARIANT_BOOL* category, VARIANT_BOOL* description,
                                         VARIANT_BOOL* action)
{
    if (historical)
        *historical = VARIANT_FALSE;
    if (category)
        *category = VARIANT_FALSE;
    if (description)
        *description = VARIANT_TRUE;
    if (action)
        *action = VARIANT_FALSE;
    return true;
}

bool DTMBO::OnDTMBODeviceStatusHandling(eStatusFlag status, const std::list<DTMErrorDescription>& entries)
{
    CString fields;
    // The fields of an audit entry are separated by "~". Three conditions start the entry with
    // "Device Status~3 conditions~Read~", followed by the status text.
    fields.Format("Device Status~%d conditions~Read~%s", static_cast<int>(entries.size()),
                  bo::StatusFlagText(static_cast<int>(status)));
    AuditEvent(auditDeviceStatus, fields);
    return true;
}

bool DTMBO::OnDTMBOCommRequestDone(int, CString) { return true; }
bool DTMBO::OnDTMBODisconnectDone() { return true; }

CString DTMBO::OnDTMBOGetHelpfile()
{
    const DtmInformationFile* info = GetInformationFile();
    return info ? info->help : CString();
}

bool DTMBO::OnDTMBODataEchangeDone(bool upload, bool success)
{
    ForEachPO([upload, success](IDtmOrvPO* po) {
        if (upload)
            po->OnUploadFinished(Vb(success));
        else
            po->OnDownloadFinished(Vb(success));
    });
    return true;
}

bool DTMBO::OnDTMBOQueryState(int) { return true; }
bool DTMBO::OnDTMBOOpenActiveXControlRequest(CString, int*, eFDTOperationPhase*, eFDTApplicationId*) { return false; }
bool DTMBO::OnDTMBODTMSettingChanged() { return true; }
bool DTMBO::OnDTMBOCommunicationSet() { return true; }
bool DTMBO::OnDTMBOCommunicationSetCheck(CString&) { return true; }

bool DTMBO::OnDTMBOTrendParameterHandling(VARIANT_BOOL trend, BSTR name, BSTR, VARIANT minimum, VARIANT maximum)
{
    const CString n = Text(name);
    // An empty name is an error, but a name the data set does not know is passed over and reported
    // as handled.
    if (n.IsEmpty())
        return false;
    DevParam* p = GetParameter(n.GetString());
    if (!p)
        return true;
    const auto text = [](const VARIANT& v) {
        CComVariant d;
        CString s;
        // Limits are kept as text with one decimal, so 12.34 becomes "12.3". A value that cannot
        // be converted to a number gives an empty limit.
        if (SUCCEEDED(VariantChangeType(&d, &v, 0, VT_R8)))
            s.Format("%.1f", d.dblVal);
        return s;
    };
    p->settrend(trend == VARIANT_TRUE);
    p->SetMinVal(text(minimum));
    p->SetMaxVal(text(maximum));
    return true;
}

void DTMBO::OnDTMBOCParameterDescription() {}
bool DTMBO::OnDTMBOXmlFileCheck(CString&) { return true; }

// ---- the shell's life cycle --------------------------------------------------------------

HRESULT DTMBO::OnFinalConstruct()
{
    // The class's own construction hook runs first, so whatever it sets up is in place for the
    // file hooks called below.
    OnDTMBOConstruct();
    // The documents of the frame channel are those of the DTM's bus.
    XMLManagerOptions options;
    // Reading the information file may set the bus category, so it has to come before
    // buscategory() is asked.
    if (GetInformationFile())
        options.busCategory = buscategory();
    // The smart pointer must be empty before its address is handed out, or a manager from an
    // earlier call would be leaked.
    m_xmlManager.Release();
    if (HRESULT hr = CreateXMLManager(options, &m_xmlManager); FAILED(hr))
        return hr;
    // The documents name the vendor of the DTM's identity record.
    DTMInfo identity;
    // Goes through the hook instead of the file, so a class that overrides the identity also names
    // the vendor in the documents.
    OnDTMBOGetDtmInfo(identity);
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_xmlManager->Init(CComBSTR(identity.m_strVendor.GetString()), CComBSTR(identity.m_strManufacturerId.GetString()),
                       &ok);
    return S_OK;
}

void DTMBO::OnFinalRelease()
{
    // The state changes before any reference is dropped, so a call that comes back in during a
    // release meets dtmboReleased in Allow.
    m_state = dtmboReleased;
    for (AttachedPO& po : m_pos)
        po.callback.Release();
    m_pos.clear();
    m_channel.Release();
    m_sink = nullptr;
    m_compareDtm.Release();
    m_container.Release();
    m_xmlManager.Release();
    SetOnline(false);
}

// ---- presentation objects and the frame ----------------------------------------------------

DTMBO::AttachedPO* DTMBO::FindPO(BSTR ocxid)
{
    const CString id = Text(ocxid);
    // The result points into m_pos, so it holds only until the list changes. Look the object up
    // again after anything that can attach or detach one.
    for (AttachedPO& po : m_pos)
        if (po.ocxId == id)
            return &po;
    return nullptr;
}

void DTMBO::ForEachPO(const std::function<void(IDtmOrvPO*)>& fn)
{
    // A callback may detach presentation objects: work on a copy of the list.
    std::vector<CComPtr<IDtmOrvPO>> pos;
    // Each copy holds its own reference, so an object detached by an earlier callback stays alive
    // until its own turn is over.
    for (AttachedPO& po : m_pos)
        if (po.callback)
            pos.push_back(po.callback);
    for (auto& po : pos)
        fn(po);
}

void DTMBO::DtmEvent(const std::function<void(IDtmEvents*)>& fn)
{
    // Events are optional: without a container, or with one that does not offer IDtmEvents, the
    // event is dropped silently.
    if (!m_container)
        return;
    CComPtr<IDtmEvents> events;
    if (SUCCEEDED(m_container->QueryInterface(IID_IDtmEvents, reinterpret_cast<void**>(&events))) && events)
        fn(events);
}

void DTMBO::NotifyParamChanged(DevParam* p)
{
    // Name, value and states are read once before the loop, so each presentation object is told
    // the same thing even if one of them changes the parameter in its callback.
    CComBSTR name(p->name().GetString());
    CComVariant value(p->variantvalue());
    CComBSTR storage(ParamStatusName(p->storagestatus()));
    CComBSTR devstat(ParamStatusName(p->devicestatus()));
    ForEachPO([&](IDtmOrvPO* po) {
        po->OnParamChanged(name, alldbsrc, value, storage, p->storagestatus(), devstat, p->devicestatus());
    });
}

void DTMBO::NotifyOnline(bool online)
{
    // Presentation objects hear of the change first, then the frame, which recognises the instance
    // by its system tag.
    ForEachPO([online](IDtmOrvPO* po) { po->OnOnlineStateChanged(Vb(online)); });
    CComBSTR tag(m_systemTag.GetString());
    DtmEvent([&](IDtmEvents* e) { e->OnOnlineStateChanged(tag, Vb(online)); });
}

HRESULT DTMBO::IFdtDialog_UserDialog(const OLECHAR* title, CString text, int kind, int* answer)
{
    // Lets a caller that needs no answer pass null; the code below can then write the answer
    // without testing for it.
    int dummy = 0;
    if (!answer)
        answer = &dummy;
    *answer = 0;
    CComPtr<IFdtDialog> dialog;
    if (m_container)
        m_container->QueryInterface(IID_IFdtDialog, reinterpret_cast<void**>(&dialog));
    if (dialog) {
        CComBSTR header(title ? title : u"");
        CComBSTR message(text.GetString());
        LONG a = 0;
        const HRESULT hr = dialog->UserDialog(header, message, kind, &a);
        *answer = static_cast<int>(a);
        return hr;
    }
    // Without the frame's dialog the platform's user agent answers.
    const int button = AfxMessageBox(text.GetString(), kind == 1 ? MB_YESNO : MB_OK);
    *answer = kind == 1 ? (button == IDYES ? 1 : 0) : 1;
    return S_OK;
}

// ---- connection --------------------------------------------------------------------------

void DTMBO::FinishConnect(bool success)
{
    m_connectPending = false;
    if (!success) {
        // A refused connection leaves m_state alone: only the online flag, the communication
        // status and the pending mark are reset.
        SetOnline(false);
        SetCommunicationStatus(0xFFFF);
        Refuse(FDT_E_NOTCONNECTED, "the device did not accept the connection");
        return;
    }
    // Online state, communication and m_state are set before the hooks run, because uploads and
    // downloads are refused while the instance is offline.
    SetOnline(true);
    SetCommunicationStatus(0);
    Comm().Attach(m_commReference);
    m_state = dtmboConnected;
    // The uploads the connection's hooks queue are its connect uploads.
    const uint64_t queuedBefore = m_uploadsQueued;
    CString message(kSensorCheckMessage);
    // The hook may rewrite the message. When it returns false the user decides, and any answer but
    // 1 disconnects before OnDTMBOCommunicationSet runs and before anyone is told of a connection.
    if (!OnDTMBOCommunicationSetCheck(message)) {
        int answer = 0;
        IFdtDialog_UserDialog(u"", message, 1, &answer);
        if (answer != 1) {
            Disconnect();
            return;
        }
        // A user who connects in spite of the mismatch gets a full upload, so that the cache
        // follows the device actually attached.
        m_uploadAfterConnect = true;
    }
    OnDTMBOCommunicationSet();
    // Notes the running number of the last connect upload. If 5 were queued before and the hooks
    // add 2, the mark is 7, and OnDTMBOExchangeDone finishes the connect phase when it has served
    // number 7.
    if (m_uploadsQueued > queuedBefore)
        m_connectUploadsEnd = m_uploadsQueued;
    m_reconnect = false;
    NotifyOnline(true);
    // The upload is posted so that it starts only after this method has returned. Without a window
    // the wish stays set.
    if (m_uploadAfterConnect && GetMsgWindow()) {
        m_uploadAfterConnect = false;
        ::PostMessage(GetMsgWindow(), kDTMBOMsgUploadAll, 0, 0);
    }
    StartCyclicTimer();
}

void DTMBO::FinishDisconnect()
{
    // Read before the flag is cleared below, because only a connection that really existed is
    // announced as ended; an attempt that was still pending ends quietly.
    const bool wasOnline = IsOnline();
    m_cyclicFailing = false;
    m_disconnectPending = false;
    m_connectPending = false;
    SetOnline(false);
    SetCommunicationStatus(0xFFFF);
    Comm().Detach();
    m_commReference.Empty();
    // Only a connected instance steps back, and how far depends on whether it still holds a
    // channel. One that is being released keeps its state.
    if (m_state == dtmboConnected)
        m_state = m_channel ? dtmboCommunicationSet : dtmboConfigured;
    if (GetMsgWindow())
        ::KillTimer(GetMsgWindow(), kDTMBOCyclicTimer);
    if (wasOnline) {
        OnDTMBODisconnectDone();
        NotifyOnline(false);
    }
}

void DTMBO::StartCyclicTimer()
{
    HWND w = GetMsgWindow();
    // A release that waits for an exchange has stopped the timer for good.
    if (!w || !IsOnline() || m_releasePending)
        return;
    // The timer runs only while some presentation object has registered cyclic names. Setting it
    // again under the same number replaces the interval and does not add a second timer.
    const bool any = std::any_of(m_pos.begin(), m_pos.end(), [](const AttachedPO& p) { return !p.cyclic.empty(); });
    if (any)
        ::SetTimer(w, kDTMBOCyclicTimer, static_cast<UINT>(m_onlineDelay), nullptr);
    else
        ::KillTimer(w, kDTMBOCyclicTimer);
}

// ---- uploads and downloads -----------------------------------------------------------------

HRESULT DTMBO::DeviceFailure()
{
    // A device that answered refused: the request ran. No communication at all: not connected.
    return (m_doc.GetCommReturnCode() & 0xFFFF) == 0xFFFF ? FDT_E_NOTCONNECTED : S_OK;
}

std::vector<CString> DTMBO::AllUploadNames() const
{
    std::vector<CString> names;
    for (int i = 0, n = GetParameterCount(); i < n; ++i) {
        // A full upload takes just the parameters that are marked for every upload and can be
        // read; the others keep their cached value unless an answer happens to carry them.
        const DevParam* p = GetParameterAt(i);
        if (p->uploadbehaviour() == uploadEveryTime && p->isreadable())
            names.push_back(p->name());
    }
    return names;
}

HRESULT DTMBO::UploadNames(const std::vector<CString>& names, VARIANT_BOOL* result)
{
    // Set first, so that a refusal for a missing connection also leaves a defined result.
    if (result)
        *result = VARIANT_FALSE;
    if (!IsOnline())
        return Refuse(FDT_E_NOTCONNECTED, "the device is not connected");
    CStringArray list;
    for (const CString& n : names)
        list.Add(n);
    // The answers may refresh more parameters than the list names: each whose actual or device
    // value the upload changed is told to the presentation objects.
    struct Before {
        DevParam* param;
        CComVariant actual, device;
        bool hadDevice;
    };
    std::vector<Before> before;
    // Remembers the actual and device value of the whole set, not only of the listed names, since
    // any of them may change.
    for (int i = 0, n = GetParameterCount(); i < n; ++i) {
        DevParam* p = GetParameterAt(i);
        before.push_back({p, CComVariant(p->variantvalue()), CComVariant(p->devicevalue()), p->hasdevicevalue()});
    }
    // 1 stands for a running upload and 2 for a running download; 0 means that neither is under
    // way.
    m_upDownloadState = 1;
    const bool ok = m_doc.LoadDeviceParameters(list, false, true);
    m_upDownloadState = 0;
    // Runs after a failed upload too, so values that arrived before the failure are still
    // announced.
    for (const Before& b : before)
        if (!SameValue(b.param->variantvalue(), b.actual) || b.param->hasdevicevalue() != b.hadDevice ||
            !SameValue(b.param->devicevalue(), b.device))
            NotifyParamChanged(b.param);
    if (result)
        *result = Vb(ok);
    // When the device answered but refused, the call returns S_OK with a false result, and the
    // reason is recorded all the same. Callers must look at the result as well as the HRESULT.
    if (!ok)
        return Refuse(DeviceFailure(), GetAppInfo()->GetErrorInstance()->_GetError());
    return Succeed();
}

HRESULT DTMBO::DownloadNames(const std::vector<CString>& names, bool onlyModified, VARIANT_BOOL* result)
{
    if (result)
        *result = VARIANT_FALSE;
    if (!IsOnline())
        return Refuse(FDT_E_NOTCONNECTED, "the device is not connected");
    CStringArray list;
    for (const CString& n : names) {
        const DevParam* p = GetParameter(n.GetString());
        // Unknown and unwritable names are dropped silently, so a caller can pass a wide list and
        // leave the selection to this loop.
        if (!p || !p->iswritable())
            continue;
        const DownloadBehaviour b = p->downloadbehaviour();
        if (b == nodownload || b == nodownloadcmd)
            continue;
        // Leaves out unchanged values only when the caller asked for modified ones. With
        // 'onlyModified' false, a parameter marked onlyIfChanged is written even if it is
        // unmodified.
        if (b == onlyIfChanged && onlyModified && !p->ismodified())
            continue;
        list.Add(n);
    }
    // Nothing left to write counts as success, and the device is not addressed.
    if (list.GetSize() == 0) {
        if (result)
            *result = VARIANT_TRUE;
        return Succeed();
    }
    m_upDownloadState = 2;
    const bool ok = m_doc.SaveDeviceParameters(list, true);
    m_upDownloadState = 0;
    if (result)
        *result = Vb(ok);
    if (!ok)
        return Refuse(DeviceFailure(), GetAppInfo()->GetErrorInstance()->_GetError());
    return Succeed();
}

bool DTMBO::ClassCommandInUse(DevCmd& command, bool writes)
{
    // A command with an index is judged together with that index and the direction; without one,
    // the number alone decides.
    return command.hasindex() ? CheckCommandIndex(command.number(), static_cast<BYTE>(command.index()), writes)
                              : CheckCommand(command.number());
}

void DTMBO::OnExchangeProgress(const DevProgress& p)
{
    // Cyclic reads are kept out of the progress display, which would otherwise flicker on each
    // tick. A total of zero is stopped here, before the division.
    if (!m_progressEvents || m_cyclicReading || p.total <= 0)
        return;
    // 'done' counts the step now running, so one is taken off: step 3 of 8 shows (3 - 1) * 100 / 8
    // = 25. Only the finished report shows 100.
    const short percent = static_cast<short>(p.finished ? 100 : (p.done - 1) * 100 / p.total);
    CString title = m_progressTitle;
    if (title.IsEmpty())
        title = p.upload ? "Reading parameters from the device" : "Writing parameters to the device";
    CString text;
    text.Format("%s: %d of %d", title.GetString(), p.done, p.total);
    CComBSTR tag(m_systemTag.GetString());
    CComBSTR line(text.GetString());
    // The flag has opposite senses: the frame is told that progress is still going on, the
    // presentation objects that it is finished.
    DtmEvent([&](IDtmEvents* e) { e->OnProgress(tag, line, percent, Vb(!p.finished)); });
    ForEachPO([&](IDtmOrvPO* po) { po->OnExchangeParamProgress(percent, Vb(p.finished)); });
}

void DTMBO::OnExchangeCancelled(bool upload)
{
    ForEachPO([upload](IDtmOrvPO* po) { po->OnCancelIODone(Vb(upload)); });
}

bool DTMBO::UploadParameterList(const CStringList* names, DevCommRequestInfo* request, bool flag,
                                DevCommRequestResult* result)
{
    // The base class only queues the request. It is counted for FinishConnect and served later by
    // OnDTMBOExchangeDone, once the posted message arrives, so a true return does not mean that
    // the values are in.
    const bool queued = DevCmdSet::UploadParameterList(names, request, flag, result);
    if (queued)
        ++m_uploadsQueued;
    if (queued && GetMsgWindow())
        ::PostMessage(GetMsgWindow(), kDTMBOMsgExchangeDone, 0, 0);
    return queued;
}

// ---- the hidden window's handlers ----------------------------------------------------------

int DTMBO::GetHandledMessageCount(UINT msg) const
{
    auto it = m_handled.find(msg);
    return it == m_handled.end() ? 0 : it->second;
}

LRESULT DTMBO::OnDTMBOTimer(UINT msg, WPARAM wParam, LPARAM, BOOL& handled)
{
    // Timers with another number are left to the next handler and are not counted.
    if (wParam != kDTMBOCyclicTimer) {
        handled = FALSE;
        return 0;
    }
    ++m_handled[msg];
    // A tick can still arrive after the connection has gone, so the timer is stopped from here as
    // well.
    if (!IsOnline()) {
        ::KillTimer(GetMsgWindow(), kDTMBOCyclicTimer);
        return 0;
    }
    // Paused measurements are not read; an exchange that runs goes first (the timer comes again).
    if (Comm().DynamicPaused() || Comm().ExchangeRunning())
        return 0;
    // A read may detach presentation objects: each is looked up again after its read.
    std::vector<CString> readers;
    for (const AttachedPO& po : m_pos)
        if (!po.paused && !po.cyclic.empty())
            readers.push_back(po.ocxId);
    for (const CString& ocx : readers) {
        CComBSTR id(ocx.GetString());
        AttachedPO* po = FindPO(id);
        // An earlier read in this same tick may have detached, paused or emptied this reader, or
        // paused the measurements altogether.
        if (!po || po->paused || po->cyclic.empty() || Comm().DynamicPaused())
            continue;
        // The names are copied because 'po' may no longer be valid once the read has started.
        CStringArray list;
        for (const CString& n : po->cyclic)
            list.Add(n);
        // A failed read leaves the cache as it was; the frame hears of it once, not on every
        // tick, until a read succeeds again.
        m_cyclicReading = true;
        const bool ok = m_doc.LoadDeviceParameters(list, false, true);
        m_cyclicReading = false;
        if (!ok) {
            if (!m_cyclicFailing) {
                m_cyclicFailing = true;
                CComBSTR tag(m_systemTag.GetString());
                CString text = "The cyclic reading of the device failed";
                if (const CString why = m_doc.GetCommErrorMessage(); !why.IsEmpty())
                    text += ": " + why;
                CComBSTR message(text.GetString());
                DtmEvent([&](IDtmEvents* e) { e->OnErrorMessage(tag, message); });
            }
            continue;
        }
        m_cyclicFailing = false;
        if (IsTracing(traceOnlineParameter))
            Trace(traceOnlineParameter, "Online parameters read: " + ValuesText(*this, list));
        // The pointer from before the read may be stale, so the object is looked up again by its
        // identifier.
        po = FindPO(id);
        // The local smart pointer keeps the callback alive through the call, even if the object
        // detaches itself in it.
        if (po && po->callback)
            CComPtr<IDtmOrvPO>(po->callback)->OnRegisteredParametersChanged(po->cycle);
    }
    return 0;
}

LRESULT DTMBO::OnDTMBOClosePO(UINT msg, WPARAM wParam, LPARAM, BOOL&)
{
    ++m_handled[msg];
    // wParam is a position in m_pos at the time of posting; a position past the end, left by
    // objects detached since, is ignored.
    if (wParam >= m_pos.size())
        return 0;
    // Both identifiers are copied before the frame is called, because closing the control may
    // change m_pos.
    const CString invokeId = m_pos[wParam].invokeId;
    CComBSTR ocx(m_pos[wParam].ocxId.GetString());
    if (m_container) {
        CComBSTR id(invokeId.GetString());
        VARIANT_BOOL ok = VARIANT_FALSE;
        m_container->CloseActiveXControlRequest(id, &ok);
    }
    IDtmOrvBO_Detach(ocx, 0);
    return 0;
}

LRESULT DTMBO::OnDTMBODisconnect(UINT msg, WPARAM, LPARAM, BOOL&)
{
    ++m_handled[msg];
    Disconnect();
    return 0;
}

LRESULT DTMBO::OnDTMBOExchangeDone(UINT msg, WPARAM, LPARAM, BOOL&)
{
    ++m_handled[msg];
    // Device commands that ran report their end.
    std::vector<std::pair<DeviceCommand, bool>> commands;
    // Swapping empties the member before the callbacks run, so a command that finishes during them
    // is kept for the next message and the loop is not disturbed.
    commands.swap(m_commandsDone);
    for (const auto& done : commands) {
        const DeviceCommand cmd = done.first;
        const bool ok = done.second;
        ForEachPO([cmd, ok](IDtmOrvPO* po) { po->OnDeviceCommandFinished(cmd, Vb(ok)); });
    }
    DevUploadRequest r;
    bool all = true;
    bool any = false;
    // Empties the whole queue in one go. Messages posted for the same requests then find nothing,
    // leave 'any' false and report no second end.
    while (TakeUploadRequest(r)) {
        any = true;
        CStringArray list;
        std::set<const DevParam*> listed;
        for (const CString& n : r.names) {
            list.Add(n);
            listed.insert(GetParameter(n.GetString()));
        }
        // The answers carry more parameters than the list names (the connect upload's write
        // protection comes with the range): a change of another one, still to be downloaded,
        // stays the instance's.
        std::vector<std::pair<DevParam*, CComVariant>> pending;
        for (int i = 0, n = GetParameterCount(); i < n; ++i)
            if (DevParam* p = GetParameterAt(i); p->ismodified() && !listed.count(p))
                pending.emplace_back(p, CComVariant(p->variantvalue()));
        m_progressTitle = r.request ? r.request->GetText() : CString();
        // A request that comes up while offline is not dropped: it is answered as failed, so its
        // sender is not left waiting.
        const bool ok = IsOnline() && m_doc.LoadDeviceParameters(list, false, true);
        m_progressTitle.Empty();
        // A pending change is put back only where the upload cleared its modified mark. The mark
        // is set again so that the value is still due for download.
        for (auto& [p, value] : pending)
            if (!p->ismodified() && p->variantvalue(value))
                p->setmodified(true);
        all = all && ok;
        // The result is written through the requester's pointer, so that record must live until
        // its request has been served.
        if (r.result) {
            r.result->done = true;
            r.result->success = ok;
            r.result->commStatus = m_doc.GetCommReturnCode();
            r.result->message = m_doc.GetCommErrorMessage();
        }
        if (r.request && r.request->GetFlag())
            OnDTMBOCommRequestDone(r.request->GetId(), r.request->GetText());
        r = DevUploadRequest();
        // The documents take the identification once the last connect upload is in.
        if (++m_uploadsServed == m_connectUploadsEnd) {
            m_connectUploadsEnd = 0;
            FDTXmtrDoc::InitializeDocumentsOn(this);
            // The presentation objects follow the device they now know (their trees, above all).
            ForEachPO([all](IDtmOrvPO* po) { po->OnAfterConnectUploadFinished(Vb(all)); });
        }
    }
    // One report covers the whole batch, and a single failed request makes it a failure.
    if (any)
        OnDTMBODataEchangeDone(true, all);
    return 0;
}

LRESULT DTMBO::OnDTMBOUploadAll(UINT msg, WPARAM, LPARAM, BOOL&)
{
    ++m_handled[msg];
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Only the boolean is used, and it is false when the instance is offline as well as when the
    // device refuses.
    UploadNames(AllUploadNames(), &ok);
    m_initialUploadAllDone = ok == VARIANT_TRUE;
    // The data set is marked as uploaded only after a complete success; a failed attempt leaves an
    // earlier mark in place.
    if (m_initialUploadAllDone)
        SetSetting("DataSetUploaded", 1);
    // The documents are initialised and the end is reported after a failure too, so that
    // presentation objects waiting for the upload can go on.
    FDTXmtrDoc::InitializeDocumentsOn(this);
    OnDTMBODataEchangeDone(true, ok == VARIANT_TRUE);
    return 0;
}

LRESULT DTMBO::OnDTMBOSetDelayTime(UINT msg, WPARAM wParam, LPARAM, BOOL&)
{
    ++m_handled[msg];
    // wParam carries the interval in milliseconds and is subject to the lower limit set there.
    OnLineParameterDelay(static_cast<int>(wParam));
    return 0;
}

}  // namespace OrvFDT
