// One device parameter of the command set, with its value databases:
//   actual   the current value of the DTM instance (variantvalue), what documents read;
//   device   the value last read from or written to the device;
//   storage  the value of the saved data set;
//   default  the template value (from the description, or set with setasdefaultvalue).
// Each may hold no value (VT_EMPTY). Values have the cache type of the parameter's data
// type (framework/model/devvalue.h); setters take any value that converts without loss
// of range and refuse the rest, leaving the old value.
#pragma once

#include <vector>

#include "OrvFdt2.h"
#include "framework/model/devvalue.h"
#include "platform/com/comvariant.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

class DevCmd;
class DevCmdSet;

class DevParam {
public:
    DevParam() = default;
    DevParam(const DevParam&) = delete;
    DevParam& operator=(const DevParam&) = delete;

    const CString& name() const { return m_name; }
    // Other names the description gives the same parameter (fieldbus aliases).
    const std::vector<CString>& aliases() const { return m_aliases; }
    DevCmdSet* cmdset() const { return m_set; }

    // ---- actual value
    // The current value; VT_EMPTY when there is none. The reference stays valid until the
    // value changes: copy it into a CComVariant to keep it.
    const VARIANT& variantvalue() const { return m_actual; }
    // Sets the current value. False (and nothing changed) when the value has the wrong
    // type, is out of range or the parameter is read-only. VT_EMPTY removes the value.
    bool variantvalue(const VARIANT& value, const char* statusText = nullptr);
    bool hasvalue() const { return m_actual.vt != VT_EMPTY; }
    const CString& statustext() const { return m_statusText; }
    // The current value becomes the default value.
    void setasdefaultvalue();
    // The current value becomes the instance's actual value: it is taken into the stored
    // data set and is no pending change.
    void setasactualvalue();

    // ---- the other databases
    const VARIANT& devicevalue() const { return m_device; }
    bool setdevicevalue(const VARIANT& value);
    bool hasdevicevalue() const { return m_device.vt != VT_EMPTY; }
    const VARIANT& storagevalue() const { return m_storage; }
    bool setstoragevalue(const VARIANT& value);
    bool hasstoragevalue() const { return m_storage.vt != VT_EMPTY; }
    const VARIANT& defaultvalue() const { return m_default; }
    bool setdefaultvalue(const VARIANT& value);
    bool hasdefaultvalue() const { return m_default.vt != VT_EMPTY; }
    paramStatus storagestatus() const { return m_storageStatus; }
    void setstoragestatus(paramStatus s) { m_storageStatus = s; }
    paramStatus devicestatus() const { return m_deviceStatus; }
    void setdevicestatus(paramStatus s) { m_deviceStatus = s; }

    // A channel parameter's extra value (its protocol id as VT_BSTR).
    const VARIANT& temporaryvalue() const { return m_temporary; }
    void temporaryvalue(const VARIANT& value) { m_temporary = value; }

    // ---- change mark: set by document writes that change the value, cleared by a
    // successful download or explicitly.
    bool ismodified() const { return m_modified; }
    // Each mark takes the next number, so the marks can be taken in the order they were made.
    void setmodified(bool modified)
    {
        static unsigned long long marks = 0;
        m_modified = modified;
        m_markOrder = modified ? ++marks : 0;
    }
    unsigned long long markorder() const { return m_markOrder; }

    // Refuses every value set while on (a parameter the frame has locked).
    bool isreadonly() const { return m_readOnly; }
    void setreadonly(bool readOnly) { m_readOnly = readOnly; }

    // ---- trend, limits shown with it, texts
    void settrend(bool trend) { m_trend = trend; }
    bool istrend() const { return m_trend; }
    // The audit trail records its writes (and, with audit reads, its reads).
    bool isaudittrail() const { return m_isAuditTrail; }
    void SetMinVal(const CString& text) { m_minVal = text; }
    void SetMaxVal(const CString& text) { m_maxVal = text; }
    const CString& GetMinVal() const { return m_minVal; }
    const CString& GetMaxVal() const { return m_maxVal; }
    void setdescription(const CString& text) { m_description = text; }
    const CString& getdescription() const { return m_description; }
    // Unit text; bytes that are not UTF-8 are read as code page 1252 ("m/s\xB2").
    void SetUnitStr(const CString& unit);
    const CString& GetUnitStr() const { return m_unit; }
    // The parameter whose code names this value's unit, or "".
    const CString& unitparam() const { return m_unitParam; }
    const CString& label() const { return m_label; }
    const CString& editgroup() const { return m_editGroup; }

