// The parameter-file check of the business objects: every parameter file the framework loads
// is copied line by line to a "__" file beside it, and the framework loads the copy. A file of
// the HART 5 device generation (device type 5) is converted on the way, once the engineer
// agrees: the device type becomes 16135, files of the sister product line (version below 6)
// are refused, and the values of 27 variables are converted straight into the parameter model
// while their elements stay out of the copy.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dtm/core/QLM730Hooks.h"
#include "platform/win32/fileio.h"

using OrvFDT::DevParam;

namespace {

constexpr const char* kMarker = "deviceTypeId=\"5\"";
constexpr const char* kMarkerReplacement = "deviceTypeId=\"16135\"";
constexpr const char* kVersion = "version=";
constexpr size_t kVersionFrom = 30;  // where the version attribute stands in the device-type element
constexpr const char* kVariableStart = "<fdt:DtmVariable";
constexpr const char* kVariablesStart = "<fdt:DtmVariables";
constexpr const char* kVariableEnd = "</fdt:DtmVariable>";

constexpr const char* kQuestion = "You are using data from a HART5 device. Do you want to continue?";
constexpr const char* kSisterProduct =
    "The HART5 device is a Kordane device, cloning to a Sondrix device is not supported!";

constexpr const char* kConverted[] = {"DEVTYPEID", "SENTYP",   "SERNO",    "EGUUSL",   "XFERFCT",  "EGUULRV",
                                      "FAULTS",    "FSCTRL",   "FSLEVEL",  "EGUSRC",   "EGUDEST",  "DIAEXT",
                                      "DVENTMAT",  "SEALTYP",  "SEALFF",   "SEALIMAT", "PROCONN",  "CAPTYP",
                                      "LFREQ",     "CHARPV",   "UXMTREGU", "UXMTRVAR", "LXMTREGU", "LXMTRVAR",
                                      "ALMLIMIT",  "OUT_UNIT", "ALMLEVEL"};

constexpr size_t kAlarmLevelText = 63;  // characters of the HART 5 ALMLEVEL text taken
constexpr int kAlarmLevels = 32;
constexpr BYTE kUnitCodeHart5 = 240;
constexpr BYTE kUnitCode = 68;

bool Contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

void ReplaceAll(std::string& line, const std::string& from, const std::string& to)
{
    for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
        line.replace(at, from.size(), to);
}

// The version attribute's quoted value, searched from its column and else anywhere on the line;
// false for a line whose version attribute has no value.
bool VersionValue(const std::string& line, std::string& value)
{
    size_t at = line.find(kVersion, kVersionFrom);
    if (at == std::string::npos)
        at = line.find(kVersion);
    if (at == std::string::npos)
        return false;
    const size_t open = at + std::char_traits<char>::length(kVersion);
    if (open >= line.size() || line[open] != '"')
        return false;
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos || close == open + 1)
        return false;
    value = line.substr(open + 1, close - open - 1);
    return true;
}

// The exact value of the name attribute of the element that starts at 'from'.
std::string NameAttribute(const std::string& line, size_t from)
{
    const size_t tagEnd = line.find('>', from);
    for (size_t at = line.find("name=\"", from); at != std::string::npos && at < tagEnd;
         at = line.find("name=\"", at + 1)) {
        if (!std::isspace(static_cast<unsigned char>(line[at - 1])))
            continue;  // part of another attribute's name
        const size_t close = line.find('"', at + 6);
        return close == std::string::npos ? std::string() : line.substr(at + 6, close - at - 6);
    }
    return std::string();
}

// Whether the element that starts at 'from' also ends on this line.
bool EndsOnLine(const std::string& line, size_t from)
{
    if (line.find(kVariableEnd, from) != std::string::npos)
        return true;
    const size_t tagEnd = line.find('>', from);
    return tagEnd != std::string::npos && line[tagEnd - 1] == '/';
}

// The quoted text after a value attribute ("number=", "index=", "string=").
bool AttributeValue(const std::string& line, const char* attribute, std::string& value)
{
    const size_t at = line.find(attribute);
    if (at == std::string::npos)
        return false;
    const size_t open = line.find('"', at);
    const size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    value = line.substr(open + 1, close - open - 1);
    return true;
}

