// The FDT documents the frame writes (user information, function call) and reads (DTM
// information, parameters, documentation, device status). Reading takes no network resource,
// no document type declaration and no entity; sizes and nesting are bounded.
#pragma once

#include <string>
#include <vector>

namespace orvframe {

// <FDT><UserInformation .../></FDT>; userLevel as the type library names it ("fdtPlanningEngineer").
std::string UserInformationDocument(const std::string& userLevel);
// <FDT><FunctionCall .../></FDT> for a function id of the DTM's functions document.
std::string FunctionCallDocument(int functionId);

struct DtmInformation {
    std::string name, version, vendor, date;
    struct Protocol {
        std::string busCategory;  // the category's GUID
        std::string name;
    };
    std::vector<Protocol> protocols;
};

struct DeviceStatus {
    std::string status;  // fdtStatusOk, fdtStatusError, fdtStatusWarning, fdtStatusInvalid
    struct Entry {
        int number = 0;
        std::string name, description;
    };
    std::vector<Entry> entries;
};

struct ParameterDocument {
    std::string tag, deviceId, datasetState, storageState;
    struct Variable {
        std::string name, storage, kind, value;
    };
    std::vector<Variable> variables;
    struct Exported {
        std::string name, descr, unit, unitparam;
    };
    std::vector<Exported> exported;
    // The variable's value, or null.
    const Variable* Find(const std::string& name) const;
};

struct Documentation {
    struct Variable {
        std::string name, value, descriptor;
    };
    std::vector<Variable> variables;
};

struct Functions {
    struct Function {
        int id = 0;
        std::string name, label;
        bool standard = false;
    };
    std::vector<Function> functions;  // in document order, groups flattened
};

// False with *error saying why when the text is not such a document.
bool ParseDtmInformation(const std::string& xml, DtmInformation& out, std::string& error);
bool ParseDeviceStatus(const std::string& xml, DeviceStatus& out, std::string& error);
bool ParseParameterDocument(const std::string& xml, ParameterDocument& out, std::string& error);
bool ParseDocumentation(const std::string& xml, Documentation& out, std::string& error);
bool ParseFunctions(const std::string& xml, Functions& out, std::string& error);

}  // namespace orvframe