    // ---- behaviours
    DownloadBehaviour downloadbehaviour() const { return m_download; }
    void setdownloadbehaviour(DownloadBehaviour b) { m_download = b; }
    UploadBehaviour uploadbehaviour() const { return m_upload; }
    void setuploadbehaviour(UploadBehaviour b) { m_upload = b; }
    InheritState inheritstate() const { return m_inherit; }
    void setinheritstate(InheritState s) { m_inherit = s; }

    // ---- what the description says
    eDataStorageType datatype() const { return m_storageType; }
    eDataStorageType devicedatatype() const { return m_deviceType; }
    const ValueRule& rule() const { return m_rule; }
    ValueKind valuekind() const { return m_valueKind; }
    int size() const { return m_size; }
    int block() const { return m_block; }         // fieldbus block index, 0 device level
    const CString& path() const { return m_path; }  // fieldbus path inside the block
    int tokenizeid() const { return m_tokenizeId; }
    const CString& enumid() const { return m_enum; }  // fieldbus enumeration, "MODE" for modes
    bool ismodeparam() const { return m_enum == "MODE"; }
    int maxlength() const { return m_rule.spec.maxChars; }
    DevCmd* readcommand() const { return m_readCmd; }
    DevCmd* writecommand() const { return m_writeCmd; }
    bool isreadable() const;  // the device can be asked for it
    bool iswritable() const;  // the device takes it
    bool isdtmonly() const { return m_deviceType == DataNOBYTE; }
    // Decoded with the device's own hook as well (DevParamHook::OnUploadSpecialParam).
    bool isspecialparam() const { return m_isSpecial; }
    eDevParamMeaning parammeaning() const { return m_meaning; }
    int docuorder() const { return m_order; }
    int line() const { return m_line; }
    // The descriptor record; limits as VT_R8 (or VT_EMPTY), nothing to free.
    DeviceParameterDescriptor descriptor() const;

    // Reads a value written in this parameter's value kind into its cache type.
    bool ParseValue(const char* text, CComVariant& out, CString* why = nullptr) const;
    // The text form of a value of this parameter ("" for no value).
    CString FormatValue(const VARIANT& value) const;
    // Takes a value over into the cache type (without storing it).
    bool ConvertValue(const VARIANT& value, CComVariant& out, CString* why = nullptr) const;

private:
    friend class DevDescriptionLoader;
    friend class DevCmdSet;

    CString m_name;
    std::vector<CString> m_aliases;
    DevCmdSet* m_set = nullptr;

    CComVariant m_actual;
    CComVariant m_device;
    CComVariant m_storage;
    CComVariant m_default;
    CComVariant m_temporary;
    CString m_statusText;
    paramStatus m_storageStatus = initial;
    paramStatus m_deviceStatus = undefparstat;
    bool m_modified = false;
    unsigned long long m_markOrder = 0;
    bool m_readOnly = false;

    bool m_trend = false;
    CString m_minVal;
    CString m_maxVal;
    CString m_description;
    CString m_unit;
    CString m_unitParam;
    CString m_label;
    CString m_editGroup;

    DownloadBehaviour m_download = onlyIfChanged;
    UploadBehaviour m_upload = uploadEveryTime;
    InheritState m_inherit = unlocked;

    eDataStorageType m_storageType = DataReal;
    eDataStorageType m_deviceType = DataReal;
    ValueRule m_rule;
    ValueKind m_valueKind = ValueKind::Number;
    int m_size = 0;
    int m_block = 0;
    CString m_path;
    int m_tokenizeId = 0;
    CString m_enum;
    DevCmd* m_readCmd = nullptr;
    DevCmd* m_writeCmd = nullptr;
    bool m_fieldbusWritable = false;
    bool m_fieldbus = false;
    eDevParamMeaning m_meaning = paramStandard;
    int m_order = 0;
    int m_line = 0;
    int m_revision = 0;
    int m_updateCycle = 0;
    bool m_isChannel = false;
    bool m_isExported = false;
    bool m_isWorking = false;
    bool m_isAuditTrail = false;
    bool m_isOnlineDiagnosis = false;
    bool m_isSpecial = false;
};

}  // namespace OrvFDT
