/*
 * Reads a device's identification into document fields and answers questions that build on them:
 * block modes, serial numbers and trend channels. InitializeDocument has to run first, since the
 * firmware revision and block flags it sets steer CheckFBlockMode and GetFBlockTreeItem. Much of
 * the code branches on IsRunningWithFFh1, because the fieldbus delivers texts or wider codes where
 * the other buses deliver numbers. Coded values become text through resource lists loaded by
 * LoadText, and where a list exists per bus it has to match the bus that supplied the code.
 */
#include "dtm/core/CQLM730Doc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dtm/core/QLM730Module.h"
#include "framework/po/dtmpo.h"
#include "framework/resources/tildelist.h"

namespace {

// Resource strings of the document's coded lists.
constexpr int kSensorVariants = 27818;
constexpr int kOutputUnitsHart = 27965;
constexpr int kOutputUnitsFieldbus = 27968;
constexpr int kTemperatureUnitsHart = 27970;
constexpr int kBlockList = 28565;
constexpr int kTemperatureUnitsFieldbus = 28595;
constexpr int kModeCodes = 35044;

// The unit code that takes its text from OUT_UNIT_DESC.
constexpr int kDescribedUnitHart = 253;
// The fieldbus unit codes exceed a byte, which is why TrendUnit reads an int on that bus.
constexpr int kDescribedUnitFieldbus = 1999;
constexpr int kFahrenheitHart = 33;
constexpr int kFahrenheitFieldbus = 1002;

constexpr int kBlockFirmware = 8;  // the firmware revision with per-block function blocks

// The FW_REV text is read into a buffer of this size.
constexpr int kFirmwareTextSize = 20;

// One dot-separated number of the fieldbus firmware text: at most seven characters of it,
// converted as the C library converts decimals and kept modulo 256.
int FirmwareNumber(const char* text, int length)
{
    // Eight zeroed bytes with at most seven filled keep the text terminated for atoi. "12" gives
    // 12, "300" wraps to 44, and a piece without digits gives 0.
    char digits[8] = {};
    std::memcpy(digits, text, static_cast<size_t>(std::clamp(length, 0, 7)));
    return static_cast<unsigned char>(std::atoi(digits));
}

// A limit ten percent further from zero's side of the middle (single precision).
float Widened(float value, bool upper)
{
    const bool positive = value > 0.0f;
    // An upper 100 becomes about 110 and a lower 100 about 90, while an upper -100 becomes about
    // -90 and a lower -100 about -110. Zero stays zero.
    return (upper == positive ? 1.1f : 0.9f) * value;
}

}  // namespace

// Sensor code 12 stands until SENPLT has been read; SensorCodeFromVariantText falls back to the
// same value.
CQLM730Doc::CQLM730Doc()
{
    m_nXmtrType = 19;
    m_nSensorCode = 12;
    m_wDocFlags = 0xFFFC;
}

CQLM730Doc::~CQLM730Doc() = default;

CString CQLM730Doc::LoadText(int id)
{
    CString text;
    g_ResourceManager.LoadString(id, text);
    return text;
}

// Without a PO no dialog appears and the result is 0.
int CQLM730Doc::UserDialog(const CString& text, int kind)
{
    OrvFDT::DTMPO* po = GetPO();
    return po ? po->IFdtDialog_UserDialog(text, kind) : 0;
}

void CQLM730Doc::DisplayError()
{
    GetFDTAppInfo()->GetErrorInstance()->_DisplayError();
}

// ---------------------------------------------------------------- identification

