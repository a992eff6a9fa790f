// The framework's business object: the FDT work behind a DTM class's COM shell.
//
// A DTMBO is at the same time the command set of its DTM instance (DevCmdSet: parameters,
// bus category, version record, upload lists) and the holder of the command-set callbacks
// (DevParamHook). It carries the device hooks (DTMBOHook) and gives each the framework's own
// behaviour, so a device class overrides only what it specifies. The shell forwards every
// method of its FDT and maker interfaces to the member named <Interface>_<Method> (for
// IPersistStreamInit the prefix is IPersist_) and returns that member's HRESULT; it supplies
// the per-class operations (LoadString ... GetResourceDLLList) and the hidden message window
// that the framework posts to and sets its timers on.
//
// Life cycle (DTMBOState), and what each state allows:
//   Created          construction and OnFinalConstruct done: IPersist_InitNew, IPersist_Load or
//                    IDtm_InitNew make the data set;
//   Initialised      a data set exists: IDtm_Environment, GetParameters, PrepareToRelease;
//                    Save, IsDirty, GetSizeMax; IDtm_InitNew names the device type of a new one;
//   Configured       system tag and container known: the offline work (parameters, functions,
//                    documentation, diagnosis, import and export, presentation objects),
//                    IDtm_SetCommunication, PrepareToRelease, PrepareToDelete;
//   CommunicationSet the frame's channel is set: also the online requests, which connect
//                    first (Connect), PrepareToReleaseCommunication, ReleaseCommunication;
//   Connected        the device answers: online work runs;
//   Releasing        after PrepareToRelease: only Save, IsDirty, GetSizeMax and the queries
//                    of any state. A device exchange that runs is cancelled first, and the
//                    release (with OnPreparedToRelease) is done once it has ended;
//   Released         after OnFinalRelease: nothing.
// Any state but Released answers IDtmInformation_GetInformation, IDtm_PrivateDialogEnabled and
// the log mask; IDtm_SetLanguage is answered until PrepareToRelease. IDtm_InitNew names the
// device type once; Environment needs the frame's container. A call in a state that does not allow it
// changes nothing and answers FDT_E_WRONGSTATE with its result flag false (or a null text);
// GetLastErrorText() says why.
#pragma once

#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Fdt100.h"
#include "OrvFdt2.h"
#include "fdt/fdterrors.h"
#include "framework/bo/dtmbohook.h"
#include "framework/bo/productfiles.h"
#include "framework/bo/templatecache.h"
#include "framework/comm/devtrace.h"
#include "framework/document/fdtrecords.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/errors/fdtappinfo.h"
#include "framework/model/devcmdset.h"
#include "framework/resources/resourcemanager.h"
#include "platform/com/atlmodule.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"
#include "platform/com/comvariant.h"
#include "platform/com/stream.h"
#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

struct DevProgress;

enum DTMBOState {
    dtmboCreated,
    dtmboInitialised,
    dtmboConfigured,
    dtmboCommunicationSet,
    dtmboConnected,
    dtmboReleasing,
    dtmboReleased,
};
const char* DTMBOStateName(DTMBOState state);

// Messages of the hidden window (WM_USER + n) and its timers.
enum {
    kDTMBOMsgClosePO = 0x0400,       // wParam: index of the presentation object
    kDTMBOMsgDisconnect = 0x0401,
    kDTMBOMsgExchangeDone = 0x0403,  // runs the queued uploads and their completion hooks and
                                     // reports the end of the device commands that ran
    kDTMBOMsgUploadAll = 0x0404,
    kDTMBOMsgSetDelayTime = 0x0405,  // wParam: the delay of the on-line reads in ms
};
enum { kDTMBOCyclicTimer = 1 };

// Bits of the audit-trail attribute word (IDtmOrvBO::AuditTrail_Get/SetAttributes): the kinds
// of events the trail records. Reads are recorded only while auditRead is set as well.
enum DTMAuditAttribute : LONG {
    auditToFile = 0x0001,
    auditProcessVariable = 0x0002,  // process values read from the device (a read kind)
    auditDeviceStatus = 0x0004,     // device-status events (a read kind)
    auditDeviceParameter = 0x0008,  // parameters written to the device; with auditRead also read
    auditFunctionEvent = 0x0010,
    auditRead = 0x1000,
};

// The text of a parameter status ("storageLoaded").
const char* ParamStatusName(paramStatus status);

// Substitutes two unsigned numbers into a format that must hold exactly two "%u" and no other
// conversion ("%%" is a percent sign). False, and 'out' untouched, for any other format.
bool FormatTwoUnsigned(const CString& format, unsigned first, unsigned second, CString& out);

class DTMBO : public DevCmdSet, public DTMBOHook, public DTMTraceSink {
public:
    DTMBO();
    ~DTMBO() override;

    // ---- per-class operations, in this order; the shell supplies them
    virtual bool LoadString(int id, CString& text) = 0;
    virtual void SetCommunicationSetUploadDone(bool done);
    virtual int QueryExtension(int a, int b) = 0;
    virtual bool CheckCommand(int command) = 0;
    virtual bool CheckCommandIndex(int command, BYTE index, bool flag) = 0;
    virtual HWND GetMsgWindow() = 0;
    virtual CComModule* GetModule() = 0;
    virtual const CLSID& GetCLSID() = 0;
    virtual ResourceManager* GetResourceManager() = 0;
    virtual DTMResourceDLLList* GetResourceDLLList() = 0;
    // Writes the data set as a parameter file; "" takes the name of SetFilePathName.
    virtual bool SaveXMLParameterFile(CString path);
    // Fieldbus operations; this DTM keeps the defaults.
    virtual LONG GetDDEngineNDTHandles();
    virtual LONG GetDDEngineDevHandle();
    virtual CString GetFFDevTag();
    virtual CString GetDevTagFromSubdeviceString(CString subdevice);
    virtual bool GetFFDeviceFromDevTag(CString tag, LONG& device);
    virtual LONG GetDTHandleFromDevTag(CString tag);
    virtual bool GetAllVFDHandles(std::vector<LONG>& handles);
    virtual bool GetAllFBlockHandles(std::vector<LONG>& handles);
    virtual bool GetSystemMgmDir(LONG handle, const char* tag);
    virtual bool GetNetworkMgmDir(LONG handle, const char* tag);
    virtual CString GetSystemVfdTag();
    virtual bool GetSuppBTMProtocols(CString protocol, const CStringList& devices, CStringList& protocols);
    virtual bool GetVfdTagFromProtocolID(LONG handle, CString protocolId, CString& tag);
    virtual bool GetLiveBlocks(int block);
    virtual void GetBlockParam(int commandIndex, CString& block, CString& param);
    virtual InheritState SecurityInheritance();
    virtual InheritState DownloadBehInheritance();
    virtual InheritState UploadBehInheritance();
    virtual DownloadBehaviour InitialDownloadBehaviour();
    virtual UploadBehaviour InitialUploadBehaviour();

