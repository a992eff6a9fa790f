// Factories of the XML manager's documents other than the communication documents.
#pragma once

#include "framework/xml/xmlobjects.h"

namespace OrvFDT::xml {

// Declares two groups that belong together: constants describing the document kinds, and functions
// that each create one document object and hand it out through its own COM interface. Callers pass
// shared settings in and get an HRESULT back, with the object in the last parameter. The constants
// are defined in another source file, so code that runs during static initialisation elsewhere can
// meet them before they are set up.
extern const Kind kDtmInformation;
extern const Kind kDtmParameter;
extern const Kind kDeviceParameters;
extern const Kind kDtmFunctions;
extern const Kind kDtmFunctionCall;
extern const Kind kFDTOperationPhase;
extern const Kind kDtmInit;
extern const Kind kBtmInit;
extern const Kind kFDTUserInformation;
extern const Kind kUserMessage;
extern const Kind kDtmPONavigation;
extern const Kind kDtmTopology;
extern const Kind kDtmProtocols;
extern const Kind kChannelParameter;
extern const Kind kDtmDeviceStatus;
extern const Kind kDtmOnlineCompare;
extern const Kind kDtmAuditTrail;
extern const Kind kDtmDocumentation;
extern const Kind kDtmItemInfoList;
extern const Kind kDtmItemSelection;
extern const Kind kDtmItemList;

using SettingsPtr = std::shared_ptr<Settings>;

// The settings arrive as a shared pointer taken by value, so several documents can share one
// Settings object and keep it alive. By COM convention the caller owns the reference placed in out
// and releases it.
HRESULT NewDtmInformation(SettingsPtr s, IXMLDtmInformation** out);
HRESULT NewDtmParameter(SettingsPtr s, IXMLDtmParameter** out);
HRESULT NewDeviceParameters(SettingsPtr s, IXMLDeviceParameters** out);
HRESULT NewDtmFunctions(SettingsPtr s, IXMLDtmFunctions** out);
HRESULT NewDtmFunctionCall(SettingsPtr s, IXMLDtmFunctionCall** out);
HRESULT NewDtmInit(SettingsPtr s, IXMLDtmInit** out);
HRESULT NewDtmPONavigation(SettingsPtr s, IXMLDtmPONavigation** out);
// The bus category is an extra input here; the other factories in this list need nothing but the
// settings.
HRESULT NewDtmTopology(SettingsPtr s, BusCategory bc, IXMLDtmTopology** out);
HRESULT NewDtmProtocols(SettingsPtr s, IXMLDtmProtocols** out);
HRESULT NewDtmAuditTrail(SettingsPtr s, IXMLDtmAuditTrail** out);
HRESULT NewDtmDeviceStatus(SettingsPtr s, IXMLDtmDeviceStatus** out);
HRESULT NewDtmOnlineCompare(SettingsPtr s, IXMLDtmOnlineCompare** out);
HRESULT NewDtmDocumentation(SettingsPtr s, IXMLDtmDocumentation** out);
HRESULT NewFDTUserInformation(SettingsPtr s, IXMLFDTUserInformation** out);
HRESULT NewHartChannelParameter(SettingsPtr s, IXMLFDTHartChannelParameter** out);
HRESULT NewOrvcomChannelParameter(SettingsPtr s, IXMLFDTOrvcomChannelParameter** out);
HRESULT NewFFChannelParameter(SettingsPtr s, IXMLFDTFFChannelParameter** out);
HRESULT NewPBDPV1ChannelParameter(SettingsPtr s, IXMLFDTPBDPV1ChannelParameter** out);
HRESULT NewFDTOperationPhase(SettingsPtr s, IXMLFDTOperationPhase** out);
HRESULT NewBtmInit(SettingsPtr s, IXMLBtmInit** out);
HRESULT NewDtmItemInfoList(SettingsPtr s, IXMLDtmItemInfoList** out);
HRESULT NewDtmItemSelection(SettingsPtr s, IXMLDtmItemSelection** out);
HRESULT NewDtmItemList(SettingsPtr s, IXMLDtmItemList** out);
HRESULT NewUserMessage(SettingsPtr s, IXMLUserMessage** out);

}  // namespace OrvFDT::xml