bool CQLM730Doc::InitializeDocument()
{
    // A failed identification read returns false at once, and fields set before it keep their new
    // values. SENPLT, WPROTECT, CONFIGMODE, LWL and UWL may fail without ending the load.
    const bool fieldbus = IsRunningWithFFh1();
    if (fieldbus) {
        m_nSilModeRequest = 1;
        char text[kFirmwareTextSize] = {};
        if (!GetStringVariable("FW_REV", text, kFirmwareTextSize))
            return false;
        m_strFirmwareText = CString::FromCp1252(text);  // the buffer holds the device's bytes
        // "8.1.5": the text before the first dot and the text between the first two dots.
        const char* first = std::strchr(text, '.');
        const char* second = first ? std::strchr(first + 1, '.') : nullptr;
        // "8.1.5" gives revision 8 and minor 1; "8.1" has no second dot, so its minor revision is
        // 0. A text with no dot, or with a leading one, gives revision 0.
        m_nFirmwareRevision = first && first != text ? FirmwareNumber(text, static_cast<int>(first - text)) : 0;
        m_nMinorRevision = second ? FirmwareNumber(first + 1, static_cast<int>(second - first - 1)) : 0;
    } else {
        BYTE revision = 0, minor = 0;
        const bool haveRevision = GetVariable("FW_REV", &revision);
        const bool haveMinor = GetVariable("REVMIN", &minor);
        if (!haveRevision || !haveMinor)
            return false;
        m_nFirmwareRevision = revision;
        m_nMinorRevision = minor;
        DWORD x = 0;
        if (!GetVariable("FW_REV_EXT", &x))
            return false;
        // The number is packed as 8, 12 and 12 bits: 0x08001005 prints as 8.1.5.
        m_strFirmwareText.Format("%u.%u.%u", x >> 24, (x >> 12) & 0xFFF, x & 0xFFF);
    }

    m_strInfoText.Empty();
    m_strDateText.Empty();

    // The sensor fields keep their values when SENPLT cannot be read.
    BYTE senplt = 0;
    // One byte carries two fields, the sensor code in the low six bits and, for HART, the
    // electronics in the top two: 0x4C gives sensor 12 and electronics 1. On a bus that is neither
    // HART nor fieldbus, the electronics field is left alone.
    const bool haveSenplt = GetVariable("SENPLT", &senplt);
    if (haveSenplt)
        m_nSensorCode = senplt & 0x3F;
    m_strSensorText = OrvFDT::ResourceTokenizer(m_nSensorCode, LoadText(kSensorVariants));
    if (IsRunningWithHART()) {
        if (haveSenplt)
            m_nElectronics = senplt >> 6;
    } else if (fieldbus) {
        m_nElectronics = 1;
    }

    if (fieldbus) {
        CString text;
        if (!GetStringVariable("DeviceId", text))
            return false;
        m_strDeviceId = text.Trim();
        if (!GetStringVariable("DEVSERNUM", text))
            return false;
        m_strDeviceSerial = text.Trim();
        if (!UpdateSerialNumberText())
            return false;
    } else {
        long finass = 0, devid = 0;
        if (!GetVariable("FINASS", &finass) || !GetVariable("DEVID", &devid))
            return false;
        m_strDeviceId.Format("%07d", static_cast<int>(devid));
        CString idPart, assemblyPart;
        // With devid 1234567 and finass 1234 the device serial is "12/001234": the id divided by
        // 100000, then the low 24 bits of finass.
        idPart.Format("%02ld", devid / 100000);
        assemblyPart.Format("%.6d", static_cast<int>(finass & 0xFFFFFF));  // at least six digits
        m_strDeviceSerial.Format("%s/%s", idPart.GetString(), assemblyPart.GetString());
        if (!UpdateSerialNumberText())
            return false;
    }

    if (fieldbus) {
        if (!GetStringVariable("HDWRREV", m_strHardwareRevision))
            return false;
    } else {
        BYTE hardware = 0;
        if (!GetVariable("HDWRREV", &hardware))
            return false;
        // HART keeps the revision in the upper five bits.
        m_strHardwareRevision.Format("%d", IsRunningWithHART() ? hardware >> 3 : hardware);
    }

    BYTE protect = 0;
    // The code for "protected" is 2 on the fieldbus and 1 elsewhere; a failed read leaves the flag
    // at 0.
    m_bWriteProtected = GetVariable("WPROTECT", &protect) && protect == (fieldbus ? 2 : 1) ? 1 : 0;
    BYTE configMode = 0;
    m_bAutoRange = GetVariable("CONFIGMODE", &configMode) && configMode == 1 ? 1 : 0;
    if (!fieldbus) {
        GetVariable("LWL", &m_fLWL);
        GetVariable("UWL", &m_fUWL);
    }
    m_bAnalogOutput = DigitalCommunications() ? 0 : 1;
    // Blocks start as live; CheckFBlockMode refuses a block whose entry is 0 when the firmware has
    // per-block function blocks.
    for (int block = kFirstBlock; block <= kLastBlock; ++block)
        m_bBlockLive[block] = 1;
    return true;
}

// On the fieldbus SERNO is already text; elsewhere it is a number shown with its letter form, so 1
// reads "1 / @@@@A".
bool CQLM730Doc::UpdateSerialNumberText()
{
    if (IsRunningWithFFh1()) {
        CString text;
        if (!GetStringVariable("SERNO", text))
            return false;
        m_strSerialNumber = text.Trim();
        return true;
    }
    long serno = 0;
    if (!GetVariable("SERNO", &serno))
        return false;
    char letters[6] = {};
    SerialNumberToLetters(static_cast<int>(serno), letters);
    m_strSerialNumber.Format("%d / %s", static_cast<int>(serno), letters);
    return true;
}

int CQLM730Doc::IsWriteProtected() { return m_bWriteProtected; }

// Changes only the document's flag; the next complete InitializeDocument replaces it with the
// device's state.
int CQLM730Doc::SetWriteProtection(int state)
{
    m_bWriteProtected = state;
    return state;
}

