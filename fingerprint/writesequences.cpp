// The classes of the fingerprint family and the write sequence of each device image.
#include "fingerprint/fingerprint.h"

#include <cstddef>

#include "fingerprint/fp.h"
#include "fingerprint/setstrct.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/resources/textformat.h"

namespace {

// Where the measuring unit keeps the start address of its factory area.
constexpr WORD kFactoryAreaPointer = 0xFF02;
// The float image's bytes in the factory area: the curves, then the count and the mean Ni100
// resistance; 160 to 210 are never written.
constexpr int kCurveBytes = 160;
constexpr int kTailOffset = offsetof(FpFloatImage, count);
constexpr int kTailBytes = sizeof(FpFloatImage) - kTailOffset;
constexpr DWORD kLastFactoryByte = sizeof(FpFloatImage) - 1;

constexpr WORD kEepromWindow = 0xB600;
constexpr int kEepromWriteMode = 20;
constexpr int kEepromReadMode = 27;

constexpr int kParamMode = 16;

}  // namespace

IMPLEMENT_DYNAMIC(CKordaneFingerprint, CFingerprint)
IMPLEMENT_DYNAMIC(C630NewFingerprint, CKordaneFingerprint)
IMPLEMENT_DYNAMIC(C630FieldBusFingerprint, CKordaneFingerprint)
IMPLEMENT_DYNAMIC(COrvHalLineExtFingerprint, CKordaneFingerprint)
IMPLEMENT_DYNAMIC(C630CloneFingerprint, CFingerprint)
IMPLEMENT_DYNAMIC(C630OldFingerprint, CFingerprint)

CKordaneFingerprint::CKordaneFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag)
    : CFingerprint(doc, serialNumber, flag)
{
}

C630NewFingerprint::C630NewFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag)
    : CKordaneFingerprint(doc, serialNumber, flag)
{
    m_nDataType = doc && doc->IsRunningWithOrvProfi() ? FP_TYPE_FLOAT_HOST : FP_TYPE_FLOAT_2;
}

C630FieldBusFingerprint::C630FieldBusFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag)
    : CKordaneFingerprint(doc, serialNumber, flag)
{
    m_nDataType = FP_TYPE_FLOAT_HOST;
}

COrvHalLineExtFingerprint::COrvHalLineExtFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag)
    : CKordaneFingerprint(doc, serialNumber, flag)
{
    m_nDataType = FP_TYPE_FLOAT_1;
}

C630CloneFingerprint::C630CloneFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag)
    : CFingerprint(doc, serialNumber, flag)
{
    m_nDataType = FP_TYPE_EEPROM;
}

C630OldFingerprint::C630OldFingerprint(OrvFDT::FDTXmtrDoc* doc, LPCTSTR serialNumber, int flag)
    : CFingerprint(doc, serialNumber, 0)
{
    (void)flag;
    m_nDataType = FP_TYPE_PARAM;
}

int CKordaneFingerprint::WriteFingerprintData()
{
    if (!m_pDoc || !m_pImage)
        return 0;
    const bool hostOrder = m_nDataType == FP_TYPE_FLOAT_HOST;
    const int writeMode = m_nDataType == FP_TYPE_FLOAT_2 ? 16 : 128;
    const int readMode = m_nDataType == FP_TYPE_FLOAT_2 ? 64 : 128;

    BYTE pointer[2] = {0, 0};
    if (!m_pDoc->FactoryUpload(kFactoryAreaPointer, 2, pointer, readMode))
        return 0;
    // Least significant byte first as it came; the units of the other data types keep it the
    // other way round.
    WORD start = static_cast<WORD>(pointer[0] | (pointer[1] << 8));
    if (!hostOrder)
        OrvFDT::SwapWordBytes(start);
    // The address comes from the device: an area that would run past the end of the address
    // space is refused rather than written around to its start.
    if (DWORD(start) + kLastFactoryByte > 0xFFFF) {
        CString text;
        text.Format("The measuring unit places its factory area at 0x%04X, where the fingerprint does not fit.",
                    static_cast<unsigned>(start));
        m_pDoc->GetFDTAppInfo()->GetErrorInstance()->_SetError(0, text, true);
        return 0;
    }
    return WriteAndVerify(start, kCurveBytes, m_pImage, writeMode, readMode) &&
           WriteAndVerify(static_cast<WORD>(start + kTailOffset), kTailBytes, m_pImage + kTailOffset, writeMode,
                          readMode);
}

int C630CloneFingerprint::WriteFingerprintData()
{
    if (!m_pDoc || !m_pImage)
        return 0;
    // The coefficients (0x29 to 0x38), then the slots, scales and multiplier (0x60 to 0x95).
    constexpr int first = offsetof(FpEepromImage, kP1);
    constexpr int firstBytes = offsetof(FpEepromImage, unused1) - first;
    constexpr int second = offsetof(FpEepromImage, temp);
    constexpr int secondBytes = sizeof(FpEepromImage) - second;
    static_assert(first == 0x29 && firstBytes == 16 && second == 0x60 && secondBytes == 54);
    return WriteAndVerify(static_cast<WORD>(kEepromWindow + first), firstBytes, m_pImage + first, kEepromWriteMode,
                          kEepromReadMode) &&
           WriteAndVerify(static_cast<WORD>(kEepromWindow + second), secondBytes, m_pImage + second,
                          kEepromWriteMode, kEepromReadMode);
}

int C630OldFingerprint::WriteFingerprintData()
{
    if (!m_pDoc || !m_pImage)
        return 0;
    static const struct {
        BYTE parameter;
        int offset;
        int length;
    } kWrites[] = {{168, 0, 8}, {172, 8, 8}, {175, 16, 10}, {180, 26, 10}, {185, 36, 10}, {190, 46, 10}, {195, 56, 8}};
    for (const auto& w : kWrites) {
        if (!WriteAndVerify(w.parameter, w.length, m_pImage + w.offset, kParamMode, kParamMode))
            return 0;
    }
    return 1;
}
