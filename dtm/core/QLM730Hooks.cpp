/*
 * Answers the framework's questions about the device and steers what happens around a connection.
 * The sensor byte is the shared state: initialization takes it from the version record, a settings
 * change replaces it with SENPLT, the connection check compares it with the record, and a
 * disconnect writes it back to SENPLT. Connecting queues an upload whose completion returns to
 * OnDTMBOCommRequestDone, where the range's download behaviour and the classification text are set
 * from the parameters. The free functions at the end decide which device commands are in use.
 */
#include "dtm/core/QLM730Hooks.h"

#include <new>

#include "platform/mfc/modulestate.h"
#include "platform/win32/text.h"

using OrvFDT::DevCmd;
using OrvFDT::DevCmdSet;
using OrvFDT::DevParam;

namespace {

// Resource string ids.
constexpr int kClassificationList = 28641;  // sensor code~classification text~...
constexpr int kConnectUploadText = 34726;   // shown while the connect upload runs

// The user-function request of the connect upload; its completion comes back to
// OnDTMBOCommRequestDone with this id.
constexpr int kConnectUploadRequest = 1;

// The upper two bits of a sensor byte take no part in comparing or classifying.
constexpr BYTE kSensorCodeMask = 0x3F;
constexpr int kSensorByte = 9;  // of the command set's version record

// Later steps depend on some of these: SENPLT gives the classification, CONFIGMODE the download
// behaviour of the range, NUMPAIRS the characterization commands in use.
constexpr const char* kConnectUpload[] = {"SENPLT",  "SERNO",    "MODELCODE", "WPROTECT",   "TAGNMB",
                                          "FW_REV_EXT", "FINASS", "REVMIN",    "DIAGER",     "NUMPAIRS",
                                          "TAGNMBL", "CONFIGMODE", "LCURRMODE", "ALMLEVEL"};
// CONFIGMODE is not read again on a reconnect, so the completion hook then works with the value
// the parameter already holds.
constexpr const char* kReconnectUpload[] = {"SENPLT", "SERNO"};

// The range values the transmitter sets itself in auto-range mode.
constexpr const char* kRangeParameters[] = {"URV", "LRV", "EGUULRV"};

// A text into a parameter, marked as its default value; false when the parameter is missing
// or refuses the text.
bool SetDefaultText(DevParam* p, const CString& text, bool actual)
{
    // The value must be accepted before it is marked; otherwise the old value would become the
    // default.
    if (!p || !p->variantvalue(CComVariant(text.GetString())))
        return false;
    p->setasdefaultvalue();
    if (actual)
        p->setasactualvalue();
    return true;
}

// "%.1f" of a number held in a variant; "" when it holds none.
CString OneDecimal(const VARIANT& v)
{
    CComVariant d;
    CString text;
    // A failed conversion leaves the text empty; 12.34 gives "12.3".
    if (SUCCEEDED(VariantChangeType(&d, &v, 0, VT_R8)))
        text.Format("%.1f", d.dblVal);
    return text;
}

// "0x" followed by nothing but hexadecimal digits, at most eight.
bool ParseCommandName(const CString& name, unsigned& value)
{
    const std::string_view s = name.View();
    // Eight digits at most keep the value within 32 bits, so the shifts below lose nothing. An
    // upper-case "0X" is refused.
    if (s.size() < 3 || s.size() > 10 || s[0] != '0' || s[1] != 'x')
        return false;
    value = 0;
    for (char c : s.substr(2)) {
        const int digit = orvplat::HexDigitValue(c);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<unsigned>(digit);
    }
    return true;
}

}  // namespace

// The output is written only on success. Callers that ignore the result, such as
// UpdateClassification, therefore set their byte to 0 first.
bool QLM730Hooks::ByteOf(const VARIANT& value, BYTE& out)
{
    CComVariant b;
    // An empty variant would convert to 0 without an error and pass for a real byte, so it is
    // turned away first. A number such as 300 fails the conversion and is not truncated.
    if (value.vt == VT_EMPTY || FAILED(VariantChangeType(&b, &value, 0, VT_UI1)))
        return false;
    out = b.bVal;
    return true;
}

// ---- identity, files and functions ---------------------------------------------------------

int QLM730Hooks::OnDTMBOConstruct() { return 0; }

CString QLM730Hooks::OnDTMBOGetFamilyString() { return "Sondrix"; }

void QLM730Hooks::OnDTMBOSetTagName(CString tag)
{
    SetDefaultText(GetParameter("TAGNMB"), tag, false);
}