// ---------------------------------------------------------------- function blocks

CString CQLM730Doc::GetFBlockName(int block)
{
    // The trailing dot lets callers append a variable path, as in "Block[3].MODE_BLK.Target".
    CString name;
    name.Format("Block[%d].", block);
    return name;
}

bool CQLM730Doc::CheckFBlockMode(int block, CString mode)
{
    // Without a connected fieldbus device there is no block mode to compare, so the check passes.
    if (!IsRunningWithFFh1() || !ConnectedToXmtr())
        return true;
    // The number may come from a name lookup in CheckFBlockGroupMode, so its range is tested
    // before it indexes m_bBlockLive.
    const bool indexed = block >= kFirstBlock && block <= kLastBlock;
    if (m_nFirmwareRevision == kBlockFirmware && indexed && m_bBlockLive[block] == 0) {
        const CString name = OrvFDT::ResourceTokenizerWithCode(block, LoadText(kBlockList));
        CString message;
        message.Format("Function block %s is not instantiated.", name.GetString());
        UserDialog(message, 0);
        return false;
    }
    CComVariant target;
    const CString path = GetFBlockName(block) + "MODE_BLK.Target";
    if (!getValue(path.GetString(), target) || target.vt != VT_BSTR)
        return false;
    const CString codes = LoadText(kModeCodes);
    const int required = OrvFDT::ResourceTokenizerGetCode(mode, codes);
    // Several modes set: the one with the smallest code decides. A mode the code list does
    // not know decides nothing; a target without a known mode never passes.
    CString text(target.bstrVal);
    int code = -1;
    if (text.Find('|') >= 0) {
        // Bars separate the modes in the target; turning them into tildes lets ParseTildeString
        // split the text.
        text.Remove(' ');
        text.Replace('|', '~');
        CStringArray parts;
        OrvFDT::ParseTildeString(text, parts);
        for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
            const int c = OrvFDT::ResourceTokenizerGetCode(parts.GetAt(i), codes);
            if (c >= 0 && (code < 0 || c < code))
                code = c;
        }
    } else {
        code = OrvFDT::ResourceTokenizerGetCode(text, codes);
    }
    // A smaller code also satisfies a larger required one: with modes 2 and 5 set, code is 2,
    // which passes a required 3 but not a required 1.
    return required >= 0 && code >= 0 && code <= required;
}

// The list alternates block and mode, as in block~mode~block~mode. A last item without a partner
// is ignored, and an empty list passes.
bool CQLM730Doc::CheckFBlockGroupMode(CString list)
{
    if (!IsRunningWithFFh1() || !ConnectedToXmtr())
        return true;
    CStringArray items;
    OrvFDT::ParseTildeString(list, items);
    const CString blocks = LoadText(kBlockList);
    bool all = true;
    // Every pair is checked, so each block that is not instantiated gets its own message.
    for (INT_PTR i = 0; i + 1 < items.GetSize(); i += 2) {
        const int block = OrvFDT::ResourceTokenizerGetCode(items.GetAt(i), blocks);
        const bool passed = CheckFBlockMode(block, items.GetAt(i + 1));
        all = all && passed;
    }
    return all;
}

void CQLM730Doc::GetFBlockTreeItem(int block, CString& caption, int& itemId)
{
    static const char* const kCaptions[] = {"TD Block", "AI Block", "AI2 Block", "PID Block",
                                            "IS Block", "OS Block", "AR Block"};
    // Other firmware or block numbers leave caption and itemId as the caller set them. The seven
    // captions serve blocks 2 to 8, so block 2 gives "TD Block" and item 47; kLastBlock cannot go
    // past 8 without more captions.
    if (m_nFirmwareRevision != kBlockFirmware || block < 2 || block > kLastBlock)
        return;
    caption = kCaptions[block - 2];
    itemId = 45 + block;
}

// ---------------------------------------------------------------- range, trend, codes

void CQLM730Doc::SetRangeDownloadBehavior(int autoRange)
{
    OrvFDT::DTMPO* po = GetPO();
    if (!po)
        return;
    // With auto range on, the three range parameters stay out of a download; otherwise they go
    // only if changed.
    const DownloadBehaviour behaviour = autoRange == 0 ? onlyIfChanged : nodownload;
    for (const char* name : {"URV", "LRV", "EGUULRV"})
        po->SetParameterDownloadBehavior(name, behaviour);
}

