// The transmitter's device document: the framework document with what the transmitter's
// user interface needs beyond it. Each presentation object owns one and hands it to its pages,
// views and wizards, which read its fields directly.
//
// InitializeDocument reads the identification values from the parameter cache (the framework
// calls it after each finished connect upload); the function-block operations serve the
// FOUNDATION Fieldbus H1 variant; the diagnosis operations (CQLM730DocDiagnosis.cpp) turn the
// status bytes and the configured alarm levels into NE 107 levels (4 none, 5 maintenance
// required, 6 out of specification, 7 function check, 8 failure).
#pragma once

#include "framework/document/fdtxmtrdoc.h"
#include "platform/mfc/cstring.h"
#include "platform/win32/types.h"

class CQLM730Doc : public OrvFDT::FDTXmtrDoc {
public:
    // Bytes of the buffer ReadDiagnosticStatus fills.
    static constexpr int kDiagnosticStatusSize = 16;
    // Entries of the level array of the field-diagnostics maps (GetAlarmMapLevels).
    static constexpr int kAlarmMapLevels = 18;
    // Function-block indices run from 1 (resource block) to 8 (arithmetic block).
    static constexpr int kFirstBlock = 1;
    static constexpr int kLastBlock = 8;

    CQLM730Doc();
    ~CQLM730Doc() override;

    // ---- overrides of the framework document
    bool InitializeDocument() override;
    int IsWriteProtected() override;
    int SetWriteProtection(int state) override;
    CString GetFBlockName(int block) override;
    bool CheckFBlockMode(int block, CString mode) override;
    bool CheckFBlockGroupMode(CString list) override;

    // Caption and navigation item of a function block (firmware revision 8, blocks 2 to 8);
    // otherwise both are left as they are.
    void GetFBlockTreeItem(int block, CString& caption, int& itemId);
    bool IsSASensor() const { return m_nSensorCode == 12; }
    bool IsSBSensor() const { return m_nSensorCode == 18; }
    // URV, LRV and EGUULRV are downloaded only when changed in manual range, never in auto range.
    void SetRangeDownloadBehavior(int autoRange);
    // One trend channel (1 to 5); FALSE for a channel that does not exist here.
    BOOL GetTrendParameterInfo(int channel, CString& name, CString& unit, double* minimum, double* maximum);

    // m_strSerialNumber from "SERNO" as InitializeDocument builds it (after a page wrote a new
    // serial number); false when "SERNO" does not read, the text kept.
    bool UpdateSerialNumberText();

    static BYTE SensorCodeFromVariantText(const CString& text);
    // The five-letter code of the low 24 bits of a serial value, zero-terminated.
    static void SerialNumberToLetters(int value, char letters[6]);
    // The value of a five-letter code; characters after a terminating zero count as zero.
    static void LettersToSerialNumber(const char* letters, DWORD* value);

    // ---- diagnosis (CQLM730DocDiagnosis.cpp)
    // Fills kDiagnosticStatusSize bytes from the cache (reload: from the device first).
    BOOL ReadDiagnosticStatus(BYTE* buffer, bool reload);
    static COLORREF GetDiagnosisLevelColor(int level);
    void GetAlarmMapLevels(BYTE* levels, DWORD failMap, DWORD checkMap, DWORD offSpecMap, DWORD maintenanceMap);
    // The worst level of a status item (41 overview with a part, 56 status view, 57 extended
    // status view); the whole-item results are kept in the level fields.
    int GetItemDiagnosisLevel(int item, int part);

    // ---- own fields, in this order
    int m_bWriteProtected = 0;
    CString m_strDeviceId;
    CString m_strSerialNumber;
    CString m_strHardwareRevision;
    int m_bAutoRange = 0;
    int m_bAnalogOutput = 1;
    int m_nSilModeRequest = 0;
    float m_fLWL = 0.0f;
    float m_fUWL = 0.0f;
    int m_nTreeSensorCode = -1;
    // Live flag by block index kFirstBlock to kLastBlock (element 0 is not a block).
    int m_bBlockLive[kLastBlock + 1] = {};
    int m_nOverviewLevel = 4;
    int m_nStatusLevel = 4;
    int m_nExtStatusLevel = 4;

private:
    static CString LoadText(int id);
    // The presentation object's user dialog (kind 0 a message, 1 a yes/no question, 1 = yes);
    // a document without a presentation object shows nothing and answers 0.
    int UserDialog(const CString& text, int kind);
    // Shows the error a failed read left pending.
    void DisplayError();
    // Reads the unit code of a trend channel and its text from a coded list.
    void TrendUnit(const char* codeName, int ffList, int otherList, int describedCode, CString& unit, int& code);
};