    // ---- the framework's hook bodies
    int OnDTMBOConstruct() override;
    CString OnDTMBOGetFamilyString() override;
    void OnDTMBOSetTagName(CString tag) override;
    CString OnDTMBOGetTagName() override;
    void OnDTMBOSetText(CString text) override;
    CString OnDTMBOGetText() override;
    CString OnDTMBOGetDtmInformationFile() override;
    CString OnDTMBOGetDocumentationFile() override;
    void OnDTMBOInitialize() override;
    void OnDTMBOGetDtmInfo(DTMInfo& info) override;
    bool OnDTMBOLoadDefaults() override;
    CString OnDTMBOGetDtmParameterFile() override;
    CString OnDTMBOGetDevParameterFile() override;
    CString OnDTMBOGetActiveXProgId(int functionId) override;
    CString OnDTMBOGetNavigationFile() override;
    CString OnDTMBOGetAdditionalText() override;
    bool OnDTMBOGetFunctions(eFDTOperationPhase phase, bool online, eFDTUserLevel level, LONG languageId,
                             DTMFunctionCallback* functions) override;
    bool OnDTMBOQuery() override;
    bool OnDTMBOInvokeFunction(LONG functionId, CString invokeId, eFDTApplicationId appId, eFDTOperationPhase phase,
                               eFDTUserLevel level, bool online) override;
    bool OnDTMBOMakeChannel(DevParam* channelParam, IFdtChannel** channel) override;
    bool OnDTMBOQueryValue(int value) override;
    eStatusFlag OnDTMBOGetDeviceStatus(std::list<DTMErrorDescription>& entries, CString unused) override;
    bool OnDTMBOGetDeviceStatusLayout(VARIANT_BOOL* historical, VARIANT_BOOL* category, VARIANT_BOOL* description,
                                      VARIANT_BOOL* action) override;
    bool OnDTMBODeviceStatusHandling(eStatusFlag status, const std::list<DTMErrorDescription>& entries) override;
    bool OnDTMBOCommRequestDone(int requestId, CString text) override;
    bool OnDTMBODisconnectDone() override;
    CString OnDTMBOGetHelpfile() override;
    bool OnDTMBODataEchangeDone(bool upload, bool success) override;
    bool OnDTMBOQueryState(int state) override;
    bool OnDTMBOOpenActiveXControlRequest(CString functionCall, int* functionId, eFDTOperationPhase* phase,
                                          eFDTApplicationId* appId) override;
    bool OnDTMBODTMSettingChanged() override;
    bool OnDTMBOCommunicationSet() override;
    bool OnDTMBOCommunicationSetCheck(CString& message) override;
    bool OnDTMBOTrendParameterHandling(VARIANT_BOOL trend, BSTR name, BSTR unit, VARIANT minimum,
                                       VARIANT maximum) override;
    void OnDTMBOCParameterDescription() override;
    bool OnDTMBOXmlFileCheck(CString& path) override;

    // ---- the shell's life cycle
    // After the hidden window exists: runs hook 1 and makes the XML manager. A failure fails the
    // object's creation.
    HRESULT OnFinalConstruct();
    // After the hidden window is gone: drops the frame's objects and the presentation objects.
    void OnFinalRelease();
    bool isonline() const { return IsOnline(); }

