// The device hooks of the business objects QLM730 and QLM730I: everything the framework's
// business object asks the transmitter's classes (identity and files, defaults and the
// classification, functions, the connection hooks, trend and parameter texts, the HART 5
// parameter-file migration), with the business object's own data those hooks keep. Both
// classes share this code; what tells them apart comes from the class (its information file
// and its default-file suffix).
#pragma once

#include <string>

#include "framework/orvfdt.h"
#include "platform/mfc/collections.h"

class QLM730Hooks : public OrvFDT::DTMBO {
public:
    // ---- identity, files and functions
    int OnDTMBOConstruct() override;
    CString OnDTMBOGetFamilyString() override;
    void OnDTMBOSetTagName(CString tag) override;
    CString OnDTMBOGetTagName() override;
    void OnDTMBOSetText(CString text) override;
    CString OnDTMBOGetText() override;
    CString OnDTMBOGetDocumentationFile() override;
    void OnDTMBOInitialize() override;
    void OnDTMBOGetDtmInfo(OrvFDT::DTMInfo& info) override;
    bool OnDTMBOLoadDefaults() override;
    CString OnDTMBOGetDtmParameterFile() override;
    CString OnDTMBOGetDevParameterFile() override;
    CString OnDTMBOGetActiveXProgId(int functionId) override;
    CString OnDTMBOGetNavigationFile() override;
    CString OnDTMBOGetAdditionalText() override;
    bool OnDTMBOGetFunctions(eFDTOperationPhase phase, bool online, eFDTUserLevel level, LONG languageId,
                             OrvFDT::DTMFunctionCallback* functions) override;
    bool OnDTMBOQuery() override;
    bool OnDTMBOInvokeFunction(LONG functionId, CString invokeId, eFDTApplicationId appId, eFDTOperationPhase phase,
                               eFDTUserLevel level, bool online) override;
    bool OnDTMBOQueryValue(int value) override;
    CString OnDTMBOGetHelpfile() override;
    bool OnDTMBOQueryState(int state) override;
    bool OnDTMBOOpenActiveXControlRequest(CString functionCall, int* functionId, eFDTOperationPhase* phase,
                                          eFDTApplicationId* appId) override;
    bool OnDTMBOTrendParameterHandling(VARIANT_BOOL trend, BSTR name, BSTR unit, VARIANT minimum,
                                       VARIANT maximum) override;
    void OnDTMBOCParameterDescription() override;

    // ---- connection and upload
    bool OnDTMBOCommRequestDone(int requestId, CString text) override;
    bool OnDTMBODisconnectDone() override;
    bool OnDTMBODTMSettingChanged() override;
    bool OnDTMBOCommunicationSet() override;
    bool OnDTMBOCommunicationSetCheck(CString& message) override;

    // ---- HART 5 parameter files
    bool OnDTMBOXmlFileCheck(CString& path) override;
    // Converts the value of a listed variable that one line of its element carries; false when
    // the line does not carry the attribute its conversion reads.
    bool ConvertHart5Value(const CString& name, const std::string& line);

    // "_DTMClassification" from the sensor code of "SENPLT"; false when either is missing or
    // the text is refused.
    bool UpdateClassification();

    // The byte of a value (another number converted); false for no value or one that is no byte.
    static bool ByteOf(const VARIANT& value, BYTE& out);

protected:
    // "_h" or "_i": the class's default file is "sdrx730\def734sa" followed by it.
    virtual const char* DefaultFileSuffix() const = 0;

    BYTE m_byStoredSensor = 0;        // the sensor byte of the DTM settings
    BYTE m_byFound = 0;               // found flag of the HART 5 migration
    CStringArray m_arrMigration;      // the variables the migration converts
    bool m_bFailsafeToLevel = false;  // an FSLEVEL above 16 mA sets bit 1 of FSCTRL
};

// The device's answers to the command checks of the command set; they replace the class
// template's (every command in use, no command index in use).
bool QLM730CheckCommand(int command);
bool QLM730CheckCommandIndex(int command, BYTE index, bool flag);
// The status list shows every optional column.
bool QLM730DeviceStatusLayout(VARIANT_BOOL* historical, VARIANT_BOOL* category, VARIANT_BOOL* description,
                              VARIANT_BOOL* action);

// The command-set callbacks the business object registers when its description is loaded.
// Whether a device command, named "0x%x" of (number << 8 | index), is in use on this device.
bool CheckParamInUse(OrvFDT::DevCmdSet* cmdset, OrvFDT::DevCmd* cmd);
// Special parameters need no decoding of their own: true, nothing changed.
bool UploadSpecialParam(OrvFDT::DevCmdSet* cmdset, OrvFDT::DevParam* param, BYTE* request, int requestLength,
                        BYTE* reply, int replyLength);