CString QLM730Hooks::OnDTMBOGetTagName()
{
    const DevParam* p = GetParameter("TAGNMB");
    return p ? p->FormatValue(p->variantvalue()) : CString("??");
}

void QLM730Hooks::OnDTMBOSetText(CString) {}

CString QLM730Hooks::OnDTMBOGetText() { return CString(); }

CString QLM730Hooks::OnDTMBOGetDocumentationFile()
{
    // Beamlink2 shares the HART documentation.
    switch (buscategory()) {
    case bcHart:
    case bcBeamlink2: return "sdrx730\\qlm730hartdocumentation.xml";
    default: return CString();
    }
}

void QLM730Hooks::OnDTMBOInitialize()
{
    // Starts equal to the byte OnDTMBOCommunicationSetCheck compares it with, so that check passes
    // until one of the two changes.
    m_byStoredSensor = version()[kSensorByte];
    OnCheckParamInUse(&CheckParamInUse);
    OnUploadSpecialParam(&UploadSpecialParam);
    OnLineParameterDelay(2500);
}

void QLM730Hooks::OnDTMBOGetDtmInfo(OrvFDT::DTMInfo& info)
{
    info.m_strVersion = "1.1.2";
    // If the text does not parse, a fixed fallback date with valid status takes its place.
    if (!info.m_date.ParseDateTime("May 16 2018", 0, 9)) {
        info.m_date.SetDate(2002, 1, 1);
        info.m_date.SetStatus(COleDateTime::valid);
    }
    info.m_strName = "Sondrix 730 DTM";
    info.m_strVendor = "Orvelle Halvern";
    info.m_strManufacturerId = "ORVELLE-HALVERN";
}

bool QLM730Hooks::OnDTMBOLoadDefaults()
{
    CString path;
    path.Format("sdrx730\\def%s%s", "734sa", DefaultFileSuffix());
    LoadDefaultFile(path, true);  // the framework reports its failures

    LONG manufacturer = 0, deviceType = 0, subDeviceType = 0;
    int count = 0;
    GetDtmDeviceTypeIDs(manufacturer, deviceType, subDeviceType, count);
    DevParam* id = GetParameter("DEVTYPEID");
    // Only the low four bits of the device type are stored: 0x2E becomes 0x0E. This comes after
    // the default file is loaded, so it overrides a value from there.
    if (!id || !id->variantvalue(CComVariant(static_cast<BYTE>(deviceType & 0x0F))))
        return false;
    id->setasdefaultvalue();
    // A fixed starting text; UpdateClassification later replaces it with the one for the sensor
    // code.
    return SetDefaultText(GetParameter("_DTMClassification"), "Level (734SA)", true);
}

CString QLM730Hooks::OnDTMBOGetDtmParameterFile()
{
    switch (buscategory()) {
    case bcHart: return "sdrx730\\qlm730HartDtmParameter.xml";
    case bcBeamlink2: return "sdrx730\\qlm730Beamlink2DtmParameter.xml";
    default: return CString();
    }
}

CString QLM730Hooks::OnDTMBOGetDevParameterFile()
{
    switch (buscategory()) {
    case bcHart: return "sdrx730\\qlm730hartdevparameter.xml";
    case bcBeamlink2: return "sdrx730\\qlm730beamlink2devparameter.xml";
    default: return CString();
    }
}

CString QLM730Hooks::OnDTMBOGetActiveXProgId(int functionId)
{
    // The ids must match those OnDTMBOGetFunctions puts into its records.
    switch (functionId) {
    case 2: return "Orvfdtqlm730_3l.QLM730POOCX";
    case 3: return "Orvfdtqlm730_3l.QLM730PO2OCX";
    default: return CString();
    }
}

CString QLM730Hooks::OnDTMBOGetNavigationFile() { return "sdrx730\\qlm730navigation.xml"; }

CString QLM730Hooks::OnDTMBOGetAdditionalText() { return CString(); }

bool QLM730Hooks::OnDTMBOGetFunctions(eFDTOperationPhase, bool, eFDTUserLevel level, LONG,
                                      OrvFDT::DTMFunctionCallback* functions)
{
    if (!functions)
        return false;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Function 2 opens the main presentation object, function 3 the settings one.
    const auto record = [](const char* name, int id, int applicationIds) {
        OrvFDT::DTMFunctionRecord r;
        r.m_strName = name;
        r.m_strLabel = name;
        r.m_nFunctionId = id;
        r.m_nApplicationIdMask = applicationIds;
        r.m_nHasGui = 1;
        r.m_nEnabled = 1;
        return r;
    };
    functions->AddFunction(true, false, record("Main Operation", 2, 1));
    // The settings function is listed only for user levels above maintenance.
    if (level > fdtMaintenance)
        functions->AddFunction(false, true, record("DTM Settings", 3, 0));
    return true;
}