    // ---- the hidden window's handlers
    LRESULT OnDTMBOTimer(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDTMBOClosePO(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDTMBODisconnect(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDTMBOExchangeDone(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDTMBOUploadAll(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDTMBOSetDelayTime(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled);

    // ---- FDT interfaces
    HRESULT IDtm_Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result);
    HRESULT IDtm_InitNew(BSTR deviceType, VARIANT_BOOL* result);
    HRESULT IDtm_Config(BSTR userInformation, VARIANT_BOOL* result);
    // ownSink: the shell's own IFdtCommunicationEvents, the sink of the channel's responses;
    // a null channel clears the communication.
    HRESULT IDtm_SetCommunication(IFdtCommunication* communication, IFdtCommunicationEvents* ownSink,
                                  VARIANT_BOOL* result);
    HRESULT IDtm_PrepareToRelease(VARIANT_BOOL* result);
    // force: release even while an exchange runs; askPOs: ask the presentation objects first.
    HRESULT IDtm_PrepareToReleaseCommunication(VARIANT_BOOL* result, bool force, bool askPOs);
    HRESULT IDtm_ReleaseCommunication(VARIANT_BOOL* result);
    HRESULT IDtm_PrepareToDelete(VARIANT_BOOL* result);
    HRESULT IDtm_SetLanguage(LONG languageId, VARIANT_BOOL* result);
    HRESULT IDtm_GetFunctions(BSTR operationState, BSTR* result);
    HRESULT IDtm_InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result);
    HRESULT IDtm_PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result);
    HRESULT IDtmInformation_GetInformation(BSTR requestedInformation, BSTR* result);
    HRESULT IDtmActiveXInformation_GetActiveXGuid(BSTR functionCall, BSTR* result);
    HRESULT IDtmActiveXInformation_GetActiveXProgId(BSTR functionCall, BSTR* result);
    // defaults: the default values instead of the actual ones; exported: with the exported
    // variables of the DTM parameter file.
    HRESULT IDtmParameter_GetParameters(BSTR parameterPath, BSTR* result, bool defaults, bool exported);
    // checkOnly: check the document without taking it; asDefaults: the values become defaults
    // too; notify: tell the frame and the presentation objects what changed.
    HRESULT IDtmParameter_SetParameters(BSTR parameterPath, BSTR xmlDocument, VARIANT_BOOL* result,
                                        bool checkOnly, bool asDefaults, bool notify);
    HRESULT IDtmOrvDebug_get_logmask(LONG* mask);
    HRESULT IDtmOrvDebug_put_logmask(LONG mask);
    HRESULT IDtmChannel_GetChannels(IDispatch** channels);
    HRESULT IDtmOnlineDiagnosis_Compare(BSTR* result);
    HRESULT IDtmOnlineDiagnosis_GetDeviceStatus(BSTR* result);
    HRESULT IDtmDiagnosis_Verify(BSTR* result);
    HRESULT IDtmDiagnosis_InitCompare(IDtm* compareDtm, VARIANT_BOOL* result);
    HRESULT IDtmDiagnosis_Compare(BSTR* result);
    HRESULT IDtmDiagnosis_ReleaseCompare(VARIANT_BOOL* result);
    HRESULT IDtmDocumentation_GetDocumentation(BSTR* result);
    HRESULT IDtmOnlineParameter_CancelAction(BSTR invokeId, VARIANT_BOOL* result);
    HRESULT IDtmOnlineParameter_DownloadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result);
    HRESULT IDtmOnlineParameter_UploadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result);
    HRESULT IFdtCommunicationEvents_OnAbort(BSTR communicationReference);
    HRESULT IFdtCommunicationEvents_OnConnectResponse(BSTR invokeId, BSTR response);
    HRESULT IFdtCommunicationEvents_OnDisconnectResponse(BSTR invokeId, BSTR response);
    HRESULT IFdtCommunicationEvents_OnTransactionResponse(BSTR invokeId, BSTR response);
    HRESULT IFdtEvents_OnChildParameterChanged(BSTR systemTag);
    HRESULT IFdtEvents_OnParameterChanged(BSTR systemTag, BSTR parameters);
    HRESULT IFdtEvents_OnLockDataSet(BSTR systemTag, VARIANT_BOOL success);
    HRESULT IFdtEvents_OnUnlockDataSet(BSTR systemTag, VARIANT_BOOL success);
    HRESULT IDtmImportExport_Import(BSTR xmlDocument, VARIANT_BOOL* result);
    HRESULT IDtmImportExport_Export(BSTR* xmlDocument);
    HRESULT IPersist_IsDirty();
    HRESULT IPersist_Load(LPSTREAM stream);
    HRESULT IPersist_Save(LPSTREAM stream, BOOL clearDirty);
    HRESULT IPersist_GetSizeMax(ULARGE_INTEGER* size);
    HRESULT IPersist_InitNew();