BYTE LowByte(const std::string& number) { return static_cast<BYTE>(std::strtol(number.c_str(), nullptr, 10) & 0xFF); }

// The 32 alarm levels from the 16 one-digit HART 5 levels (each followed by a separator).
void AlarmLevels(const std::string& text, BYTE (&out)[kAlarmLevels])
{
    const std::string t = text.substr(0, kAlarmLevelText);
    const auto level = [&t](size_t k) -> BYTE {
        const size_t i = 2 * k;
        return i < t.size() && t[i] >= '0' && t[i] <= '9' ? static_cast<BYTE>(t[i] - '0') : 0;
    };
    out[0] = level(0);
    out[1] = 4;
    out[2] = level(4);
    out[3] = level(15);
    out[4] = level(2);
    out[5] = level(6);
    out[6] = level(3);
    out[7] = level(5);
    out[8] = level(14);
    out[9] = level(0);
    out[10] = out[11] = level(13);
    for (int e = 12; e <= 25; ++e)
        out[e] = level(8);
    for (int e = 26; e <= 29; ++e)
        out[e] = 6;
    out[30] = out[31] = 4;
}

}  // namespace

bool QLM730Hooks::ConvertHart5Value(const CString& name, const std::string& line)
{
    enum Kind { AlarmLevel, Faults, FailsafeControl, FailsafeLevel, Unit, Characterization };
    struct Rule {
        const char* name;
        const char* attribute;
        Kind kind;
    };
    static const Rule kRules[] = {
        {"ALMLEVEL", "string=", AlarmLevel}, {"FAULTS", "number=", Faults},     {"FSCTRL", "index=", FailsafeControl},
        {"FSLEVEL", "number=", FailsafeLevel}, {"EGUUSL", "index=", Unit},      {"EGUULRV", "index=", Unit},
        {"EGUDEST", "index=", Unit},          {"OUT_UNIT", "index=", Unit},     {"CHARPV", "index=", Characterization},
    };
    const Rule* rule = nullptr;
    for (const Rule& r : kRules)
        if (name == r.name)
            rule = &r;
    if (!rule) {
        m_byFound = 1;  // the element is only left out of the copy
        return true;
    }
    std::string text;
    if (!AttributeValue(line, rule->attribute, text))
        return false;
    // A variable the model does not know, or a value it refuses, is skipped.
    const auto set = [this](const char* param, const VARIANT& v) {
        if (DevParam* p = GetParameter(param))
            p->variantvalue(v);
    };
    switch (rule->kind) {
    case AlarmLevel: {
        BYTE levels[kAlarmLevels];
        AlarmLevels(text, levels);
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, kAlarmLevels);
        if (!array)
            break;
        void* data = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
            std::memcpy(data, levels, sizeof levels);
            SafeArrayUnaccessData(array);
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_ARRAY | VT_UI1;
            v.parray = array;
            set("ALMLEVEL", v);
        }
        SafeArrayDestroy(array);
        break;
    }
    case Faults:
        set("FAULTS", CComVariant(static_cast<BYTE>(std::strtol(text.c_str(), nullptr, 10) & 0xF2)));
        break;
    case FailsafeControl: {
        BYTE control = LowByte(text);
        if (m_bFailsafeToLevel)
            control |= 2;
        set("FSCTRL", CComVariant(control));
        break;
    }
    case FailsafeLevel:
        // A failsafe level above 16 mA becomes the control's "high" bit; the level itself is
        // not taken over.
        if (std::strtod(text.c_str(), nullptr) > 16.0) {
            m_bFailsafeToLevel = true;
            BYTE control = 0;
            if (const DevParam* p = GetParameter("FSCTRL"))
                ByteOf(p->variantvalue(), control);
            set("FSCTRL", CComVariant(static_cast<BYTE>(control | 2)));
        }
        set("FSLEVEL", CComVariant(0.0f));
        break;
    case Unit: {
        const BYTE code = LowByte(text);
        set(rule->name, CComVariant(code == kUnitCodeHart5 ? kUnitCode : code));
        break;
    }
    case Characterization:
        set("CHARPV", CComVariant(std::strtol(text.c_str(), nullptr, 10) == 1 ? BYTE(0) : LowByte(text)));
        break;
    }
    m_byFound = 1;
    return true;
}

