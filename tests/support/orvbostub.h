// IDtmOrvBO with every method answering E_NOTIMPL: the base of business objects that tests
// script, which override the methods they answer.
#pragma once

#include "OrvFdt2.h"

namespace orvtest {

// The parameters are unnamed and unused, so no argument is read and no out pointer is written;
// even null pointers do no harm here. E_NOTIMPL is a failure code, so a caller has to test the
// result before it reads its variables. The override keyword ties each line to the interface: a
// changed signature stops the build until it is changed here too. No method forwards to another,
// so overriding one does not make a related one answer. QueryInterface, AddRef and Release are not
// defined here and are left to the derived class.
class OrvBOStub : public IDtmOrvBO {
public:
    // An override that succeeds must fill the out pointers itself. By COM rules the strings are
    // then freed by the caller, and the two interface pointers each carry a reference that the
    // caller releases.
    STDMETHODIMP Attach(IDtmOrvPO*, BSTR, BSTR*, BSTR*, BusCategory*, BSTR*, IXMLManager**, IUnknown**) override { return E_NOTIMPL; }
    // Overriding Attach alone leaves this one failing, so a test that checks the teardown result
    // needs both.
    STDMETHODIMP Detach(BSTR, LONG) override { return E_NOTIMPL; }
    // The flag keeps the value the caller gave it. An override writes VARIANT_TRUE, which is -1
    // and not 1, or VARIANT_FALSE, and returns S_OK besides.
    STDMETHODIMP isonline(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP getPollingAddress(BSTR, BYTE*) override { return E_NOTIMPL; }
    STDMETHODIMP setPollingAddress(BSTR, BYTE) override { return E_NOTIMPL; }
    STDMETHODIMP getLanguageId(BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP ReconnectFromPO(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetDtmDeviceType(BSTR, LONG*, LONG*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SetDtmDeviceType(BSTR, LONG, LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP InvokeFunction(LONG, BSTR, FDTApplicationId, FDTOperationPhase, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP runningFid(BSTR, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP TestFunction(BSTR, BSTR, BSTR, BSTR*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // Six VARIANT_BOOL arguments stand in a row, and the compiler cannot notice two of them
    // swapped. An override has to take their order from the interface definition.
    STDMETHODIMP CreateDevParam(BSTR, BSTR, DataStorageType, BSTR, BSTR, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, BSTR, BSTR, VARIANT_BOOL, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetLiveBlocks(BSTR, INT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetBlockParam(BSTR, INT, BSTR*, BSTR*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP getParameterDescription(BSTR, BSTR, BSTR*, BSTR*, BSTR*, DeviceParameterDescriptor*) override { return E_NOTIMPL; }
    // An override sets the type and the value of the VARIANT together, for example VT_R4 with
    // fltVal 12.5; one without the other is misread.
    STDMETHODIMP getParameterValue(BSTR, BSTR, VARIANT*) override { return E_NOTIMPL; }
    // The VARIANT comes by value, but a string or array inside it still belongs to the caller. An
    // override that keeps it for later needs its own copy, as VariantCopy makes.
    STDMETHODIMP setParameterValue(BSTR, BSTR, VARIANT, BSTR*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // The text form is separate from getParameterValue: a script that answers only the VARIANT
    // form still fails here. An override returns a string from SysAllocString, which the caller
    // frees.
    STDMETHODIMP getParameterAsString(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP setParameterAsString(BSTR, BSTR, BSTR, BSTR*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // The actual, device and storage values each have a test, a VARIANT getter and a string
    // getter, while the default value has only the two getters. A script has to override the
    // methods of each source its test reads.
    STDMETHODIMP isActualParameterValue(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP getActualParameterValue(BSTR, BSTR, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP getActualParameterAsString(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP isDeviceParameterValue(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP getDeviceParameterValue(BSTR, BSTR, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP getDeviceParameterAsString(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP isStorageParameterValue(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP getStorageParameterValue(BSTR, BSTR, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP getStorageParameterAsString(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP getDefaultParameterValue(BSTR, BSTR, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP getDefaultParameterAsString(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParameterLabel(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParameterUnit(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParameterMaxLength(BSTR, BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParameterEnumQualifiers(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    // This length and its setter share no state here; a length that is set is not kept.
    STDMETHODIMP GetActualParameterLength(BSTR, BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP SetActualParameterLength(BSTR, BSTR, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP SetParamReplyLength(BSTR, BSTR, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP LoadDefaultFromFile(BSTR, BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
    // In this and the following setter and getter pairs nothing is stored, so a getter fails even
    // right after its setter was called. A test that needs the round trip keeps the value in its
    // derived class and overrides both halves.
    STDMETHODIMP SetCommunicationSetUploadDone(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetCommunicationSetUploadDone(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SetInitialUploadAllDone(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetInitialUploadAllDone(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SetReconnectFlag(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetReconnectFlag(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SetNextDeviceFlag(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetNextDeviceFlag(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetWriteFileTime(BSTR, FILETIME*) override { return E_NOTIMPL; }
    STDMETHODIMP SetFilePathName(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP SetInstDataState(BSTR, INT) override { return E_NOTIMPL; }
    STDMETHODIMP GetInstDataState(BSTR, INT*) override { return E_NOTIMPL; }
    STDMETHODIMP SetDataSourceState(BSTR, INT) override { return E_NOTIMPL; }
    STDMETHODIMP GetDataSourceState(BSTR, INT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetUpDownloadState(BSTR, INT*) override { return E_NOTIMPL; }
    // wireHBITMAP is the form in which COM marshals a bitmap handle. It is a pointer, so an
    // override that keeps the picture must copy the data it points to.
    STDMETHODIMP SetTrendView(BSTR, INT, wireHBITMAP) override { return E_NOTIMPL; }
    STDMETHODIMP GetTrendView(BSTR, INT, wireHBITMAP*) override { return E_NOTIMPL; }
    STDMETHODIMP SetAddRemoveStep(BSTR, INT) override { return E_NOTIMPL; }
    STDMETHODIMP GetAddRemoveStep(BSTR, INT*) override { return E_NOTIMPL; }
    STDMETHODIMP SetProgressEventEnable(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetProgressEventEnable(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SetConfirmationUpdate(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetConfirmationUpdate(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP getParamList(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // Takes no BSTR, unlike the methods around it, so an override has only its own state to work
    // from.
    STDMETHODIMP notifyParamChange(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP VerifyParameters(BSTR, BSTR*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // The count is a SHORT and so is the index of GetParameterName, which limits a scripted list
    // to 32767 entries. Override both together, so that each index within the reported count gets
    // a name.
    STDMETHODIMP GetNParameters(BSTR, SHORT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParameterName(BSTR, SHORT, BSTR*) override { return E_NOTIMPL; }
    // The type SAFEARRAY** does not show whether the array goes in or comes out; an override must
    // follow the interface definition before it frees or replaces one.
    STDMETHODIMP GetParameterNames(BSTR, BSTR, SAFEARRAY**, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP setParameterModified(BSTR, BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // Two results of the same type stand side by side, and exchanging them would still compile.
    STDMETHODIMP getParameterModified(BSTR, BSTR, VARIANT_BOOL*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP setParameterTokenString(BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP getParameterTokenString(BSTR, BSTR, BSTR*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP setParameterInternal(BSTR, BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP getParameterInternal(BSTR, BSTR, VARIANT_BOOL*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP setParameterDownloadBehavior(BSTR, BSTR, SHORT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP getParameterDownloadBehavior(BSTR, BSTR, SHORT*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // The start methods return at once and begin nothing: no transfer runs and no callback
    // follows. A test that waits for an end has to override the one it uses and report the end
    // itself.
    STDMETHODIMP UploadParameterListStart(BSTR, SAFEARRAY**, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP UploadParameterAllStart(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP UploadParameterGroupStart(BSTR, SHORT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP DownloadParameterListStart(BSTR, SAFEARRAY**, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // Takes three flags before the result, where the list and group forms take two, so an override
    // cannot be copied from one to the other unchanged.
    STDMETHODIMP DownloadParameterAllStart(BSTR, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP DownloadParameterGroupStart(BSTR, SHORT, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP POTimedUpload(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP POCancelIO(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // No list of parameters is remembered, and UnregisterCyclicParameter fails in the same way,
    // whether or not a registration was tried before.
    STDMETHODIMP RegisterCyclicParameter(BSTR, SAFEARRAY**, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP UnregisterCyclicParameter(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP PauseMeasurement(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP ResumeMeasurement(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCommunicationStatus(BSTR, BSTR*, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP DTMSettingChanged(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP SetNewRequestBlockSize(BSTR, SHORT) override { return E_NOTIMPL; }
    // No transaction is opened, so the end call fails as well and the event methods below record
    // nothing.
    STDMETHODIMP AuditTrail_StartTransaction(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP AuditTrail_EndTransaction(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP AuditTrail_Enabled(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP AuditTrail_FunctionEvent(BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP AuditTrail_DeviceStatusEvent(BSTR, StatusFlag, SHORT, BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP AuditTrail_GetAttributes(BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP AuditTrail_SetAttributes(BSTR, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP SetAuditTrailCurrentFocus(BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP RegisterCallbackFunctions(BSTR, SHORT) override { return E_NOTIMPL; }
    // No lock is taken and none is counted. A script for locking has to keep that state itself and
    // let UnLockDataSet and the two query methods below agree with it.
    STDMETHODIMP LockDataSet(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP UnLockDataSet(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP DataSetAnotherLocked(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP DataSetLockFailed(VARIANT_BOOL*) override { return E_NOTIMPL; }
    // The count is a LONG, and GetTrendParameter takes a LONG as well; a script that reports
    // entries here has to answer that method too.
    STDMETHODIMP GetNTrendParameters(BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTrendParameter(BSTR, LONG, VARIANT*, VARIANT*, BSTR*, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetTrendParameter(BSTR, VARIANT_BOOL, VARIANT, VARIANT, BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetCyclicParameters(BSTR, SAFEARRAY**, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDeviceStatusLayout(BSTR, VARIANT_BOOL*, VARIANT_BOOL*, VARIANT_BOOL*, VARIANT_BOOL*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDeviceStatusEntries(BSTR, LONG*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // Eight out pointers go unwritten, among them four strings and two severityFlag values side by
    // side. An override allocates each string separately, because the caller frees each one.
    STDMETHODIMP GetDeviceStatusEntry(BSTR, LONG, INT*, BSTR*, severityFlag*, severityFlag*, BSTR*, BSTR*, BSTR*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetHelpfile(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP TraceMessage(BSTR, BYTE, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetProtocolParamlength(BSTR, protocolParamLength, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDataLength(BSTR, DataStorageType, LONG, LONG*) override { return E_NOTIMPL; }
    // No command is started and the result flag is not written; the failure code is the only
    // answer.
    STDMETHODIMP DeviceCommandStart(BSTR, DeviceCommand, BYTE, FLOAT, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP getNavigationDocument(BSTR, FDTOperationPhase, FDTApplicationId, BSTR*) override { return E_NOTIMPL; }
    // The structure is filled by the callee here, while the security attribute methods below
    // receive it by value and so cannot change the caller's copy.
    STDMETHODIMP GetUserInformation(BSTR, FDTUserInformation*) override { return E_NOTIMPL; }
    STDMETHODIMP PrivateDialogEnabled(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP OpenActiveXControlRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP CloseActiveXControlRequest(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // The pointer is not set to null on this failure, so a caller that releases it without testing
    // the result must have started it at null.
    STDMETHODIMP getCompareDTM(BSTR, IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP GetParameterSecAttrOPAccess(BSTR, BSTR, FDTUserInformation, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP SetParameterSecAttrOPAccess(BSTR, BSTR, FDTUserInformation, VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP GetParameterSecAttrRWAccess(BSTR, BSTR, FDTUserInformation, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP SetParameterSecAttrRWAccess(BSTR, BSTR, FDTUserInformation, VARIANT) override { return E_NOTIMPL; }
    // The databaseSource argument selects one source and one string with its status comes back,
    // whereas getParamAllStatus has two such pairs and no selector.
    STDMETHODIMP getParamStatus(BSTR, BSTR, databaseSource, BSTR*, paramStatus*) override { return E_NOTIMPL; }
    STDMETHODIMP getParamAllStatus(BSTR, BSTR, BSTR*, paramStatus*, BSTR*, paramStatus*) override { return E_NOTIMPL; }
    // Joins a VARIANT to the status results. Scripting getParamStatus and getParameterValue does
    // not make this method answer.
    STDMETHODIMP getParamStatusAndValue(BSTR, BSTR, databaseSource, VARIANT*, BSTR*, paramStatus*) override { return E_NOTIMPL; }
    STDMETHODIMP getParamAllStatusAndValue(BSTR, BSTR, VARIANT*, BSTR*, paramStatus*, BSTR*, paramStatus*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParamInheritState(BSTR, BSTR, InheritState*) override { return E_NOTIMPL; }
    STDMETHODIMP SetParamInheritState(BSTR, BSTR, InheritState) override { return E_NOTIMPL; }
    // Differs from getParameterDownloadBehavior above not only in spelling: that one passes a
    // SHORT and a VARIANT_BOOL result, this one an enumeration value alone. A script that answers
    // one still fails in the other.
    STDMETHODIMP GetDownloadBehaviour(BSTR, BSTR, DownloadBehaviour*) override { return E_NOTIMPL; }
    STDMETHODIMP SetDownloadBehaviour(BSTR, BSTR, DownloadBehaviour) override { return E_NOTIMPL; }
    STDMETHODIMP GetUploadBehaviour(BSTR, BSTR, UploadBehaviour*) override { return E_NOTIMPL; }
    STDMETHODIMP SetUploadBehaviour(BSTR, BSTR, UploadBehaviour) override { return E_NOTIMPL; }
};

}  // namespace orvtest