    // ---- the maker's business-object interface (all members but isonline)
    HRESULT IDtmOrvBO_Attach(IDtmOrvPO* callback, BSTR invokeid, BSTR* ocxid, BSTR* systemtag, BusCategory* bc,
                             BSTR* subdevice, IXMLManager** xmlManager, IUnknown** ifdtcontainer);
    HRESULT IDtmOrvBO_Detach(BSTR ocxid, LONG fid);
    HRESULT IDtmOrvBO_get_pollingAddress(BSTR ocxid, BYTE* addr);
    HRESULT IDtmOrvBO_put_pollingAddress(BSTR ocxid, BYTE addr);
    HRESULT IDtmOrvBO_getLanguageId(BSTR ocxid, LONG* languageid);
    HRESULT IDtmOrvBO_ReconnectFromPO(BSTR ocxid);
    HRESULT IDtmOrvBO_GetDtmDeviceType(BSTR ocxid, LONG* deviceType, LONG* subDeviceType, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_SetDtmDeviceType(BSTR ocxid, LONG deviceType, LONG subDeviceType, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_InvokeFunction(LONG funcId, BSTR invokeid, FDTApplicationId appId, FDTOperationPhase os,
                                     VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_runningFid(BSTR ocxid, LONG fid);
    HRESULT IDtmOrvBO_TestFunction(BSTR interfacename, BSTR methodname, BSTR inputxml, BSTR* outputxml,
                                   VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_CreateDevParam(BSTR ocxid, BSTR name, DataStorageType dataType, BSTR description,
                                     BSTR editgroup, VARIANT_BOOL ischannel, VARIANT_BOOL isexportedvariable,
                                     VARIANT_BOOL isworkingvariable, VARIANT_BOOL isInternal, VARIANT_BOOL isreadable,
                                     VARIANT_BOOL iswritable, BSTR label, BSTR unit, VARIANT_BOOL isInhSupported,
                                     BSTR tokenizedstring, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_GetLiveBlocks(BSTR ocxid, INT blockindex, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_GetBlockParam(BSTR ocxid, INT cmdindx, BSTR* block, BSTR* param, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_getParameterDescription(BSTR ocxid, BSTR paramnm, BSTR* description, BSTR* tokenizedstring,
                                              BSTR* paramgrp, DeviceParameterDescriptor* dev);
    HRESULT IDtmOrvBO_getParameterValue(BSTR ocxid, BSTR paramnm, VARIANT* val);
    HRESULT IDtmOrvBO_setParameterValue(BSTR ocxid, BSTR paramnm, VARIANT val, BSTR* errmsg, VARIANT_BOOL* done);
    HRESULT IDtmOrvBO_getParameterAsString(BSTR ocxid, BSTR paramnm, BSTR* paramval);
    HRESULT IDtmOrvBO_setParameterAsString(BSTR ocxid, BSTR paramnm, BSTR paramvalue, BSTR* errmsg,
                                           VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_isActualParameterValue(BSTR ocxid, BSTR paramnm, VARIANT_BOOL* val);
    HRESULT IDtmOrvBO_getActualParameterValue(BSTR ocxid, BSTR paramnm, VARIANT* val);
    HRESULT IDtmOrvBO_getActualParameterAsString(BSTR ocxid, BSTR paramnm, BSTR* paramval);
    HRESULT IDtmOrvBO_isDeviceParameterValue(BSTR ocxid, BSTR paramnm, VARIANT_BOOL* val);
    HRESULT IDtmOrvBO_getDeviceParameterValue(BSTR ocxid, BSTR paramnm, VARIANT* val);
    HRESULT IDtmOrvBO_getDeviceParameterAsString(BSTR ocxid, BSTR paramnm, BSTR* paramval);
    HRESULT IDtmOrvBO_isStorageParameterValue(BSTR ocxid, BSTR paramnm, VARIANT_BOOL* val);
    HRESULT IDtmOrvBO_getStorageParameterValue(BSTR ocxid, BSTR paramnm, VARIANT* val);
    HRESULT IDtmOrvBO_getStorageParameterAsString(BSTR ocxid, BSTR paramnm, BSTR* paramval);
    HRESULT IDtmOrvBO_getDefaultParameterValue(BSTR ocxid, BSTR paramnm, VARIANT* val);
    HRESULT IDtmOrvBO_getDefaultParameterAsString(BSTR ocxid, BSTR paramnm, BSTR* paramval);
    HRESULT IDtmOrvBO_GetParameterLabel(BSTR ocxid, BSTR paramnm, BSTR* label);
    HRESULT IDtmOrvBO_GetParameterUnit(BSTR ocxid, BSTR paramnm, BSTR* unitparamnm);
    HRESULT IDtmOrvBO_GetParameterMaxLength(BSTR ocxid, BSTR paramnm, LONG* length);
    HRESULT IDtmOrvBO_GetParameterEnumQualifiers(BSTR ocxid, BSTR paramnm, BSTR* qualifiers);
    HRESULT IDtmOrvBO_GetActualParameterLength(BSTR ocxid, BSTR paramnm, LONG* length);
    HRESULT IDtmOrvBO_SetActualParameterLength(BSTR ocxid, BSTR paramnm, LONG length);
    HRESULT IDtmOrvBO_SetParamReplyLength(BSTR ocxid, BSTR paramnm, LONG length);
    HRESULT IDtmOrvBO_LoadDefaultFromFile(BSTR ocxid, BSTR defaultFile, VARIANT_BOOL relativPath);
    HRESULT IDtmOrvBO_SetCommunicationSetUploadDone(BSTR ocxid, VARIANT_BOOL done);
    HRESULT IDtmOrvBO_GetCommunicationSetUploadDone(BSTR ocxid, VARIANT_BOOL* done);
    HRESULT IDtmOrvBO_SetInitialUploadAllDone(BSTR ocxid, VARIANT_BOOL done);
    HRESULT IDtmOrvBO_GetInitialUploadAllDone(BSTR ocxid, VARIANT_BOOL* done);
    HRESULT IDtmOrvBO_SetReconnectFlag(BSTR ocxid, VARIANT_BOOL flag);
    HRESULT IDtmOrvBO_GetReconnectFlag(BSTR ocxid, VARIANT_BOOL* flag);
    HRESULT IDtmOrvBO_SetNextDeviceFlag(BSTR ocxid, VARIANT_BOOL nextDevice);
    HRESULT IDtmOrvBO_GetNextDeviceFlag(BSTR ocxid, VARIANT_BOOL* nextDevice);
    HRESULT IDtmOrvBO_GetWriteFileTime(BSTR ocxid, FILETIME* time);
    HRESULT IDtmOrvBO_SetFilePathName(BSTR name);
    HRESULT IDtmOrvBO_SetInstDataState(BSTR ocxid, INT state);
    HRESULT IDtmOrvBO_GetInstDataState(BSTR ocxid, INT* state);
    HRESULT IDtmOrvBO_SetDataSourceState(BSTR ocxid, INT state);
    HRESULT IDtmOrvBO_GetDataSourceState(BSTR ocxid, INT* state);
    HRESULT IDtmOrvBO_GetUpDownloadState(BSTR ocxid, INT* state);
    HRESULT IDtmOrvBO_SetTrendView(BSTR ocxid, INT num, wireHBITMAP hBitmap);
    HRESULT IDtmOrvBO_GetTrendView(BSTR ocxid, INT num, wireHBITMAP* hBitmap);
    HRESULT IDtmOrvBO_SetAddRemoveStep(BSTR ocxid, INT step);
    HRESULT IDtmOrvBO_GetAddRemoveStep(BSTR ocxid, INT* step);
    HRESULT IDtmOrvBO_SetProgressEventEnable(BSTR ocxid, VARIANT_BOOL isEnable);
    HRESULT IDtmOrvBO_GetProgressEventEnable(BSTR ocxid, VARIANT_BOOL* isEnable);
    HRESULT IDtmOrvBO_SetConfirmationUpdate(BSTR ocxid, VARIANT_BOOL update);
    HRESULT IDtmOrvBO_GetConfirmationUpdate(BSTR ocxid, VARIANT_BOOL* update);
    HRESULT IDtmOrvBO_getParamList(BSTR ocxid, VARIANT_BOOL* done);
    HRESULT IDtmOrvBO_notifyParamChange(VARIANT_BOOL* done);
    HRESULT IDtmOrvBO_VerifyParameters(BSTR ocxid, BSTR* errmsg, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_GetNParameters(BSTR ocxid, SHORT* nparam);
    HRESULT IDtmOrvBO_GetParameterName(BSTR ocxid, SHORT nparam, BSTR* paramnm);
    HRESULT IDtmOrvBO_GetParameterNames(BSTR ocxid, BSTR searchbstr, SAFEARRAY** paramlist, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_setParameterModified(BSTR ocxid, BSTR paramnm, VARIANT_BOOL ismodified, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_getParameterModified(BSTR ocxid, BSTR paramnm, VARIANT_BOOL* ismodified, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_setParameterTokenString(BSTR ocxid, BSTR paramnm, BSTR tokenstr, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_getParameterTokenString(BSTR ocxid, BSTR paramnm, BSTR* tokenstr, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_setParameterInternal(BSTR ocxid, BSTR paramnm, VARIANT_BOOL isInternal, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_getParameterInternal(BSTR ocxid, BSTR paramnm, VARIANT_BOOL* isInternal, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_setParameterDownloadBehavior(BSTR ocxid, BSTR paramnm, SHORT behavior, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_getParameterDownloadBehavior(BSTR ocxid, BSTR paramnm, SHORT* behavior, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_UploadParameterListStart(BSTR ocxid, SAFEARRAY** paramlist, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_UploadParameterAllStart(BSTR ocxid, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_UploadParameterGroupStart(BSTR ocxid, SHORT cmdgroup, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_DownloadParameterListStart(BSTR ocxid, SAFEARRAY** paramlist, VARIANT_BOOL onlymodified,
                                                 VARIANT_BOOL directdownload, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_DownloadParameterAllStart(BSTR ocxid, VARIANT_BOOL onlymodified, VARIANT_BOOL directdownload,
                                                VARIANT_BOOL issecure, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_DownloadParameterGroupStart(BSTR ocxid, SHORT cmdgrp, VARIANT_BOOL onlymodified,
                                                  VARIANT_BOOL directdownload, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_POTimedUpload(BSTR ocxid, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_POCancelIO(BSTR ocxid, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_RegisterCyclicParameter(BSTR ocxid, SAFEARRAY** paramnames, LONG cycle);
    HRESULT IDtmOrvBO_UnregisterCyclicParameter(BSTR ocxid);
    HRESULT IDtmOrvBO_PauseMeasurement(BSTR ocxid, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_ResumeMeasurement(BSTR ocxid, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_GetCommunicationStatus(BSTR ocxid, BSTR* errmsg, LONG* retval);
    HRESULT IDtmOrvBO_DTMSettingChanged(BSTR ocxid, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_SetNewRequestBlockSize(BSTR ocxid, SHORT size);
    HRESULT IDtmOrvBO_AuditTrailStartTransaction(BSTR ocxid, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_AuditTrailEndTransaction(BSTR ocxid, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_AuditTrailEnabled(BSTR ocxid, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_AuditTrailFunctionEvent(BSTR ocxid, BSTR msg);
    HRESULT IDtmOrvBO_AuditTrailDeviceStatusEvent(BSTR ocxid, StatusFlag flg, SHORT nr, BSTR msg, BSTR descr);
    HRESULT IDtmOrvBO_GetAuditTrailAttributes(BSTR ocxid, LONG* attribute);
    HRESULT IDtmOrvBO_SetAuditTrailAttributes(BSTR ocxid, LONG attribute);
    HRESULT IDtmOrvBO_SetAuditTrailCurrentFocus(BSTR ocxid, VARIANT_BOOL current);
    HRESULT IDtmOrvBO_RegisterCallbackFunctions(BSTR ocxid, SHORT type);
    HRESULT IDtmOrvBO_LockDataSet(BSTR ocxid, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_UnLockDataSet(BSTR ocxid, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_DataSetAnotherLocked(VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_DataSetLockFailed(VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_GetNTrendParameters(BSTR ocxid, LONG* nval);
    HRESULT IDtmOrvBO_GetTrendParameter(BSTR ocxid, LONG id, VARIANT* minscale, VARIANT* maxscale, BSTR* unit,
                                        BSTR* valname);
    HRESULT IDtmOrvBO_SetTrendParameter(BSTR ocxid, VARIANT_BOOL trendflag, VARIANT minscale, VARIANT maxscale,
                                        BSTR unit, BSTR param);
    HRESULT IDtmOrvBO_GetCyclicParameters(BSTR ocxid, SAFEARRAY** paramlist, VARIANT_BOOL diagnosisPar,
                                          VARIANT_BOOL devStatusPar, VARIANT_BOOL processPar, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_GetDeviceStatusLayout(BSTR ocxid, VARIANT_BOOL* historical, VARIANT_BOOL* category,
                                            VARIANT_BOOL* description, VARIANT_BOOL* action, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_GetDeviceStatusEntries(BSTR ocxid, LONG* nval, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_GetDeviceStatusEntry(BSTR ocxid, LONG id, INT* number, BSTR* name, severityFlag* current,
                                           severityFlag* historical, BSTR* category, BSTR* description, BSTR* action,
                                           VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_GetHelpfile(BSTR ocxid, BSTR* helpfile);
    HRESULT IDtmOrvBO_TraceMessage(BSTR ocxid, BYTE mask, BSTR msg);
    HRESULT IDtmOrvBO_GetProtocolParamlength(BSTR ocxid, protocolParamLength l, LONG* length);
    HRESULT IDtmOrvBO_GetDataLength(BSTR ocxid, DataStorageType dataType, LONG correction, LONG* length);
    HRESULT IDtmOrvBO_DeviceCommandStart(BSTR ocxid, DeviceCommand cmd, BYTE option, FLOAT value,
                                         VARIANT_BOOL issecure, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_getNavigationDocument(BSTR ocxid, FDTOperationPhase os, FDTApplicationId appId, BSTR* xmldoc);
    HRESULT IDtmOrvBO_GetUserInformation(BSTR ocxid, FDTUserInformation* result);
    HRESULT IDtmOrvBO_PrivateDialogEnabled(BSTR ocxid, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_OpenActiveXControlRequest(BSTR ocxid, BSTR functioncall, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_CloseActiveXControlRequest(BSTR ocxid, VARIANT_BOOL* result);
    HRESULT IDtmOrvBO_getCompareDTM(BSTR ocxid, IUnknown** other);
    HRESULT IDtmOrvBO_GetParameterSecAttrOPAccess(BSTR ocxid, BSTR paramnm, FDTUserInformation user, VARIANT* val);
    HRESULT IDtmOrvBO_SetParameterSecAttrOPAccess(BSTR ocxid, BSTR paramnm, FDTUserInformation user, VARIANT val);
    HRESULT IDtmOrvBO_GetParameterSecAttrRWAccess(BSTR ocxid, BSTR paramnm, FDTUserInformation user, VARIANT* val);
    HRESULT IDtmOrvBO_SetParameterSecAttrRWAccess(BSTR ocxid, BSTR paramnm, FDTUserInformation user, VARIANT val);
    HRESULT IDtmOrvBO_getParamStatus(BSTR ocxid, BSTR paramnm, databaseSource dbsource, BSTR* statusDescr,
                                     paramStatus* status);
    HRESULT IDtmOrvBO_getParamAllStatus(BSTR ocxid, BSTR paramnm, BSTR* storageStatusDescr, paramStatus* storageStatus,
                                        BSTR* deviceStatusDescr, paramStatus* deviceStatus);
    HRESULT IDtmOrvBO_getParamStatusAndValue(BSTR ocxid, BSTR paramnm, databaseSource dbsource, VARIANT* value,
                                             BSTR* statusDescr, paramStatus* status);
    HRESULT IDtmOrvBO_getParamAllStatusAndValue(BSTR ocxid, BSTR paramnm, VARIANT* value, BSTR* storageStatusDescr,
                                                paramStatus* storageStatus, BSTR* deviceStatusDescr,
                                                paramStatus* deviceStatus);
    HRESULT IDtmOrvBO_GetParamInheritState(BSTR ocxid, BSTR paramnm, InheritState* inheritState);
    HRESULT IDtmOrvBO_SetParamInheritState(BSTR ocxid, BSTR paramnm, InheritState inheritState);
    HRESULT IDtmOrvBO_GetDownloadBehaviour(BSTR ocxid, BSTR paramnm, DownloadBehaviour* dlBehaviour);
    HRESULT IDtmOrvBO_SetDownloadBehaviour(BSTR ocxid, BSTR paramnm, DownloadBehaviour dlBehaviour);
    HRESULT IDtmOrvBO_GetUploadBehaviour(BSTR ocxid, BSTR paramnm, UploadBehaviour* dlBehaviour);
    HRESULT IDtmOrvBO_SetUploadBehaviour(BSTR ocxid, BSTR paramnm, UploadBehaviour dlBehaviour);

    // ---- framework operations the device hooks and the presentation objects call
    // The delay in ms before and between the on-line cyclic reads.
    void OnLineParameterDelay(int ms);
    int GetOnLineParameterDelay() const { return m_onlineDelay; }
    // Loads a parameter file (product-relative unless 'relative' is false) into the data set:
    // its values become the actual and the default values. Hook 36 sees the path first.
    // Failures are shown through the error display; false then and nothing changed.
    bool LoadDefaultFile(CString path, bool relative);
    // The three device-type values of the DTM information and how many it names (3, or 0).
    bool GetDtmDeviceTypeIDs(LONG& manufacturerId, LONG& deviceTypeId, LONG& subDeviceType, int& count);
    bool GetReconnectFlag() const { return m_reconnect; }
    bool SetParameterDownloadBehavior(CString name, DownloadBehaviour behaviour);
    bool GetConfirmationUpdate() const { return m_confirmationUpdate; }
    // The frame's user dialog: kind 0 a message, 1 a yes/no question (*answer 1 = yes).
    HRESULT IFdtDialog_UserDialog(const OLECHAR* title, CString text, int kind, int* answer);
    // Owned by the business object; null when there is none.
    IXMLManager* GetXMLManager() const { return m_xmlManager; }

    // Starts the connection over the frame's channel (state CommunicationSet); the response
    // completes it. FDT_E_WRONGSTATE without a channel, S_FALSE when connected already.
    HRESULT Connect();
    // Ends the connection: hook 26 runs when the frame has answered.
    HRESULT Disconnect();

    DTMBOState GetState() const { return m_state; }
    const CString& GetSystemTag() const { return m_systemTag; }
    IFdtContainer* GetContainer() const { return m_container; }
    // The sink the frame's channel answers to (the shell's own interface), and the channel.
    IFdtCommunicationEvents* GetCommunicationSink() const { return m_sink; }
    IFdtCommunication* GetChannel() const { return m_channel; }
    // The communication reference the connect response gave ("" while not connected).
    const CString& GetCommunicationReference() const { return m_commReference; }
    LONG GetLanguageId() const { return m_languageId; }
    eFDTUserLevel GetUserLevel() const { return m_userInfo.userLevel; }
    bool PrivateDialogsEnabled() const { return m_privateDialogs; }
    // The device side: a document on this command set.
    FDTXmtrDoc& GetDocument() { return m_doc; }
    FDTAppInfo* GetAppInfo() { return m_doc.GetFDTAppInfo(); }
    // Why the last call was refused ("" after a success).
    const CString& GetLastErrorText() const { return m_lastError; }
    // The DTM information file of the class (read on first use); null when it cannot be read.
    const DtmInformationFile* GetInformationFile();
    // A name relative to the installation folder ("sdrx730\\...") as a path.
    std::string ProductPath(const CString& name);

    // Named settings of the data set (persisted with it).
    LONG GetSetting(const char* name, LONG defaultValue = 0) const;
    void SetSetting(const char* name, LONG value);
    // The settings of this DTM instance that all its presentation objects share: the setting
    // word (bits 8 to 23 hold four update cycles of 4 bits) and the request block size, which
    // IDtmOrvBO::SetNewRequestBlockSize sets. Until they are set, every cycle is 1 and the
    // block size 10.
    static constexpr DWORD kDefaultDTMSetting = 0x00111100;
    static constexpr SHORT kDefaultRequestBlockSize = 10;
    DWORD GetDTMSetting() const;
    void SetDTMSetting(DWORD setting);
    SHORT GetRequestBlockSize() const;
    // False, keeping the size, for a size that is not above 0.
    bool SetRequestBlockSize(SHORT size);

    // The audit-trail entries recorded, the newest kAuditKept, each as the presentation objects
    // receive it: "date time~key~description~access~new value" (a function event has the key
    // "Function Event" and its text in place of the last fields).
    const std::deque<CString>& GetAuditTrail() const { return m_auditTrail; }
    static constexpr size_t kAuditKept = 60000;
    // The presentation object whose audit view has the focus ("" for none).
    const CString& GetAuditTrailFocus() const { return m_auditFocus; }
    // Texts traced with a mask the log mask lets through, the newest kTraceKept.
    const std::deque<CString>& GetTrace() const { return m_trace; }
    static constexpr size_t kTraceKept = 1000;

    // ---- the framework's own trace: to the presentation objects whose log view registered,
    // in the categories of the log mask (the registry manager's, read at each registration).
    bool IsTracing(DWORD category) const override;
    void Trace(DWORD category, const CString& text) override;

    // How many messages of a kind the hidden window's handlers took (for traces and tests).
    int GetHandledMessageCount(UINT msg) const;

    // The data set as the stream of IPersist_Save (format: see dtmbostream.h).
    bool SaveDataSet(std::string& out);

    // Queues the upload like DevCmdSet and has the hidden window run it (kDTMBOMsgExchangeDone),
    // then hook 25 for a request record that asks for it.
    bool UploadParameterList(const CStringList* names, DevCommRequestInfo* request, bool flag,
                             DevCommRequestResult* result) override;
    // The class's CheckCommand (commands without an index) or CheckCommandIndex with 'writes'
    // as its flag.
    bool ClassCommandInUse(DevCmd& command, bool writes) override;

private:
    struct AttachedPO {
        CString ocxId;
        CString invokeId;
        CComPtr<IDtmOrvPO> callback;
        LONG functionId = 0;
        bool paused = false;
        std::vector<CString> cyclic;
        LONG cycle = 0;
    };
    // Collects the functions hook 17 reports.
    class FunctionCollector : public DTMFunctionCallback {
    public:
        struct Entry {
            bool isStandard;
            bool isSettings;
            DTMFunctionRecord record;
        };
        bool AddFunction(bool isStandard, bool isSettings, DTMFunctionRecord record) override
        {
            entries.push_back({isStandard, isSettings, std::move(record)});
            return true;
        }
        std::vector<Entry> entries;
    };
    friend class DataSetStream;

    HRESULT Refuse(HRESULT hr, const CString& why);
    HRESULT Allow(unsigned states, const char* call);
    // Blanks an [out] result, then checks the state: E_POINTER without a place for the result.
    HRESULT Enter(VARIANT_BOOL* result, unsigned states, const char* call);
    HRESULT Enter(BSTR* result, unsigned states, const char* call);
    HRESULT Succeed();
    HRESULT EnsureDescription();
    DevParam* Param(BSTR name);
    // One property of a named parameter into *out (dtmbo_orvbo.cpp): E_POINTER without a place for
    // it, FDT_E_UNKNOWNPARAMETER for a name the description lacks, which leaves a text null, a
    // variant empty, a flag false and any other value untouched.
    using ParamValue = const VARIANT& (DevParam::*)() const;  // actual, device, storage or default value
    template <class T, class Of> HRESULT ParamAnswer(BSTR name, T* out, Of of);
    template <class Of> HRESULT ParamText(BSTR name, BSTR* out, Of of);
    template <class Of> HRESULT ParamFlag(BSTR name, VARIANT_BOOL* out, Of of);
    HRESULT ParamVariant(BSTR name, VARIANT* out, ParamValue which);
    HRESULT ParamValueText(BSTR name, BSTR* out, ParamValue which);
    AttachedPO* FindPO(BSTR ocxid);
    void ForEachPO(const std::function<void(IDtmOrvPO*)>& fn);
    void NotifyParamChanged(DevParam* p);
    void NotifyOnline(bool online);
    void DtmEvent(const std::function<void(IDtmEvents*)>& fn);
    bool ApplyParameterFile(const ParameterFile& file, bool asDefaults, CString& why);
    std::vector<DevParam*> SelectParameters(BSTR path, CString& why);
    void FinishConnect(bool success);
    void FinishDisconnect();
    // What the frame and the presentation objects hear of the device exchanges.
    void OnExchangeProgress(const DevProgress& progress);
    void OnExchangeCancelled(bool upload);
    // The rest of PrepareToRelease, once no device exchange runs any more.
    void FinishRelease();
    void StartCyclicTimer();
    // The navigation file that hook 15 names (read on first use); null when it cannot be read.
    const NavigationFile* GetNavigation();
    bool RunDeviceStatus(eStatusFlag& status, std::list<DTMErrorDescription>& entries);
    HRESULT UploadNames(const std::vector<CString>& names, VARIANT_BOOL* result);
    HRESULT DownloadNames(const std::vector<CString>& names, bool onlyModified, VARIANT_BOOL* result);
    // Up- or download of the parameters a path names, then the frame is told it has finished.
    HRESULT OnlineRequest(BSTR invokeId, BSTR parameterPath, bool upload, VARIANT_BOOL* result);
    std::vector<CString> AllUploadNames() const;
    HRESULT DeviceFailure();
    uint32_t DataSetHash();
    // Records an audit-trail entry of a kind that the attribute word selects and hands it to
    // the presentation objects whose audit view registered; 'fields' follow the date and
    // time. False when the attribute word leaves the kind out.
    bool AuditEvent(LONG kind, const CString& fields);
    // A value the device took or reported, as the audit trail records it.
    void AuditCommitted(DevParam* p, bool written);
    // The text of the device type the instance stands for, with its protocol ("" without a
    // DTM information file).
    CString SubDeviceText();

    // FDT documents through the XML manager (dtmbo_xml.cpp).
    HRESULT NeedXML();
    // A new document of the manager's with text loaded into it; refused as "<what> is refused: ..."
    // when the document does not take the text, as noDocument when the manager makes none.
    template <class Doc>
    HRESULT LoadDocument(HRESULT (IXMLManager::*make)(Doc**), const char* noDocument, const char* what, BSTR text,
                         CComPtr<Doc>& doc);
    HRESULT ReadFunctionCall(BSTR functionCall, LONG& functionId, FDTOperationPhase& phase, FDTApplicationId& appId);
    // A frame's function call: hook 30's reading, else the framework's.
    HRESULT DecodeFunctionCall(BSTR functionCall, LONG& functionId, FDTOperationPhase& phase,
                               FDTApplicationId& appId);
    HRESULT ReadOperationPhase(BSTR document, FDTOperationPhase& phase);
    HRESULT ReadUserInformation(BSTR document, FDTUserInformation& info);
    // A request of IDtmInformation_GetInformation: a DTM information document.
    HRESULT ReadInformationRequest(BSTR document);
    HRESULT InformationDocument(BSTR* out);
    HRESULT FunctionsDocument(const FunctionCollector& functions, BSTR* out);
    HRESULT DeviceStatusDocument(eStatusFlag status, const std::list<DTMErrorDescription>& entries, BSTR* out);
    HRESULT CompareDocument(bool equal, const std::vector<std::pair<CString, CString>>& differences, BSTR* out);
    HRESULT DocumentationDocument(BSTR* out);
    HRESULT NavigationDocument(FDTOperationPhase phase, FDTApplicationId appId, BSTR* out);
    HRESULT ConnectRequestDocument(CString& xml);
    HRESULT ReadConnectResponse(BSTR response, bool& success);
    HRESULT DisconnectRequestDocument(CString& xml);

    DTMBOState m_state = dtmboCreated;
    bool m_loaded = false;     // data set made by Load (not InitNew)
    bool m_deleting = false;   // PrepareToDelete came
    CString m_lastError;
    CString m_systemTag;
    CComPtr<IFdtContainer> m_container;
    CComPtr<IFdtCommunication> m_channel;
    IFdtCommunicationEvents* m_sink = nullptr;  // this object's own: no reference
    CComPtr<IXMLManager> m_xmlManager;
    CComPtr<IDtm> m_compareDtm;
    FDTUserInformation m_userInfo{fdtObserver, VARIANT_FALSE, VARIANT_FALSE};
    LONG m_languageId = 0x0409;
    bool m_privateDialogs = true;
    LONG m_logMask = 0;
    CString m_tag;
    CString m_text;
    CString m_deviceType;  // the document of IDtm_InitNew
    bool m_deviceTypeNamed = false;  // IDtm_InitNew came (once per instance)

    FDTXmtrDoc m_doc;
    std::unique_ptr<DtmInformationFile> m_info;
    std::string m_productFolder;  // the folder of the DTM information file
    CString m_commReference;      // of the connection, from the connect response
    bool m_infoTried = false;
    CString m_infoFailure;  // why the DTM information file could not be read
    std::unique_ptr<NavigationFile> m_navigation;
    ParameterTemplateCache m_template;  // the exported variables of every parameter document

    // connection
    bool m_connectPending = false;
    bool m_disconnectPending = false;
    bool m_uploadAfterConnect = false;
    bool m_reconnect = false;
    bool m_commSetUploadDone = false;
    bool m_initialUploadAllDone = false;
    bool m_nextDevice = false;
    bool m_confirmationUpdate = false;
    bool m_progressEvents = true;
    bool m_cyclicReading = false;  // the timer's reads tell no progress
    bool m_releasePending = false; // PrepareToRelease waits for a device exchange to end
    CString m_progressTitle;       // the text of the request whose upload runs, if it has one
    // Uploads queued and served since construction; the number of the last connect upload
    // (0: none waits).
    uint64_t m_uploadsQueued = 0;
    uint64_t m_uploadsServed = 0;
    uint64_t m_connectUploadsEnd = 0;
    int m_onlineDelay = 1000;
    bool m_cyclicFailing = false;  // the last cyclic read failed: reported once per run of failures
    int m_upDownloadState = 0;
    int m_instDataState = 0;
    int m_dataSourceState = 0;
    LONG m_invokeCounter = 0;

    // data set extras
    std::map<std::string, LONG> m_settings;
    std::map<std::string, CString> m_tokenStrings;
    std::map<std::string, bool> m_internal;
    CString m_filePathName;
    FILETIME m_writeFileTime{0, 0};
    uint32_t m_cleanHash = 0;

    // presentation objects
    std::vector<AttachedPO> m_pos;
    int m_poCounter = 0;
    std::vector<CString> m_auditRegistered;
    CString m_auditFocus;  // the presentation object whose audit view has the focus
    std::vector<CString> m_logRegistered;
    int m_auditTransactions = 0;
    std::deque<CString> m_auditTrail;
    // Device commands whose end the hidden window reports once the starting call has returned.
    std::vector<std::pair<DeviceCommand, bool>> m_commandsDone;
    std::deque<CString> m_trace;
    bool m_traceAttached = false;  // the device communication traces here
    bool m_locked = false;
    bool m_anotherLocked = false;
    bool m_lockFailed = false;

    std::list<DTMErrorDescription> m_statusEntries;
    std::map<UINT, int> m_handled;
};

}  // namespace OrvFDT