bool QLM730Hooks::OnDTMBOXmlFileCheck(CString& path)
{
    const std::string given = path.Str();
    const size_t slash = given.find_last_of("\\/");
    std::string copy = given;
    copy.insert(slash == std::string::npos ? 0 : slash + 1, "__");
    path = CString(copy);

    const std::string source = orvplat::MapPath(given);
    std::error_code ec;
    const auto size = std::filesystem::file_size(source, ec);
    const auto fail = [this, &copy](const std::string& why) {
        const CString text(("The parameter file cannot be copied to " + copy + ": " + why).c_str());
        GetAppInfo()->GetErrorInstance()->_SetError(0, text, true);
        int answer = 0;
        IFdtDialog_UserDialog(u"", text, 0, &answer);
        return false;
    };
    if (!ec && size > OrvFDT::kMaxProductFileBytes)
        return fail("the file is larger than a parameter file can be");

    m_byFound = 0;
    m_bFailsafeToLevel = false;
    m_arrMigration.RemoveAll();
    for (const char* n : kConverted)
        m_arrMigration.Add(n);
    const auto listed = [this](const std::string& n) {
        for (INT_PTR i = 0; i < m_arrMigration.GetSize(); ++i)
            if (m_arrMigration[i] == n.c_str())
                return true;
        return false;
    };

    // A file that cannot be opened reads as empty: no copy, and none left from an earlier call.
    std::ifstream in(source, std::ios::binary);
    if (!in.is_open()) {
        std::filesystem::remove(orvplat::MapPath(copy), ec);
        return !std::filesystem::exists(orvplat::MapPath(copy), ec) || fail("an earlier copy cannot be removed");
    }
    std::string out;
    const auto write = [&out](const std::string& line) {
        out += line;
        out += '\n';
    };
    enum Phase { DeviceType, Version, Variables, Stop } phase = DeviceType;
    bool answer = true;
    bool inside = false;
    CString current;
    std::string line;
    while (phase != Stop && std::getline(in, line)) {
        switch (phase) {
        case DeviceType:
            if (!Contains(line, kMarker)) {
                write(line);
                break;
            }
            {
                int yes = 0;
                IFdtDialog_UserDialog(u"", kQuestion, 1, &yes);
                if (yes != 1) {
                    answer = false;
                    phase = Stop;
                    break;
                }
            }
            ReplaceAll(line, kMarker, kMarkerReplacement);
            write(line);
            phase = Version;
            m_byFound = 0;
            break;
        case Version: {
            std::string value;
            if (!VersionValue(line, value)) {
                write(line);
                break;
            }
            if (std::strtol(value.c_str(), nullptr, 10) < 6) {
                int ok = 0;
                IFdtDialog_UserDialog(u"", kSisterProduct, 0, &ok);
                answer = false;
                phase = Stop;
                break;
            }
            write(line);
            phase = Variables;
            m_byFound = 0;
            break;
        }
        case Variables: {
            size_t start = std::string::npos;
            if (!inside) {
                start = line.find(kVariableStart);
                const bool element = start != std::string::npos && !Contains(line, kVariablesStart);
                const std::string name = element ? NameAttribute(line, start) : std::string();
                if (!element || !listed(name)) {
                    write(line);
                    break;
                }
                // A listed variable's element: converted, and left out of the copy.
                inside = true;
                current = CString(name);
                m_byFound = 0;
            }
            if (!m_byFound)
                ConvertHart5Value(current, line);
            if (start != std::string::npos ? EndsOnLine(line, start) : Contains(line, kVariableEnd)) {
                inside = false;
                m_byFound = 0;
            }
            break;
        }
        case Stop: break;
        }
    }
    in.close();

    std::string why;
    if (!orvplat::WriteFileAtomic(orvplat::MapPath(copy), out, &why))
        return fail(why);
    return answer;
}
