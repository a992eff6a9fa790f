/*
 * Runs the transmitter's output tests as three steps that each class supplies to its base. The
 * upload step reads range and unit parameters through the document and keeps them in members; the
 * next step turns those members into measurement types, added in a fixed order; the apply step
 * picks a command and overrides an output with the value. The order matters: ranges and unit names
 * hold nothing from the device until the upload has succeeded, and the digital tests match
 * selectedType to the order in which the types were added. Steps answer stepNext or stepError,
 * while ApplyTestOutput answers 1 for sent and 0 for failed.
 */
#include "base/wizards/XmtrTestOutput.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "framework/document/fdtxmtrdoc.h"
#include "framework/resources/tildelist.h"
#include "platform/mfc/messagebox.h"
#include "platform/win32/text.h"

namespace {

constexpr UINT idsMilliampere = 34314;
constexpr UINT idsPercent = 34315;
constexpr UINT idsEngineeringUnits = 34316;
constexpr UINT idsMeasurement1 = 34317;
constexpr UINT idsMeasurement2 = 34318;
constexpr UINT idsNoRange = 34357;
constexpr UINT idsUnits = 34473;
constexpr UINT idsMeasurement3 = 34488;

// The device type whose mA output takes the other override command.
constexpr int kTypeOverrideKvb = 2;
// With this code in "MEAS1EGU" the unit has no entry to look up: its name is read as text from
// "EGUDESC".
constexpr int kUnitSpecial = 253;
// The raw "EGUDESC" bytes the test takes; a longer value is refused.
constexpr int kUnitTextCapacity = 10;

CString Text(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

CStringArray Names(std::initializer_list<const char*> names)
{
    CStringArray list;
    for (const char* n : names)
        list.Add(n);
    return list;
}

// The upload of the test's parameters; the communication text on failure.
bool Upload(COrvTestOutput& test, std::initializer_list<const char*> names)
{
    OrvFDT::FDTXmtrDoc* doc = test.GetXmtrDoc();
    bool ok;
    {
        // The inner block ends the wait cursor before the error text is set.
        CWaitCursor wait;
        ok = doc && doc->LoadDeviceParameters(Names(names), false, true);
    }
    if (!ok)
        test.SetErrorMessage();
    return ok;
}

// A null document counts as a failed send, so callers may pass GetXmtrDoc() on unchecked.
bool Send(OrvFDT::FDTXmtrDoc* doc, eDeviceCommand command, BYTE option, float value)
{
    CWaitCursor wait;
    return doc && doc->SendCommand(command, option, value, true);
}

}  // namespace

// ---------------------------------------------------------------- CXmtrTestMa

IMPLEMENT_DYNAMIC(CXmtrTestMa, COrvTestOutput)

CXmtrTestMa::CXmtrTestMa(OrvFDT::FDTXmtrDoc* pDoc) : COrvTestOutput(pDoc, analogTest, false) {}

int CXmtrTestMa::UploadParameters()
{
    if (!Upload(*this, {"LRV", "URV", "EGUNAM"}))
        return stepError;
    // Upload fails on a null document, so the pointer needs no second check from here on.
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    doc->GetVariable("LRV", &m_fLowerRangeValue);
    doc->GetVariable("URV", &m_fUpperRangeValue);
    doc->GetStringVariable("EGUNAM", m_strUnitName);
    return stepNext;
}

int CXmtrTestMa::InitMeasurementTypes()
{
    const CString mA = Text(idsMilliampere);
    // The upper limit goes before the lower one, the reverse of ApplyTestOutput's order.
    AddMeasurementType(m_fUpperRangeValue, m_fLowerRangeValue, m_strUnitName, Text(idsEngineeringUnits));
    AddMeasurementType(100.0f, 0.0f, "%", Text(idsPercent));
    AddMeasurementType(20.0f, 4.0f, mA, mA);
    return stepNext;
}

int CXmtrTestMa::ApplyTestOutput(int selectedType, float value, float lower, float upper)
{
    (void)selectedType;
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    // The type chosen does not matter here because only the place within its range is sent: 12 mA
    // of 4 to 20 and 50 of 0 to 100 percent are both the middle.
    const float fraction = CalcOutputAsFractionOfRange(value, lower, upper);
    if (doc && doc->m_nXmtrType == kTypeOverrideKvb)
        return Send(doc, CMDmaOverrideKvb, 0xFF, fraction) ? 1 : 0;
    return Send(doc, CMDmaOverride, 0, fraction) ? 1 : 0;
}

// ---------------------------------------------------------------- CXmtrTestDigital

IMPLEMENT_DYNAMIC(CXmtrTestDigital, COrvTestOutput)

CXmtrTestDigital::CXmtrTestDigital(OrvFDT::FDTXmtrDoc* pDoc) : COrvTestOutput(pDoc, digitalTest, false) {}

int CXmtrTestDigital::UploadParameters()
{
    if (!Upload(*this, {"EGUOFF", "SECOFF", "EGUFAC", "SECFAC", "EGUNAM"}))
        return stepError;
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    doc->GetVariable("EGUOFF", &m_fOffset1);
    doc->GetVariable("SECOFF", &m_fOffset2);
    doc->GetVariable("EGUFAC", &m_fFactor1);
    doc->GetVariable("SECFAC", &m_fFactor2);
    doc->GetStringVariable("EGUNAM", m_strUnitName1);
    doc->GetStringVariable("EGUNAM2", m_strUnitName2);
    return stepNext;
}

int CXmtrTestDigital::InitMeasurementTypes()
{
    // The span equals the factor and the offset shifts it down: a factor of 200 with an offset of
    // 50 gives -50 to 150.
    AddMeasurementType(m_fFactor1 - m_fOffset1, -m_fOffset1, m_strUnitName1, Text(idsMeasurement1));
    AddMeasurementType(m_fFactor2 - m_fOffset2, -m_fOffset2, m_strUnitName2, Text(idsMeasurement2));
    return stepNext;
}

int CXmtrTestDigital::ApplyTestOutput(int selectedType, float value, float lower, float upper)
{
    (void)lower;
    (void)upper;
    // Any type but 0 goes to the second measurement. The value is sent in the measurement's own
    // unit, not as a fraction, so the limits are not needed.
    const eDeviceCommand command = selectedType == 0 ? CMDmeasurement1Override : CMDmeasurement2Override;
    return Send(GetXmtrDoc(), command, 0xFF, value) ? 1 : 0;
}

// ---------------------------------------------------------------- CXmtrTestDigital3Meas

IMPLEMENT_DYNAMIC(CXmtrTestDigital3Meas, COrvTestOutput)

CXmtrTestDigital3Meas::CXmtrTestDigital3Meas(OrvFDT::FDTXmtrDoc* pDoc) : COrvTestOutput(pDoc, digitalTest, false) {}

int CXmtrTestDigital3Meas::UploadParameters()
{
    if (!Upload(*this, {"LSL", "USL", "CONGAIN", "CONOFFS", "MEAS1EGU"}))
        return stepError;
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    float lsl = 0.0f, usl = 0.0f, gain = 0.0f, offset = 0.0f;
    if (!doc->GetVariable("LSL", &lsl) || !doc->GetVariable("USL", &usl) || !doc->GetVariable("CONGAIN", &gain) ||
        !doc->GetVariable("CONOFFS", &offset)) {
        ShowReadError();
        return stepError;
    }
    // The upper limit is the input line at 100 percent, and the lower one keeps the ratio of the
    // sensor limits. With gain 2, offset 10, LSL -50 and USL 200 the range is -52.5 to 210.
    const float upper = gain * 100.0f + offset;
    const float lower = lsl / usl * upper;
    // An upper sensor limit of 0 gives no range: every value would pass the check.
    if (!std::isfinite(upper) || !std::isfinite(lower)) {
        SetErrorMessage(idsNoRange);
        return stepError;
    }
    // Stored only after the check, so a refused range leaves the earlier limits in place.
    m_fUpper1 = upper;
    m_fLower1 = lower;
    m_fLower2 = -40.0f;
    m_fUpper2 = 85.0f;
    m_fLower3 = -60.0f;
    m_fUpper3 = 160.0f;

    BYTE unit = 0;
    if (!doc->GetVariable("MEAS1EGU", &unit)) {
        ShowReadError();
        return stepError;
    }
    if (unit != kUnitSpecial) {
        m_strUnitName1 = OrvFDT::ResourceTokenizerWithCode(unit, Text(idsUnits));
    } else {
        char bytes[kUnitTextCapacity] = {};
        // Goes in as the room in the buffer and afterwards bounds the search for the terminating
        // zero, which a full-length text may lack.
        int count = kUnitTextCapacity;
        if (!doc->GetVariableBuffer("EGUDESC", bytes, &count)) {
            // A name left from an earlier upload must not stand beside the error.
            m_strUnitName1.Empty();
            ShowReadError();
            return stepError;
        }
        // The device's bytes, up to the count or a terminating zero.
        const size_t length = strnlen(bytes, static_cast<size_t>(count));
        // The device's text is single-byte, the program's is UTF-8: a degree sign, 0xB0, becomes
        // the two bytes 0xC2 0xB0.
        m_strUnitName1 = orvplat::Cp1252ToUtf8(std::string_view(bytes, length)).c_str();
    }
    m_strUnitName2 = "C";
    m_strUnitName3 = "C";
    return stepNext;
}

int CXmtrTestDigital3Meas::InitMeasurementTypes()
{
    AddMeasurementType(m_fUpper1, m_fLower1, m_strUnitName1, Text(idsMeasurement1));
    AddMeasurementType(85.0f, -40.0f, "C", Text(idsMeasurement2));
    AddMeasurementType(160.0f, -60.0f, "C", Text(idsMeasurement3));
    return stepNext;
}

int CXmtrTestDigital3Meas::ApplyTestOutput(int selectedType, float value, float lower, float upper)
{
    (void)lower;
    (void)upper;
    // In the order in which InitMeasurementTypes adds the types; reordering one without the other
    // would override the wrong measurement.
    static constexpr eDeviceCommand kCommands[] = {CMDmeasurement1Override, CMDmeasurement2Override,
                                                   CMDmeasurement3Override};
    // An index outside the table sends nothing and reports the same 0 as a failed send.
    if (selectedType < 0 || selectedType > 2)
        return 0;
    return Send(GetXmtrDoc(), kCommands[selectedType], 0xFF, value) ? 1 : 0;
}

void CXmtrTestDigital3Meas::Abort() { COrvTestOutput::Abort(); }
