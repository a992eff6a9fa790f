// The XML manager: factory and loader of the FDT documents the framework exchanges with the
// frame and with child DTMs (IXMLManager and the document interfaces of the OrvFdt2 type
// library). Documents live on libxml2; every text they take in is parsed without network
// access, DTDs or entities, within a size and a depth limit, checked for its root element and
// validated against the framework's schemas (framework/xml/schemas).
//
// A business object makes one manager and keeps it:
//
//     CComPtr<IXMLManager> manager;
//     OrvFDT::XMLManagerOptions options;
//     options.busCategory = bcBeamlink2;                 // HART-style documents on Beamlink2
//     OrvFDT::CreateXMLManager(options, &manager);
//     manager->Init(vendor, manufacturer, &ok);
//
// and builds or reads documents through it:
//
//     CComPtr<IXMLHartCommunication> request;
//     manager->newXMLHartCommunication(DataExchangeRequest, &request);
//     request->SendDataExchangeRequest(reference, 13, &data, &ok);
//     CComQIPtr<IXMLInfo> info(request);
//     info->GetXML(&text);                               // to IFdtCommunication::TransactionRequest
//
//     CComPtr<IXMLHartCommunication> response;           // from OnTransactionResponse
//     manager->newXMLHartCommunication(CommError, &response);
//     CComQIPtr<IXMLInfo>(response)->LoadXML(text, &ok); // refused text: failure HRESULT, ok false
//     response->RecvDataExchangeResponse(&reference, &command, &data, &info, &ok);
//
// A refusal answers one of the codes of xmlerrors.h with result false; XMLErrorText (or
// IXMLInfo::XMLErrorString) says why, fit to be shown to the user.
#pragma once

#include <cstddef>
#include <string>

#include "OrvFdt2.h"
#include "framework/xml/xmlerrors.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

struct XmlLimits {
    size_t maxBytes = 16u << 20;  // UTF-8 bytes of one document's text
    unsigned maxDepth = 64;       // element nesting of one document
};

// True when ORVFDT_XML_VALIDATE is "1", false when it is "0", else true in builds without NDEBUG.
bool DefaultValidateOutput();

struct XMLManagerOptions {
    // Bus of the HART-style communication documents (newXMLHartCommunication): bcBeamlink2 makes
    // them Beamlink2 documents, any other value HART documents.
    BusCategory busCategory = bcHart;
    // Validate what every document of the manager writes (GetXML) against its schema; a
    // document that fails is not handed out (XML_E_SCHEMA). Documents taken in (LoadXML,
    // LoadFromXMLFile) are always validated.
    bool validateOutput = DefaultValidateOutput();
    XmlLimits limits;
    // Schema folder; empty: $ORVFDT_SCHEMA_DIR, else the schemas folder beside the framework module.
    std::string schemaFolder;
};

// A new manager with one reference in *manager.
HRESULT CreateXMLManager(const XMLManagerOptions& options, IXMLManager** manager);

// Validates a document made by an XML manager against its schema: S_OK, or the refusal code with
// *error (when given) saying why. E_INVALIDARG for an object that is not such a document.
HRESULT ValidateXMLDocument(IUnknown* document, CString* error = nullptr);

// The text of the last refusal of a document or of a manager ("" when none).
CString XMLErrorText(IUnknown* documentOrManager);

// The schema folder a manager validates with.
CString XMLSchemaFolder(IXMLManager* manager);

}  // namespace OrvFDT
