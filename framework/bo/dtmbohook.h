// The device hooks of the business object: the 36 virtual operations, in table order, through
// which the framework asks the device class for everything device-specific. DTMBO gives each
// hook the framework's own behaviour; a device class overrides the ones it specifies.
#pragma once

#include <list>

#include "OrvFdt2.h"
#include "framework/document/fdtrecords.h"
#include "platform/com/datetime.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

// Who the DTM is (filled by hook 10).
struct DTMInfo {
    COleDateTime m_date;  // date value and validity status
    CString m_strName;
    CString m_strVersion;
    CString m_strVendor;
    CString m_strManufacturerId;  // manufacturer id text
};

// One DTM function offered to the frame (hook 17); the framework turns the records into the
// functions document.
struct DTMFunctionRecord {
    CString m_strName;   // text 1
    CString m_strGroup;  // text 2
    CString m_strLabel;  // text 3: the menu text
    CString m_strHelp;   // text 4
    int m_nFunctionId = 0;
    int m_nApplicationIdMask = 0;  // eFDTApplicationId bits the function serves
    int m_nHasGui = 0;             // the function opens a presentation object
    int m_nToggle = 0;
    int m_nChecked = 0;
    int m_nOnline = 0;  // needs a connection to the device
    int m_nEnabled = 0;
    int m_nHidden = 0;
    int m_nSeparator = 0;
};

// The callback hook 17 reports its functions to, once per function.
class DTMFunctionCallback {
public:
    virtual ~DTMFunctionCallback() = default;
    // isStandard: a standard function of the frame's menu (the main operation); isSettings:
    // a settings function. False when the record is refused.
    virtual bool AddFunction(bool isStandard, bool isSettings, DTMFunctionRecord record) = 0;
};

class DevParam;

class DTMBOHook {
public:
    virtual ~DTMBOHook() = default;

    // 1. On final construction; the result is the framework's (0).
    virtual int OnDTMBOConstruct() = 0;
    // 2. The family text of the DTM information.
    virtual CString OnDTMBOGetFamilyString() = 0;
    // 3./4. The FDT tag of the data set.
    virtual void OnDTMBOSetTagName(CString tag) = 0;
    virtual CString OnDTMBOGetTagName() = 0;
    // 5./6. A free text of the instance.
    virtual void OnDTMBOSetText(CString text) = 0;
    virtual CString OnDTMBOGetText() = 0;
    // 7./8. Product-relative file names ("sdrx730\...").
    virtual CString OnDTMBOGetDtmInformationFile() = 0;
    virtual CString OnDTMBOGetDocumentationFile() = 0;
    // 9. Once the device description is loaded.
    virtual void OnDTMBOInitialize() = 0;
    // 10. The identity record.
    virtual void OnDTMBOGetDtmInfo(DTMInfo& info) = 0;
    // 11. A new instance needs its default values.
    virtual bool OnDTMBOLoadDefaults() = 0;
    // 12./13. The DTM parameter file and the device description, by bus category.
    virtual CString OnDTMBOGetDtmParameterFile() = 0;
    virtual CString OnDTMBOGetDevParameterFile() = 0;
    // 14. The version-independent ProgID of the presentation object of a function, "" for none.
    virtual CString OnDTMBOGetActiveXProgId(int functionId) = 0;
    // 15./16.
    virtual CString OnDTMBOGetNavigationFile() = 0;
    virtual CString OnDTMBOGetAdditionalText() = 0;
    // 17. The functions offered at this user level, reported to 'functions'; false without one.
    virtual bool OnDTMBOGetFunctions(eFDTOperationPhase phase, bool online, eFDTUserLevel level, LONG languageId,
                                     DTMFunctionCallback* functions) = 0;
    // 18.
    virtual bool OnDTMBOQuery() = 0;
    // 19. Carries out a function itself; false leaves it to the framework (which opens its
    // presentation object).
    virtual bool OnDTMBOInvokeFunction(LONG functionId, CString invokeId, eFDTApplicationId appId,
                                       eFDTOperationPhase phase, eFDTUserLevel level, bool online) = 0;
    // 20. A channel object for a channel parameter; false: the parameter gets none.
    virtual bool OnDTMBOMakeChannel(DevParam* channelParam, IFdtChannel** channel) = 0;
    // 21.
    virtual bool OnDTMBOQueryValue(int value) = 0;
    // 22. Appends the device-status entries (never removes any) and answers the status.
    virtual eStatusFlag OnDTMBOGetDeviceStatus(std::list<DTMErrorDescription>& entries, CString unused) = 0;
    // 23. Which optional columns the status list shows.
    virtual bool OnDTMBOGetDeviceStatusLayout(VARIANT_BOOL* historical, VARIANT_BOOL* category,
                                              VARIANT_BOOL* description, VARIANT_BOOL* action) = 0;
    // 24. What follows a device-status request (audit trail, presentation objects).
    virtual bool OnDTMBODeviceStatusHandling(eStatusFlag status, const std::list<DTMErrorDescription>& entries) = 0;
    // 25. A user-function request (upload with a request record) has finished.
    virtual bool OnDTMBOCommRequestDone(int requestId, CString text) = 0;
    // 26. After a disconnect.
    virtual bool OnDTMBODisconnectDone() = 0;
    // 27.
    virtual CString OnDTMBOGetHelpfile() = 0;
    // 28. An upload or download of the data set has finished.
    virtual bool OnDTMBODataEchangeDone(bool upload, bool success) = 0;
    // 29.
    virtual bool OnDTMBOQueryState(int state) = 0;
    // 30. Decodes a frame's request to open a presentation object; false leaves the outputs.
    virtual bool OnDTMBOOpenActiveXControlRequest(CString functionCall, int* functionId,
                                                  eFDTOperationPhase* phase, eFDTApplicationId* appId) = 0;
    // 31. The DTM settings changed.
    virtual bool OnDTMBODTMSettingChanged() = 0;
    // 32. The connection is set up (after 33).
    virtual bool OnDTMBOCommunicationSet() = 0;
    // 33. At connect: 'message' is a format with exactly two %u; false makes the framework show
    // the (replaced) message as a yes/no question.
    virtual bool OnDTMBOCommunicationSetCheck(CString& message) = 0;
    // 34. A trend channel is registered or removed.
    virtual bool OnDTMBOTrendParameterHandling(VARIANT_BOOL trend, BSTR name, BSTR unit, VARIANT minimum,
                                               VARIANT maximum) = 0;
    // 35. After Initialize: descriptions and units of parameters.
    virtual void OnDTMBOCParameterDescription() = 0;
    // 36. Before any parameter file is loaded: true loads 'path' as returned, false aborts.
    virtual bool OnDTMBOXmlFileCheck(CString& path) = 0;
};

}  // namespace OrvFDT