void CQLM730Doc::TrendUnit(const char* codeName, int ffList, int otherList, int describedCode, CString& unit,
                           int& code)
{
    // Stays -1 if the read fails, so GetTrendParameterInfo finds no Fahrenheit code and leaves its
    // limits unconverted.
    code = -1;
    if (IsRunningWithFFh1()) {
        int value = 0;
        if (!GetVariable(codeName, &value)) {
            DisplayError();
            return;
        }
        code = value;
    } else {
        BYTE value = 0;
        if (!GetVariable(codeName, &value)) {
            DisplayError();
            return;
        }
        code = value;
    }
    // A negative describedCode switches this case off, which the temperature channels use.
    if (describedCode >= 0 && code == describedCode) {
        if (!GetStringVariable("OUT_UNIT_DESC", unit))
            DisplayError();
        return;
    }
    unit = OrvFDT::ResourceTokenizerWithCode(code, LoadText(IsRunningWithFFh1() ? ffList : otherList));
}

BOOL CQLM730Doc::GetTrendParameterInfo(int channel, CString& name, CString& unit, double* minimum, double* maximum)
{
    // FALSE means that the channel is not offered. A failed variable read shows an error but still
    // gives TRUE, with an unread limit left at 0.
    name.Empty();
    unit.Empty();
    double low = 0.0, high = 0.0;
    const bool fieldbus = IsRunningWithFFh1();
    BOOL result = TRUE;
    int code = -1;
    switch (channel) {
    case 1: {
        name = "MEAS1";
        TrendUnit("OUT_UNIT", kOutputUnitsFieldbus, kOutputUnitsHart,
                  fieldbus ? kDescribedUnitFieldbus : kDescribedUnitHart, unit, code);
        float value = 0.0f;
        // OUT_EU0 of -50 and OUT_EU100 of 150 give a trend range of about -55 to 165.
        if (GetVariable("OUT_EU100", &value))
            high = Widened(value, true);
        else
            DisplayError();
        if (GetVariable("OUT_EU0", &value))
            low = Widened(value, false);
        else
            DisplayError();
        break;
    }
    case 2:
        name = "RAWINP";
        unit = "%";
        low = -500.0;
        high = 500.0;
        break;
    case 3:
    case 4:
        name = channel == 3 ? "MEAS2" : "MEAS3";
        TrendUnit("MEAS2EGU", kTemperatureUnitsFieldbus, kTemperatureUnitsHart, -1, unit, code);
        // These limits are in Celsius; a Fahrenheit unit code turns them into -148 and 302.
        low = -100.0;
        high = 150.0;
        // The HART code list serves every bus but the fieldbus.
        if (code == (fieldbus ? kFahrenheitFieldbus : kFahrenheitHart)) {
            low = 1.8 * low + 32.0;
            high = 1.8 * high + 32.0;
        }
        break;
    case 5:
        // The current output can be trended only without digital communication and off the
        // fieldbus.
        if (DigitalCommunications() || fieldbus) {
            result = FALSE;
            break;
        }
        name = "PV_MA";
        unit = "mA";
        low = 0.0;
        high = 30.0;
        break;
    default:
        result = FALSE;
        break;
    }
    // Either pointer may be null. The limits are stored even when the result is FALSE, and are
    // then both 0.
    if (minimum)
        *minimum = low;
    if (maximum)
        *maximum = high;
    return result;
}

BYTE CQLM730Doc::SensorCodeFromVariantText(const CString& text)
{
    // 734SA wins if both names appear, and a text with neither also gives 12.
    if (text.Find("734SA") >= 0)
        return 12;
    if (text.Find("734SB") >= 0)
        return 18;
    return 12;
}

void CQLM730Doc::SerialNumberToLetters(int value, char letters[6])
{
    // Splits the low 24 bits into groups of 5, 4, 5, 5 and 5 and adds each to 0x40. 33 is 1 * 32 +
    // 1, so it gives "@@@AA"; higher bits are lost.
    const unsigned v = static_cast<unsigned>(value);
    letters[0] = static_cast<char>(0x40 + ((v >> 19) & 31));
    letters[1] = static_cast<char>(0x40 + ((v >> 15) & 15));
    letters[2] = static_cast<char>(0x40 + ((v >> 10) & 31));
    letters[3] = static_cast<char>(0x40 + ((v >> 5) & 31));
    letters[4] = static_cast<char>(0x40 + (v & 31));
    letters[5] = 0;
}

void CQLM730Doc::LettersToSerialNumber(const char* letters, DWORD* value)
{
    if (!value)
        return;
    // Missing letters count as zero, so a null or short text is accepted: "A" alone gives 1 << 19,
    // or 524288. The masks below drop the 0x40 and, with it, the difference between upper and
    // lower case.
    DWORD c[5] = {};
    for (int i = 0; letters && i < 5 && letters[i]; ++i)
        c[i] = static_cast<unsigned char>(letters[i]);
    *value = ((c[0] & 31) << 19) | ((c[1] & 15) << 15) | ((c[2] & 31) << 10) | ((c[3] & 31) << 5) | (c[4] & 31);
}