bool QLM730Hooks::OnDTMBOQuery() { return true; }

bool QLM730Hooks::OnDTMBOInvokeFunction(LONG, CString, eFDTApplicationId, eFDTOperationPhase, eFDTUserLevel, bool)
{
    return false;
}

bool QLM730Hooks::OnDTMBOQueryValue(int) { return true; }

CString QLM730Hooks::OnDTMBOGetHelpfile() { return "sdrx730.chm"; }

bool QLM730Hooks::OnDTMBOQueryState(int) { return true; }

bool QLM730Hooks::OnDTMBOOpenActiveXControlRequest(CString, int*, eFDTOperationPhase*, eFDTApplicationId*)
{
    return false;
}

bool QLM730Hooks::OnDTMBOTrendParameterHandling(VARIANT_BOOL trend, BSTR name, BSTR, VARIANT minimum,
                                                VARIANT maximum)
{
    const CString minText = OneDecimal(minimum);
    const CString maxText = OneDecimal(maximum);
    const CString n(name);
    if (n.IsEmpty())
        return false;
    // A name that matches no parameter is not an error: nothing is set and the answer is still
    // true. Only an empty name gives false.
    if (DevParam* p = GetParameter(n.GetString())) {
        // Only VARIANT_TRUE itself, which is -1, switches the trend on; a plain 1 would switch it
        // off.
        p->settrend(trend == VARIANT_TRUE);
        p->SetMinVal(minText);
        p->SetMaxVal(maxText);
    }
    return true;
}

void QLM730Hooks::OnDTMBOCParameterDescription()
{
    if (DevParam* p = GetParameter("MEAS1"))
        p->setdescription("PV (OUT)");
    if (DevParam* p = GetParameter("MEAS2"))
        p->setdescription("Electronic Temperature");
    // Code page 1252: the superscripts two and three.
    if (DevParam* p = GetParameter("GRAVITY"))
        p->SetUnitStr("m/s\xB2");
    // A hexadecimal escape swallows any hex digits that follow it, so the superscript has to end
    // its literal.
    if (DevParam* p = GetParameter("DISVOL"))
        p->SetUnitStr("cm\xB3");
}

bool QLM730Hooks::UpdateClassification()
{
    const DevParam* sensor = GetParameter("SENPLT");
    if (!sensor)
        return false;
    BYTE code = 0;
    // A value that is no byte leaves the code at 0, and the text for code 0 is then looked up.
    ByteOf(sensor->variantvalue(), code);
    CString list;
    if (OrvFDT::ResourceManager* rm = GetResourceManager())
        rm->LoadString(kClassificationList, list);
    // Masking comes first, so a SENPLT of 0x4C is looked up as sensor code 12.
    const CString text = OrvFDT::ResourceTokenizerWithCode(code & kSensorCodeMask, list);
    return SetDefaultText(GetParameter("_DTMClassification"), text, true);
}

// ---- connection and upload -----------------------------------------------------------------

bool QLM730Hooks::OnDTMBOCommunicationSetCheck(CString& message)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const BYTE described = version()[kSensorByte];
    // Bytes that differ only in the upper two bits agree: 0x4C and 0x0C both give 12.
    if ((m_byStoredSensor & kSensorCodeMask) == (described & kSensorCodeMask))
        return true;
    // The framework's text holds the two numbers' places; it is never used as a raw format.
    CString text;
    // The message is input and output: it arrives as the framework's text and leaves with both
    // full bytes filled in, the record's first. If formatting fails, the text is kept as it came.
    if (!OrvFDT::FormatTwoUnsigned(message, described, m_byStoredSensor, text))
        text = message;
    message = text + " If yes, do device upload afetr connect is done.";
    return false;
}

bool QLM730Hooks::OnDTMBOCommunicationSet()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CStringList names;
    // A reconnect asks for the sensor and serial number only; both lists go out under the same
    // request id.
    if (GetReconnectFlag())
        for (const char* n : kReconnectUpload)
            names.AddTail(n);
    else
        for (const char* n : kConnectUpload)
            names.AddTail(n);
    CString text;
    if (OrvFDT::ResourceManager* rm = GetResourceManager())
        rm->LoadString(kConnectUploadText, text);
    auto* request = new (std::nothrow) OrvFDT::DevCommRequestInfoUserfunction(kConnectUploadRequest, text, true);
    const bool queued = UploadParameterList(&names, request, false, nullptr);
    // Classifies by the SENPLT value held at this moment; the completion hook repeats it once the
    // upload is done. Its result is ignored, so the answer tells only whether the upload was
    // accepted.
    UpdateClassification();
    return queued;
}

