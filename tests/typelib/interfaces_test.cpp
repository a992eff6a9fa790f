// The 51 interfaces as the registered type library describes them: identity, kind, member
// count and, for chosen members, slot, id, accessor kind and parameter list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrvFdt2.h"
#include "platform/com/typeinfo.h"
#include "platform/win32/text.h"
#include "registered_libraries.h"

namespace {

// One expected member of an interface. MemberText rebuilds the same three values from the type
// library and the test compares them for exact equality, so the strings here must follow its
// output to the letter: single spaces, "; " between parameters, and "none" for an empty list.
struct Member {
    // This goes straight to GetFuncDesc as the index. It cannot be worked out from the id: in
    // IXMLDtmParameter slot 2 has id 0x4 and slot 3 has id 0x3, and in IRegistryManager slot 8 has
    // id 0x9 but slot 9 has id 0xb.
    UINT slot;           // position among the interface's own members
    // The member id as an unsigned number, so that reserved negative ids can be written in hex:
    // -4, the standard id of an enumerator member, stands here as 0xfffffffc. Ids need not be
    // unique within an interface, because the get and put accessors of one property share theirs.
    uint32_t id;
    const char* name;    // with "get ", "put " or "putref " for accessors
    const char* params;  // "in BSTR name; out retval VARIANT_BOOL* result": flags, type, name
};

// The expected description of one interface. The iid is what the lookup uses; name, kind and
// member count are then compared with what the library reports for that iid, so a wrong iid stops
// the test while a wrong name only fails one check.
struct Row {
    const char* name;
    const char* iid;
    // Compared as a whole string with the result of KindText, so the words must keep the order in
    // which that function appends them.
    const char* kind;  // custom or dual, then nonextensible, hidden, ": base" where they apply
    // Counts the interface's own functions, with each accessor as one. IDtmOrvDebug therefore has
    // 2 members for its single property, and IXMLPBDPV1CommunicationEx has 4 although its base
    // brings 16 more.
    UINT members;
    // Only the listed slots are read back in detail. A change in a slot that is not listed shows
    // up here only if it also alters the member count or shifts a listed slot.
    std::vector<Member> sample;
};

// The contract that callers compiled against the library depend on. A new interface in the library
// needs a row, since the number of rows is compared with the number of interfaces. Gaps and jumps
// in the ids are part of the contract and must not be tidied up: in IXMLFFH1Communication slot 21
// has id 0x16, slot 22 has 0x25, slot 27 has 0x55 and slot 28 has 0x2a. The value parameter of a
// put or putref accessor is written without a name, as in "in long" for logmask.
const Row kInterfaces[] = {
    {"IDtmOrvBO", "{ff8d8f64-4110-4a5d-837c-c049e48b0e14}", "custom nonextensible", 136, {
        {0, 0x60010000, "Attach",
            "in IDtmOrvPO* callback; in BSTR invokeid; in out BSTR* ocxid; in out BSTR* systemtag; "
            "in out BusCategory* bc; in out BSTR* subdevice; in out IXMLManager** IXMLManager; "
            "in out IUnknown** ifdtcontainer"},
        {2, 0x60010002, "isonline", "in BSTR ocxid; out retval VARIANT_BOOL* online"},
        {47, 0x6001002f, "GetWriteFileTime", "in BSTR ocxid; out retval FILETIME* time"},
        {54, 0x60010036, "SetTrendView", "in BSTR ocxid; in int num; in wireHBITMAP hBitmap"},
        {67, 0x60010043, "GetParameterNames",
            "in BSTR ocxid; in BSTR searchbstr; in out BSTR*[]* paramlist; out retval VARIANT_BOOL* result"},
        {90, 0x6001005a, "SetNewRequestBlockSize", "in BSTR ocxid; in short size"},
        {91, 0x6001005c, "AuditTrail_StartTransaction", "in BSTR ocxid; out retval VARIANT_BOOL* result"},
        {122, 0x6001007b, "GetParameterSecAttrOPAccess",
            "in BSTR ocxid; in BSTR paramnm; in FDTUserInformation __MIDL__IDtmOrvBO0000; "
            "out retval VARIANT* val"},
        {135, 0x60010088, "SetUploadBehaviour", "in BSTR ocxid; in BSTR paramnm; in UploadBehaviour dlBehaviour"}}},
    {"IDtmOrvPO", "{0c702438-eb3c-4f17-b83e-549345953096}", "dual", 30, {
        {0, 0x1, "OnUploadFinished", "in VARIANT_BOOL success"},
        {15, 0x10, "OnLockDataSet", "in VARIANT_BOOL success"},
        {28, 0x1d, "OnSubExchangeDone",
            "in VARIANT_BOOL upload; in VARIANT_BOOL lastrequest; in BSTR[]* list; in short err"},
        {29, 0x1e, "OnBOUpDownloadRequest", "in VARIANT_BOOL upload; out retval VARIANT_BOOL* result"}}},
    {"IDtmOrvPONavigation", "{7323e2c2-24fe-4cee-a0ce-4aff1c680a8d}", "dual", 2, {
        {0, 0x1, "AsyncCloseControlRequest", "in VARIANT_BOOL success"},
        {1, 0x2, "NavigationChanged", "none"}}},
    {"IDtmOrvDebug", "{48f58530-bf7d-4c6e-96cd-faafb8f66111}", "dual nonextensible", 2, {
        {0, 0x1, "get logmask", "out retval long* mask"},
        {1, 0x1, "put logmask", "in long"}}},
    {"IContainerOrvDebug", "{9053b689-a6c1-40cc-99d3-f78ccf6b7919}", "dual nonextensible", 1, {
        {0, 0x1, "Log", "in BSTR systemtag; in long level; in BSTR logmsg"}}},
    {"IOrvScan", "{0e7a0768-154a-4495-838a-d82401d1b0a8}", "dual nonextensible", 1, {
        {0, 0x1, "OrvScanRequest", "out retval VARIANT_BOOL* done"}}},
    {"IOrvScanCB", "{58fc9d90-e30f-432e-92f1-b16dba33599b}", "dual nonextensible", 1, {
        {0, 0x1, "OnOrvScanResponse", "in BSTR channel; in BSTR xmldoc"}}},
    {"IRegistryManager", "{693313b1-eca3-4572-a689-0fa1add10d2c}", "dual nonextensible", 14, {
        {0, 0x1, "XMLSchemaPath", "out retval BSTR* path"},
        {7, 0x8, "AuditTrailPath", "out retval BSTR* path"},
        {8, 0x9, "SetRegValue", "in LPWSTR Key; in unsigned long dwType; in LPWSTR value; in unsigned long dwSize"},
        {9, 0xb, "IconPath", "out retval BSTR* path"},
        {13, 0xf, "CurrentVersion", "out retval BSTR* ver"}}},
    {"IRegistryManager2", "{0d431180-2c9f-4c23-bf85-31a94d2eb577}", "dual nonextensible", 20, {
        {0, 0x1, "SetRegValue", "in LPWSTR Key; in unsigned long dwType; in LPWSTR value; in unsigned long dwSize"},
        {10, 0xb, "SetReconnectDelayTime", "in short reconDelTime"},
        {19, 0x14, "ProgressMinCount", "out retval short* nmb"}}},
    {"IDtmManager", "{cb73da8c-d740-47d6-a1a6-c9a02182ee45}", "dual nonextensible", 2, {
        {0, 0x1, "CreateDTMInstance", "in BSTR progid; in VARIANT_BOOL withInitNew; out retval IDtm** dtm"},
        {1, 0x2, "CreateStreamOnHGlobal", "out retval IStream** ip"}}},
    {"IOCXLoader", "{11763617-4e91-40b9-9065-a9bb84a6be13}", "dual", 3, {
        {0, 0x1, "LoadControl", "in BSTR progid; out retval VARIANT_BOOL* result"},
        {1, 0x2, "QueryControl", "out retval IUnknown** result"},
        {2, 0x3, "UnloadControl", "out retval VARIANT_BOOL* result"}}},
    {"IPropBagCallback", "{a5346c7e-cc66-4197-8707-1519edd250dd}", "dual", 2, {
        {0, 0x1, "OnWrite", "in BSTR name; in VARIANT value"},
        {1, 0x2, "OnRead", "in BSTR name; out retval VARIANT* value"}}},
    {"IVBPropBag", "{194131df-fb93-4976-82de-6fd931d2646c}", "dual", 2, {
        {0, 0x1, "Advise", "in IPropBagCallback* ifp"},
        {1, 0x2, "UnAdvise", "none"}}},
    {"IVBIStream", "{40e95b00-4dba-4d5b-82a8-a01bb2d66dab}", "dual", 2, {
        {0, 0x1, "Read", "in IStream* ip; out retval unsigned char[]* buffer"},
        {1, 0x2, "Write", "in IStream* ip; in out unsigned char[]* buffer"}}},
    {"IChannelDictionary", "{d9a26433-bc80-4748-80e0-3002178df06b}", "dual", 8, {
        {0, 0x60030000, "get Item", "in VARIANT* pvarKey; out retval IFdtChannel** ppoChannel"},
        {1, 0x60030000, "putref Item", "in VARIANT* pvarKey; in IFdtChannel*"},
        {2, 0x60030001, "get Count", "out retval long* plCount"},
        {3, 0xfffffffc, "get NewEnum", "out retval IUnknown** ppEnumVariant"},
        {4, 0x1, "Add", "in IFdtChannel* poChannel; in opt VARIANT* pvarKey"},
        {7, 0x4, "Exists", "in VARIANT* pvarKey; out retval VARIANT_BOOL* pbResult"}}},
    {"IXMLManager", "{305b78f5-0252-4572-acf0-4df2a5b6acdb}", "custom", 33, {
        {0, 0x1, "Init", "in BSTR vendor; in BSTR manufacturer; out retval VARIANT_BOOL* result"},
        {16, 0x11, "newXMLDtmOnlineCompare", "out retval IXMLDtmOnlineCompare** xmldoc"},
        {32, 0x21, "newXMLUserMessage", "out retval IXMLUserMessage** xmldoc"}}},
    {"IXMLInfo", "{75eca2e7-7812-4455-8b7b-e234e3f07fe5}", "dual nonextensible", 3, {
        {0, 0x1, "GetXML", "out retval BSTR* xml"},
        {1, 0x2, "LoadXML", "in BSTR xml; out retval VARIANT_BOOL* __MIDL__IXMLInfo0000"},
        {2, 0x3, "XMLErrorString", "out retval BSTR* info"}}},
    {"_Collection", "{b16bfd73-8330-4160-be6b-a77e99cc4afd}", "dual hidden", 5, {
        {0, 0x0, "Item", "in VARIANT* Index; out retval VARIANT* pvarRet"},
        {1, 0x1, "Add", "in VARIANT* Item; in opt VARIANT* Key; in opt VARIANT* Before; in opt VARIANT* After"},
        {2, 0x2, "Count", "out retval long* pi4"},
        {3, 0x3, "Remove", "in VARIANT* Index"},
        {4, 0xfffffffc, "_NewEnum", "out retval IUnknown** ppunk"}}},
    {"IXMLDtmInformation", "{5553fddb-51e2-4022-ad46-55a7c90dfb8d}", "dual nonextensible", 7, {
        {0, 0x1, "Set", "in BSTR name; in BSTR vers; in DATE date"},
        {3, 0x4, "AddSuppProtToColl",
            "in BSTR BusCategory; in BSTR busCategoryName; out retval VARIANT_BOOL* success"},
        {6, 0x7, "GetReqProtocol", "out retval BusCategory* bc"}}},
    {"IXMLDtmParameter", "{3669ce09-9b62-47d2-8a65-720a43325415}", "dual nonextensible", 10, {
        {0, 0x1, "SetInit",
            "in BSTR tag; in BSTR deviceid; in long slaveaddress; in BSTR datasetState; in BSTR storageState; "
            "in out BSTR[]* chanRef"},
        {1, 0x2, "SetExportedVariable",
            "in BSTR name; in BSTR descr; in BSTR value; in VARIANT varvalue; in long valueIdx; "
            "in DataStorageType valueType; in BSTR unit; in long unitIdx; in BSTR min; in VARIANT minvalue; "
            "in BSTR max; in VARIANT maxvalue; in VARIANT_BOOL isreadableparam; in VARIANT_BOOL iswritableparam; "
            "in BSTR status"},
        {2, 0x4, "GetInit",
            "in out BSTR* tag; in out BSTR* deviceid; in out long* slaveaddress; in out long* nvariables"},
        {3, 0x3, "GetExportedVariable",
            "in long nparam; in out BSTR* name; in out BSTR* descr; in out BSTR* value; in out BSTR* unit; "
            "in out BSTR* min; in out BSTR* max; in out BSTR* status"},
        {4, 0x5, "SetDtmDeviceTypeIDs",
            "in VARIANT manufacturerId; in VARIANT deviceTypeId; in VARIANT subDeviceType"},
        {5, 0x6, "GetDtmDeviceTypeIDs",
            "out VARIANT* manufacturerId; out VARIANT* deviceTypeId; out VARIANT* subDeviceType"},
        {9, 0xa, "SetNewDtmDeviceType",
            "in BSTR name; in BSTR vendor; in BSTR vers; in DATE date; in VARIANT manufacturerId; "
            "in VARIANT deviceTypeId; in VARIANT subDeviceType; in VARIANT deviceTypeInfo; "
            "in VARIANT_BOOL basicStatisticSupp"}}},
    {"IXMLDeviceParameters", "{1255cf46-5ae8-4279-8211-d4ff496572c1}", "dual nonextensible", 3, {
        {0, 0x1, "get BusCategory", "out retval BusCategory* bc"},
        {1, 0x2, "DevParams", "out retval _Collection** records"},
        {2, 0x3, "DevCmds", "out retval _Collection** cmds"}}},
    {"IXMLDtmFunctions", "{e67557cb-69ac-49bd-b9ef-fb75043b19a4}", "dual nonextensible", 4, {
        {0, 0x1, "Clear", "none"},
        {2, 0x3, "AddFunction",
            "in VARIANT_BOOL isstandard; in long functionid; in BSTR grp; in BSTR nm; in BSTR label; "
            "in BSTR help; in long ApplicationIdMask; in VARIANT_BOOL hasgui; in VARIANT_BOOL toggle; "
            "in VARIANT_BOOL checked; in VARIANT_BOOL enabled; in VARIANT_BOOL hidden; in VARIANT_BOOL separator"},
        {3, 0x4, "DOM", "out retval IDispatch** DOM"}}},
    {"IXMLDtmFunctionCall", "{dd17c2e0-24fc-4786-9773-f87c6df60cf6}", "dual", 2, {
        {0, 0x1, "Set", "in long functionid; in FDTOperationPhase phase; in FDTApplicationId appId"},
        {1, 0x2, "Get", "in out long* functionid; in out FDTOperationPhase* phase; in out FDTApplicationId* appId"}}},
    {"IXMLDtmInit", "{532cbb94-c4fb-4a6f-83df-407f274879a3}", "dual", 3, {
        {0, 0x1, "Get", "in out BSTR* name; in out BusCategory* bc; in out long* languageid"},
        {1, 0x2, "Set", "in BSTR name; in BusCategory bc; in long languageid"},
        {2, 0x3, "GetDtmDeviceTypeIDs",
            "out VARIANT* manufacturerId; out VARIANT* deviceTypeId; out VARIANT* subDeviceType"}}},
    {"IXMLDtmPONavigation", "{300c8e89-7c91-409c-871c-259a9fca548b}", "dual", 2, {
        {0, 0x1, "get DOM", "out retval IDispatch** DOM"},
        {1, 0x2, "Set", "in BSTR name; in BSTR group; in BSTR progid; in NavigationIcon iconid; in long funcId"}}},
    {"IXMLDtmTopology", "{8d60fb07-2789-4b61-bc34-378814d8c464}", "dual", 6, {
        {0, 0x1, "SetClear", "none"},
        {3, 0x4, "get DOM", "out retval IDispatch** DOM"},
        {5, 0x6, "SetBeamlink2Device", "in short manuf; in short devtyp; in BSTR tag; in short addr"}}},
    {"IXMLDtmProtocols", "{e22b2c80-8f1a-4d74-b27c-4c3188c9acb5}", "dual", 5, {
        {0, 0x1, "SetClear", "none"},
        {2, 0x3, "GetNProtocols", "out retval short* nprot"},
        {4, 0x5, "SetProtocolString", "in BSTR bcstr"}}},
    {"IXMLDtmAuditTrail", "{83877816-1927-4200-a6af-a077584f879d}", "dual", 4, {
        {0, 0x1, "FunctionEvent", "in BSTR event"},
        {2, 0x3, "DeviceStatusEvent", "in StatusFlag StatusFlag; in short nr; in BSTR event; in BSTR description"},
        {3, 0x4, "VariableEvent2",
            "in BSTR name; in BSTR description; in BSTR oldvalue; in BSTR newvalue; in BSTR status"}}},
    {"IXMLDtmDeviceStatus", "{137421e1-bdbb-4b9e-9c73-633cdd1b6bd8}", "dual", 2, {
        {0, 0x1, "Set", "in StatusFlag flag"},
        {1, 0x2, "AddError", "in long nr; in BSTR name; in BSTR description"}}},
    {"IXMLDtmOnlineCompare", "{06b5cff1-c4bf-4eea-abf9-5289c38b1b46}", "dual", 3, {
        {0, 0x1, "Set", "in VARIANT_BOOL isequal"},
        {1, 0x2, "SetCommError", "in FDTCommunicationError err; in BSTR tag"},
        {2, 0x3, "AddError", "in short nr; in BSTR name; in BSTR description"}}},
    {"IXMLDtmDocumentation", "{c6ac8b91-0ce5-4b67-96f9-ced908843a1c}", "dual", 3, {
        {0, 0x1, "AddVariable", "in BSTR name; in BSTR value; in BSTR descriptor"},
        {1, 0x2, "AddGraphicReference", "in BSTR path"},
        {2, 0x3, "AddDeviceInformation", "in long manuId; in short devtyp; in BSTR path"}}},
    {"IXMLFDTUserInformation", "{b88ceefd-d6cc-4e81-8574-36b3680c3063}", "custom", 2, {
        {0, 0x1, "Set", "in out FDTUserInformation* userinfo"},
        {1, 0x2, "Get", "in out FDTUserInformation* userinfo"}}},
    {"IXMLFDTHartChannelParameter", "{5375def8-7d89-42db-b3ba-bf1b8010b07c}", "custom", 2, {
        {0, 0x1, "Set",
            "in BSTR name; in BSTR version; in DATE dtmdate; in BSTR tag; in BSTR id; "
            "in VARIANT_BOOL isprotected; in DataStorageType typ; in long bytelength; in BSTR unitparam; "
            "in BSTR minparam; in BSTR maxparam; in BSTR lowalarmparam; in BSTR lowlowalarmparam; "
            "in BSTR highalarmparam; in BSTR highhighalarmparam; in VARIANT_BOOL isinput"},
        {1, 0x2, "Get", "in out VARIANT_BOOL* isprotected"}}},
    {"IXMLFDTOrvcomChannelParameter", "{0f325d73-bc2d-4308-8a47-65de482ea2b9}", "custom", 2, {
        {0, 0x1, "Set",
            "in BSTR name; in BSTR version; in DATE dtmdate; in BSTR tag; in BSTR id; "
            "in VARIANT_BOOL isprotected; in DataStorageType typ; in long bytelength; in BSTR unitparam; "
            "in BSTR minparam; in BSTR maxparam; in BSTR lowalarmparam; in BSTR lowlowalarmparam; "
            "in BSTR highalarmparam; in BSTR highhighalarmparam; in VARIANT_BOOL isinput"},
        {1, 0x2, "Get", "in out VARIANT_BOOL* isprotected"}}},
    {"IXMLFDTFFChannelParameter", "{07caeb88-3a9e-44db-98e0-3f240975dfc2}", "custom", 2, {
        {0, 0x1, "Set",
            "in BSTR name; in BSTR version; in DATE dtmdate; in BSTR tag; in BSTR id; "
            "in VARIANT_BOOL isprotected; in DataStorageType typ; in long number; in BSTR unitparam; "
            "in BSTR minparam; in BSTR maxparam; in BSTR lowalarmparam; in BSTR lowlowalarmparam; "
            "in BSTR highalarmparam; in BSTR highhighalarmparam; in VARIANT_BOOL isinput"},
        {1, 0x2, "Get", "in out VARIANT_BOOL* isprotected"}}},
    {"IXMLFDTPBDPV1ChannelParameter", "{c13de099-c868-4375-b819-5859b31a98d4}", "custom", 3, {
        {0, 0x1, "Set",
            "in BSTR name; in BSTR version; in DATE dtmdate; in BSTR tag; in BSTR id; "
            "in VARIANT_BOOL isprotected; in DataStorageType typ; in long number; in BSTR unitparam; "
            "in BSTR minparam; in BSTR maxparam; in BSTR lowalarmparam; in BSTR lowlowalarmparam; "
            "in BSTR highalarmparam; in BSTR highhighalarmparam; in VARIANT_BOOL isinput"},
        {1, 0x2, "Get", "in out VARIANT_BOOL* isprotected"},
        {2, 0x3, "SetPBDP",
            "in long bitPosition; in long bitLength; in unsigned char api; in unsigned char slotNumber; "
            "in unsigned char Index"}}},
    {"IXMLFDTOperationPhase", "{d48104e3-5989-4400-aa32-659c5ca4de26}", "dual nonextensible", 1, {
        {0, 0x1, "Get", "in out FDTOperationPhase* opphase"}}},
    {"IXMLBtmInit", "{5be3c869-8e86-480f-a5e9-ea5a32bc2678}", "dual", 2, {
        {0, 0x1, "Get", "in out BSTR* name; in out BSTR* bc; in out BSTR* bcname; in out long* languageid"},
        {1, 0x2, "Set", "in BSTR name; in BSTR bc; in BSTR bcname; in long languageid"}}},
    {"IXMLDtmItemInfoList", "{39ba6097-555c-46dd-9684-8a4b5d43deab}", "dual nonextensible", 1, {
        {0, 0x1, "SetAttributes",
            "in VARIANT nodeId; in BSTR itemId; in BSTR semanticId; in VARIANT address; in BSTR name; "
            "in DataStorageType dataType; in ItemType ItemType; in VARIANT descriptor; in VARIANT modulName; "
            "in VARIANT readAccess; in VARIANT writeAccess; in VARIANT label; in ItemKind[]* ItemKind"}}},
    {"IXMLDtmItemSelection", "{719539d9-86a5-48ed-82ec-75016e45cad0}", "dual nonextensible", 3, {
        {0, 0x1, "GetItemSelectionList", "out retval BSTR*[]* itemSelList"},
        {1, 0x2, "SetItemSelection", "in BSTR itemId"},
        {2, 0x3, "RemoveTemplateNode", "none"}}},
    {"IXMLDtmItemList", "{4a33d892-9c28-4985-b7fb-72db2da4a306}", "dual nonextensible", 3, {
        {0, 0x1, "SetDtmItem",
            "in BSTR itemId; in BSTR timeStamp; in QualityBits QualityBits; in VARIANT_BOOL isItemError; "
            "in DataStorageType valueType; in VARIANT varvalue; in BSTR strValue"},
        {1, 0x2, "GetDtmItemList", "out BSTR*[]* itemSelList; out BSTR*[]* itemValList"},
        {2, 0x3, "RemoveTemplateNode", "none"}}},
    {"IXMLUserMessage", "{1639ac59-a71e-45fa-8ead-995e36ff83f8}", "dual nonextensible", 1, {
        {0, 0x1, "SetUserMessage", "in BSTR textline"}}},
    {"IXMLDevCmd", "{a1fe8eb9-cb51-4691-8fe7-f5ee975204b7}", "custom nonextensible", 7, {
        {0, 0x1, "get name", "out retval BSTR* name"},
        {3, 0x4, "ReadParams", "out retval _Collection** param"},
        {6, 0x7, "GetIndexGroup", "out retval IndexGroup* IndexGroup"}}},
    {"IXMLDevParam", "{c638ff35-2262-4b42-9033-4d07ccf09657}", "dual nonextensible", 36, {
        {0, 0x1, "get name", "out retval BSTR* name"},
        {1, 0x2, "get storage", "out retval BSTR* storage"},
        {2, 0x3, "get descriptionId", "out retval long* res"},
        {3, 0x4, "get revision", "out retval long* rev"},
        {4, 0x5, "get hht", "out retval long* hht"},
        {5, 0x6, "get pc20rdorder", "out retval long* order"},
        {6, 0x7, "get pc20wrorder", "out retval long* order"},
        {7, 0x8, "get docuorder", "out retval long* order"},
        {8, 0x9, "get tokenizeid", "out retval long* id"}}},
    {"IXMLDevCmd2Param", "{a02e638f-2529-4c57-9865-39578dd1096a}", "dual nonextensible", 2, {
        {0, 0x1, "get name", "out retval BSTR* name"},
        {1, 0x2, "get position", "out retval long* position"}}},
    {"IXMLHartCommunication", "{c8ac9d05-9b26-4ec0-9f8a-7710dec02cae}", "custom", 22, {
        {0, 0x1, "get Content", "out retval CommunicationContent* result"},
        {1, 0x2, "get CommunicationReference", "out retval BSTR* result"},
        {10, 0xb, "SendDataExchangeRequest",
            "in BSTR uuid; in unsigned char commandnumber; in out unsigned char[]* data; "
            "out retval VARIANT_BOOL* result"},
        {11, 0xc, "RecvDataExchangeRequest",
            "in out BSTR* uuid; in out unsigned char* commandnumber; in out unsigned char[]* data; "
            "out retval VARIANT_BOOL* result"},
        {12, 0xd, "SendDataExchangeResponse",
            "in BSTR uuid; in unsigned char commandnumber; in out unsigned char[]* data; "
            "in out HartDataExchangeInfo* info; out retval VARIANT_BOOL* result"},
        {13, 0xe, "RecvDataExchangeResponse",
            "in out BSTR* uuid; in out unsigned char* commandnumber; in out unsigned char[]* data; "
            "in out HartDataExchangeInfo* info; out retval VARIANT_BOOL* result"},
        {21, 0x16, "RecvSequenceEnd", "in out BSTR* uuid; out retval VARIANT_BOOL* result"}}},
    {"IXMLOrvcomCommunication", "{dc9378c1-6fa6-4871-8d0c-4246fbe72ee6}", "custom", 22, {
        {0, 0x1, "get Content", "out retval CommunicationContent* result"},
        {1, 0x2, "get CommunicationReference", "out retval BSTR* result"},
        {4, 0x5, "SendConnectResponse",
            "in BSTR tag; in out unsigned char[]* tranId; in BSTR commreference; out retval VARIANT_BOOL* result"},
        {5, 0x6, "RecvConnectResponse",
            "in out BSTR* tag; in out unsigned char[]* tranId; in out BSTR* commreference; "
            "out retval VARIANT_BOOL* result"},
        {10, 0xb, "SendDataExchangeRequest",
            "in BSTR uuid; in unsigned char commandnumber; in VARIANT_BOOL issecure; in long replylength; "
            "in long delayTime; in out unsigned char[]* data; out retval VARIANT_BOOL* result"},
        {11, 0xc, "RecvDataExchangeRequest",
            "in out BSTR* uuid; in out unsigned char* commandnumber; in out VARIANT_BOOL* issecure; "
            "in out long* replylength; in out long* delayTime; in out unsigned char[]* data; "
            "out retval VARIANT_BOOL* result"},
        {12, 0xd, "SendDataExchangeResponse",
            "in BSTR uuid; in unsigned char commandnumber; in out unsigned char[]* data; "
            "in out OrvcomDataExchangeInfo* info; out retval VARIANT_BOOL* result"},
        {13, 0xe, "RecvDataExchangeResponse",
            "in out BSTR* uuid; in out unsigned char* commandnumber; in out unsigned char[]* data; "
            "in out OrvcomDataExchangeInfo* info; out retval VARIANT_BOOL* result"},
        {21, 0x16, "RecvSequenceEnd", "in out BSTR* uuid; out retval VARIANT_BOOL* result"}}},
    {"IXMLFFH1Communication", "{46b6d1ef-a5c4-4673-9302-5d58e6226c0a}", "custom", 72, {
        {0, 0x1, "get Content", "out retval CommunicationContent* result"},
        {21, 0x16, "RecvTransactionResponse",
            "in out IXMLDOMNode** fmsnode; in out CommunicationContent* cc; in out BSTR* commreference; "
            "out retval VARIANT_BOOL* result"},
        {22, 0x25, "RecvConnectRequest", "out retval VARIANT_BOOL* result"},
        {26, 0x29, "RecvAbort", "in out BSTR* commreference; out retval VARIANT_BOOL* result"},
        {27, 0x55, "SendAbort", "in BSTR commreference; out retval VARIANT_BOOL* result"},
        {28, 0x2a, "RecvSequenceBegin",
            "in out BSTR* commreference; in out VARIANT* varLongsequenceTime; in out VARIANT* varLongdelayTime; "
            "out retval VARIANT_BOOL* result"},
        {58, 0x40, "RecvSmSetPDTagRequest",
            "in out BSTR* commreference; in out BSTR* tag; in out short* nodeId; in out BSTR* devID; "
            "in out VARIANT_BOOL* clearPDTag; out retval VARIANT_BOOL* result"},
        {71, 0x4d, "RecvFmsServiceError",
            "in out BSTR* commreference; in out VARIANT_BOOL* nonOdError; in out unsigned char* errorClass; "
            "in out unsigned char* errorCode; in out VARIANT* additionalCode; in out BSTR* additionalDescription; "
            "in out VARIANT* Index; out retval VARIANT_BOOL* result"}}},
    {"IXMLBTMCommunication", "{241f7691-95aa-4412-ba94-35238eeb8877}", "custom", 9, {
        {0, 0x1, "get Content", "out retval CommunicationContent* result"},
        {1, 0x2, "get CommunicationReference", "out retval BSTR* result"},
        {4, 0x5, "RecvDisconnectRequest", "in out BSTR* commreference; out retval VARIANT_BOOL* result"},
        {8, 0x9, "SendCommunicationError",
            "in FDTCommunicationError err; in BSTR tag; out retval VARIANT_BOOL* result"}}},
    {"IXMLPBDPV1Communication", "{94d67228-d36c-42fa-ae13-64eb02e62002}", "custom", 16, {
        {0, 0x1, "get Content", "out retval CommunicationContent* result"},
        {1, 0x2, "get CommunicationReference", "out retval BSTR* result"},
        {3, 0x4, "RecvConnectResponse",
            "in out unsigned char* api; in out unsigned char* busAddress; in out BSTR* commreference; "
            "in out unsigned char[]* errorCode; out retval VARIANT_BOOL* result"},
        {5, 0x6, "RecvDisconnectResponse",
            "in out unsigned char* api; in out unsigned char* busAddress; in out BSTR* commreference; "
            "in out unsigned char[]* errorCode; out retval VARIANT_BOOL* result"},
        {7, 0x8, "RecvReadResponse",
            "in out unsigned char* slot; in out unsigned char* Index; in out BSTR* commreference; "
            "in out unsigned char[]* errorCode; in out unsigned char[]* data; out retval VARIANT_BOOL* result"},
        {8, 0x9, "SendWriteRequest",
            "in unsigned char slot; in unsigned char Index; in BSTR commreference; in unsigned char[]* data; "
            "out retval VARIANT_BOOL* result"},
        {9, 0xa, "RecvWriteResponse",
            "in out unsigned char* slot; in out unsigned char* Index; in out BSTR* commreference; "
            "in out unsigned char[]* errorCode; out retval VARIANT_BOOL* result"},
        {15, 0x10, "SendSequenceEnd", "in BSTR uuid; out retval VARIANT_BOOL* result"}}},
    {"IXMLPBDPV1CommunicationEx", "{968c1970-59e9-44a1-9f89-5a0f011e3528}", "custom : IXMLPBDPV1Communication", 4, {
        {0, 0x11, "GetTransactionType",
            "in out CommunicationContent* eCommunicationContent; out retval VARIANT_BOOL* vbResult"},
        {2, 0x13, "SendDisconnectResponse", "in BSTR bstrCommReference; out retval VARIANT_BOOL* vbResult"},
        {3, 0x14, "SendAbortEx", "in BSTR bstrCommReference; out retval VARIANT_BOOL* result"}}},
};

// Reads a name from the type description. With the default id, MEMBERID_NIL, GetDocumentation
// gives the name of the type itself rather than that of a member, and this is how the calls here
// use it. The null arguments leave out the doc string, help context and help file.
std::string Name(ITypeInfo* info, MEMBERID id = MEMBERID_NIL)
{
    BSTR name = nullptr;
    info->GetDocumentation(id, &name, nullptr, nullptr, nullptr);
    std::string out = orvplat::Utf8FromBstr(name);
    // GetDocumentation hands the string over to the caller, so it is freed here, once its text has
    // been converted into the returned std::string.
    SysFreeString(name);
    return out;
}

// A type as the interface contract writes it: T* pointers, T[] arrays, user types by name.
std::string TypeText(ITypeInfo* info, const TYPEDESC& td)
{
    switch (td.vt) {
    case VT_PTR: return TypeText(info, *td.lptdesc) + "*";
    case VT_SAFEARRAY: return TypeText(info, *td.lptdesc) + "[]";
    // Interfaces, enumerations, structures and aliases all arrive here, and the description holds
    // only a reference handle that is valid for this 'info'. That is why 'info' is passed down
    // through the recursion. The reference may lead into another type library, in which case
    // resolving it depends on that library being found.
    case VT_USERDEFINED: {
        ITypeInfo* ref = nullptr;
        if (FAILED(info->GetRefTypeInfo(td.hreftype, &ref)))
            return "?unresolved";
        const std::string name = Name(ref);
        // GetRefTypeInfo returned a counted reference, which is given back as soon as the name has
        // been copied out.
        ref->Release();
        return name;
    }
    case VT_I1: return "char";
    case VT_I2: return "short";
    // VT_I4 and VT_INT stay apart even though both are 32 bits wide on Windows, because the
    // contract records the declared type: slot 54 of IDtmOrvBO takes "int num", while other
    // members take "long".
    case VT_I4: return "long";
    case VT_INT: return "int";
    case VT_UI1: return "unsigned char";
    case VT_UI4: return "unsigned long";
    case VT_R4: return "float";
    case VT_DATE: return "DATE";
    case VT_BSTR: return "BSTR";
    case VT_BOOL: return "VARIANT_BOOL";
    case VT_VARIANT: return "VARIANT";
    // This type code already stands for an interface pointer, so the star belongs to the text. An
    // "IUnknown**" result is a VT_PTR around it: "IUnknown*" plus one more "*". Interfaces that
    // come as user-defined types have no star of their own and get both from VT_PTR levels.
    case VT_UNKNOWN: return "IUnknown*";
    case VT_DISPATCH: return "IDispatch*";
    case VT_LPWSTR: return "LPWSTR";
    // Keeps the number of a type code that has no case above, so that the failure message tells
    // which one to add.
    default: return "?vt" + std::to_string(td.vt);
    }
}

// Describes an interface in the words used by Row::kind: first the basic kind, then the flags,
// then a base other than IUnknown or IDispatch. IXMLPBDPV1CommunicationEx comes out as "custom :
// IXMLPBDPV1Communication", and _Collection as "dual hidden".
std::string KindText(ITypeInfo* info)
{
    TYPEATTR* ta = nullptr;
    info->GetTypeAttr(&ta);
    // A dual interface is recognised by its dispatch view together with the dual flag. A dispatch
    // interface without that flag gives "?", as does any other sort of type, and so matches no
    // row.
    std::string kind = ta->typekind == TKIND_DISPATCH && (ta->wTypeFlags & TYPEFLAG_FDUAL) ? "dual"
                       : ta->typekind == TKIND_INTERFACE                                  ? "custom"
                                                                                          : "?";
    // The order of these two tests fixes the order of the words: a type with both flags would read
    // "nonextensible hidden".
    if (ta->wTypeFlags & TYPEFLAG_FNONEXTENSIBLE)
        kind += " nonextensible";
    if (ta->wTypeFlags & TYPEFLAG_FHIDDEN)
        kind += " hidden";
    // The attributes are owned by 'info' and must go back to the same object. Nothing below reads
    // 'ta', and the base is looked up through 'info' alone.
    info->ReleaseTypeAttr(ta);
    HREFTYPE ref = 0;
    ITypeInfo* base = nullptr;
    // Index 0 is the first, direct base. The second call needs the handle that the first one fills
    // in, and the && keeps it from running when the first has failed. 'base' holds a reference to
    // release only when both succeed.
    if (SUCCEEDED(info->GetRefTypeOfImplType(0, &ref)) && SUCCEEDED(info->GetRefTypeInfo(ref, &base))) {
        const std::string name = Name(base);
        // The two standard bases are left out because nearly every row would otherwise repeat
        // them. Only the direct base is named; its own bases are not followed.
        if (name != "IUnknown" && name != "IDispatch")
            kind += " : " + name;
        base->Release();
    } else {
        // Makes a failed lookup visible in the comparison. Without it, the result would look just
        // like that of an interface derived from IUnknown or IDispatch.
        kind += " : ?no base";
    }
    return kind;
}

// The member at 'slot': its id, its name (with the accessor kind) and its parameter list.
void MemberText(ITypeInfo* info, UINT slot, uint32_t& id, std::string& name, std::string& params)
{
    FUNCDESC* fd = nullptr;
    if (FAILED(info->GetFuncDesc(slot, &fd))) {
        name = "?no member";
        return;
    }
    // The library's id is signed. The cast keeps the bits, which turns -4 into the 0xfffffffc
    // written in the table.
    id = static_cast<uint32_t>(fd->memid);
    // Room for the member's name and up to 31 parameter names. The longest lists in the table have
    // 16 parameters, so they need 17 entries. GetNames reports in 'count' how many it filled in.
    BSTR names[32] = {};
    UINT count = 0;
    // The lookup goes by id and not by slot, so accessors that share an id receive the same names.
    // This matters for the last parameter of a put, handled below.
    info->GetNames(fd->memid, names, 32, &count);
    // Tells apart accessors that share both name and id. Item of IChannelDictionary appears as
    // "get Item" in slot 0 and "putref Item" in slot 1, both with id 0x60030000. An ordinary
    // method gets no prefix.
    const char* prefix = fd->invkind == INVOKE_PROPERTYGET      ? "get "
                         : fd->invkind == INVOKE_PROPERTYPUT    ? "put "
                         : fd->invkind == INVOKE_PROPERTYPUTREF ? "putref "
                                                                : "";
    // The first entry is the member's own name; the parameter names follow it. When no names came
    // back, "?" stands in.
    name = prefix + (count ? orvplat::Utf8FromBstr(names[0]) : std::string("?"));
    // The value of a property put carries no name of its own.
    const bool put = fd->invkind == INVOKE_PROPERTYPUT || fd->invkind == INVOKE_PROPERTYPUTREF;
    // The string belongs to the caller and is built by appending, so text left from earlier use
    // has to go first.
    params.clear();
    for (SHORT i = 0; i < fd->cParams; ++i) {
        const ELEMDESC& ed = fd->lprgelemdescParam[i];
        const USHORT f = ed.paramdesc.wParamFlags;
        std::string p;
        // The order of this list, not the order of the bits, sets the order of the words: "in
        // out", "out retval", "in opt". Flags that are not listed leave no trace in the text. Only
        // the first element spells out its type; the others are converted to the type deduced from
        // it.
        for (const auto& [bit, text] : {std::pair<USHORT, const char*>{PARAMFLAG_FIN, "in"}, {PARAMFLAG_FOUT, "out"},
                                        {PARAMFLAG_FRETVAL, "retval"}, {PARAMFLAG_FOPT, "opt"}})
            if (f & bit)
                p += std::string(p.empty() ? "" : " ") + text;
        p += " " + TypeText(info, ed.tdesc);
        // Shifted by one because entry 0 holds the member's name: parameter 0 takes names[1].
        const UINT at = static_cast<UINT>(i) + 1;
        // The last parameter of a put or putref is the assigned value and stays unnamed. Without
        // the first test, "put logmask" would pick up the name belonging to its getter, because
        // both ask for id 0x1: the text would be "in long mask" and not "in long". The other two
        // tests cover parameters for which no name, or an empty one, was returned.
        if (!(put && i == fd->cParams - 1) && at < count && SysStringLen(names[at]))
            p += " " + orvplat::Utf8FromBstr(names[at]);
        // Joins the finished pieces, with the separator only between them. For "get Item" the
        // result is "in VARIANT* pvarKey; out retval IFdtChannel** ppoChannel".
        params += (params.empty() ? "" : "; ") + p;
    }
    // Gives a member without parameters a text of its own, so that it differs from the empty
    // string the caller still holds when the slot was not found.
    if (params.empty())
        params = "none";
    // The caller owns the strings GetNames returned, the member's name included. They are freed
    // after the loop because it still reads them.
    for (UINT i = 0; i < count; ++i)
        SysFreeString(names[i]);
    // The loop works on references into this description, so it can be returned only after the
    // last parameter has been written out.
    info->ReleaseFuncDesc(fd);
}

// Holds the registration for the length of a test. GoogleTest builds a new fixture for each test,
// so 'registered' exists before the body starts and is destroyed after it has ended.
class InterfaceListTest : public ::testing::Test {
protected:
    // The test finds the library by its identifier and not by a path, so this has to be set up
    // before LoadRegTypeLib is called. Two modules are named here, although the test opens only
    // one library itself.
    RegisteredLibraries registered{ORVFDT_MODULE, FDT100_MODULE};
};

// Checks the library in two directions. The count finds interfaces that have no row, and the
// lookup by iid finds rows that have no interface. Mismatches in names, kinds and members are
// reported without stopping, so one run can show several of them.
TEST_F(InterfaceListTest, EveryInterfaceReadsBackFromTheRegisteredLibraryWithItsContract)
{
    ITypeLib* lib = nullptr;
    // Asks for version 3.0 with the neutral locale. This has to be an ASSERT, because everything
    // below uses 'lib'. The message text is fetched only when the check fails.
    ASSERT_EQ(LoadRegTypeLib(LIBID_OrvFdt2, 3, 0, 0, &lib), S_OK) << orvplat::ErrorMessage();
    UINT interfaces = 0;
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        TYPEKIND k;
        lib->GetTypeInfoType(i, &k);
        // Adds 1 for an interface and 0 for anything else, so enumerations, structures and aliases
        // in the library do not count. Both kinds are needed: dual interfaces are described as
        // TKIND_DISPATCH and custom ones as TKIND_INTERFACE.
        interfaces += k == TKIND_INTERFACE || k == TKIND_DISPATCH;
    }
    // Only an EXPECT, so that after a wrong total the rows are still compared and can help to show
    // which interface differs.
    EXPECT_EQ(interfaces, std::size(kInterfaces));
    for (const Row& row : kInterfaces) {
        // Adds the interface's name to each failure in this pass, including the checks whose own
        // message does not say which row they belong to.
        SCOPED_TRACE(row.name);
        IID iid;
        ASSERT_TRUE(orvplat::ParseGuid(row.iid, iid));
        ITypeInfo* info = nullptr;
        // Ends the whole test when an iid is missing, since the remaining checks read from 'info';
        // rows after it are then not examined.
        ASSERT_EQ(lib->GetTypeInfoOfGuid(iid, &info), S_OK);
        EXPECT_EQ(Name(info), row.name);
        EXPECT_EQ(KindText(info), row.kind);
        TYPEATTR* ta = nullptr;
        info->GetTypeAttr(&ta);
        // Guards the size of the interface, and with it members that the sample leaves out: one
        // added or removed anywhere changes this number.
        EXPECT_EQ(ta->cFuncs, row.members);
        info->ReleaseTypeAttr(ta);
        for (const Member& m : row.sample) {
            // Fresh values for each member, because MemberText leaves the id and the parameters
            // alone when the slot does not exist. The id would then stay 0, which is also the real
            // id of _Collection's Item, so it is the name "?no member" that is certain to fail.
            uint32_t id = 0;
            std::string name, params;
            MemberText(info, m.slot, id, name, params);
            EXPECT_EQ(id, m.id) << m.name;
            // Reports the slot, because here the name itself is in doubt; the other two checks can
            // use the expected name as their label.
            EXPECT_EQ(name, m.name) << "slot " << m.slot;
            EXPECT_EQ(params, m.params) << m.name;
        }
        // Each pass got its own reference from GetTypeInfoOfGuid and gives it back before the next
        // row.
        info->Release();
    }
    lib->Release();
}

// The generated declarations carry the same identities as the library.
static_assert(IsEqualGUID(IID_IDtmOrvBO,
                          {0xff8d8f64, 0x4110, 0x4a5d, {0x83, 0x7c, 0xc0, 0x49, 0xe4, 0x8b, 0x0e, 0x14}}));
// The headers offer the library identifier under two names. Code may use either one, so both must
// hold the same value; a difference stops the build, before any test is run.
static_assert(IsEqualGUID(LIBID_ORVFDT, LIBID_OrvFdt2));
// The C++ side of the ": IXMLPBDPV1Communication" in the table. The derivation puts the base's
// methods first in the vtable, ahead of the 4 that the extended interface adds.
static_assert(std::is_base_of_v<IXMLPBDPV1Communication, IXMLPBDPV1CommunicationEx>);
// Ties the words dual and custom to the C++ declarations, with one example of each: IDtmOrvPO must
// derive from IDispatch, and IDtmOrvBO must not. Gaining or losing that base would move the
// interface's own methods in the vtable by the four methods of IDispatch.
static_assert(std::is_base_of_v<IDispatch, IDtmOrvPO> && !std::is_base_of_v<IDispatch, IDtmOrvBO>);

}  // namespace