bool QLM730Hooks::OnDTMBOCommRequestDone(int requestId, CString)
{
    if (requestId != kConnectUploadRequest)
        return true;
    // A missing or unreadable CONFIGMODE counts as 0, which leaves the range parameters writable
    // when changed.
    BYTE mode = 0;
    if (const DevParam* p = GetParameter("CONFIGMODE"))
        ByteOf(p->variantvalue(), mode);
    // In auto-range mode the transmitter sets its range itself: the DTM must not write it.
    const DownloadBehaviour b = mode == 1 ? nodownload : onlyIfChanged;
    for (const char* n : kRangeParameters)
        SetParameterDownloadBehavior(n, b);
    // The connect upload has read the device's sensor: classify by it now.
    UpdateClassification();
    return true;
}

bool QLM730Hooks::OnDTMBODisconnectDone()
{
    DevParam* p = GetParameter("SENPLT");
    // Puts the sensor byte of the settings back over the one the connect upload read, upper bits
    // included.
    if (!p || !p->variantvalue(CComVariant(m_byStoredSensor)))
        return false;
    p->setasdefaultvalue();
    return true;
}

bool QLM730Hooks::OnDTMBODTMSettingChanged()
{
    const DevParam* p = GetParameter("SENPLT");
    BYTE value = 0;
    // On failure the stored byte keeps its former value, so the next connection check still
    // compares against that.
    if (!p || !ByteOf(p->variantvalue(), value))
        return false;
    m_byStoredSensor = value;
    return true;
}

// ---- command checks ------------------------------------------------------------------------

bool QLM730CheckCommand(int command) { return command == 208 || command == 209; }

// Command numbers are decimal here and hexadecimal in CheckParamInUse, where 198 appears as 0xC6.
bool QLM730CheckCommandIndex(int command, BYTE index, bool flag) { return flag && command == 198 && index == 0x60; }

// All four pointers are written without a test, so the caller must pass valid ones.
bool QLM730DeviceStatusLayout(VARIANT_BOOL* historical, VARIANT_BOOL* category, VARIANT_BOOL* description,
                              VARIANT_BOOL* action)
{
    *historical = VARIANT_TRUE;
    *category = VARIANT_TRUE;
    *description = VARIANT_TRUE;
    *action = VARIANT_TRUE;
    return true;
}

// Splits the command's name into number and index and decides by both: "0x8224" gives number 0x82
// and index 0x24, which is in use. A missing argument or a name of another form counts as not in
// use.
bool CheckParamInUse(DevCmdSet* cmdset, DevCmd* cmd)
{
    unsigned value = 0;
    if (!cmdset || !cmd || !ParseCommandName(cmd->name(), value))
        return false;
    // The number is not masked to a byte, so a name above 0xFFFF, such as 0x18224, gives 0x182 and
    // matches no case.
    const unsigned number = value >> 8;
    const unsigned index = value & 0xFF;
    switch (number) {
    case 0xC5:
    case 0xC6: {
        // The characterization points below the number of pairs.
        const DevParam* pairs = cmdset->GetParameter("NUMPAIRS");
        // Without the parameter, indexes 0 to 31 count as in use.
        if (!pairs)
            return index < 32;
        BYTE n = 0;
        // Indexes start at 0: with five pairs, 0xC504 is in use and 0xC505 is not. An unreadable
        // count puts no point in use.
        return QLM730Hooks::ByteOf(pairs->variantvalue(), n) && index < n;
    }
    case 0xE2: return true;
    case 0x82: return index == 0x21 || index == 0x24 || index == 0x91 || index == 0x92;
    case 0x83: return index == 0x24;
    case 0x88: {
        // The confirmation blocks are read only while the confirmation screen asks for them.
        const auto* bo = dynamic_cast<const OrvFDT::DTMBO*>(cmdset);
        // A command set that is not a business object fails the cast and answers false.
        return bo && bo->GetConfirmationUpdate();
    }
    default: return false;
    }
}

bool UploadSpecialParam(DevCmdSet*, DevParam*, BYTE*, int, BYTE*, int) { return true; }
