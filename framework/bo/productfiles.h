// The product folder's files the business object reads and writes: DTM information,
// navigation and documentation files, and parameter files (DTM parameter templates, default
// files, saved data sets). Formats: product/sdrx730/schema/*.xsd.
//
// Readers parse with the platform's hardened set-up (platform/xml/xmlparse.h) and refuse a
// file above kMaxProductFileBytes or nested deeper than kMaxProductFileDepth, one with a
// document type declaration, one that is not well-formed, of another root element or
// namespace, or (when the schema file lies in the "schema" folder beside it) one that breaks
// its schema; the error names the file and, where there is one, the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "OrvFdt2.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

inline constexpr size_t kMaxProductFileBytes = 16u << 20;
inline constexpr unsigned kMaxProductFileDepth = 64;

struct DtmInformationFile {
    struct Protocol {
        CString busCategory;  // FDT bus-category identifier
        CString name;
        int category = 0;     // eBusCategory
    };
    struct DeviceType {
        CString name, vendor, version, date;
        LONG manufacturerId = 0;
        LONG deviceTypeId = 0;
        LONG subDeviceType = 0;
        LONG deviceRevision = 0;
        CString protocol;
        CString info;
    };
    CString name, version, date, vendor, manufacturerIdText, family, businessObjectClass;
    std::vector<Protocol> protocols;
    std::vector<DeviceType> deviceTypes;
    CString deviceDescription, dtmParameter, documentation, navigation, defaults, help;
};

struct NavigationFile {
    struct Entry {
        CString name, group, progId, icon;
        int functionId = 0;
        int minUserLevel = 0;
    };
    std::vector<Entry> entries;
};

struct DocumentationFile {
    LONG manufacturerId = 0;
    LONG deviceType = 0;
    CString path;
    struct Variable {
        CString name, descriptor;
    };
    std::vector<Variable> variables;
};

// One data set in the parameter-file format.
struct ParameterFile {
    CString tag;
    CString deviceId;
    LONG slaveAddress = 0;
    CString datasetState = "default";  // template, default, uploaded, edited
    CString storageState = "notSaved";  // notSaved, saved
    LONG deviceTypeId = 0;
    CString manufacturerId;
    LONG subDeviceType = 0;
    LONG busCategory = 0;
    LONG deviceRevision = 0;
    LONG version = 0;
    struct Exported {
        CString name, descr, storage, unit, unitparam;
        bool readable = true;
        bool writable = false;
    };
    std::vector<Exported> exported;
    struct Variable {
        CString name;
        CString storage;
        CString kind;  // the Value attribute: number, index, string, date or bytes
        CString text;
        int line = 0;
    };
    std::vector<Variable> variables;
};

bool ReadDtmInformationFile(const std::string& path, DtmInformationFile& out, CString& error);
bool ReadNavigationFile(const std::string& path, NavigationFile& out, CString& error);
bool ReadDocumentationFile(const std::string& path, DocumentationFile& out, CString& error);
bool ReadParameterFile(const std::string& path, ParameterFile& out, CString& error);
// 'name' stands for the text in errors; 'schemaFolder' (may be empty) holds parameterfile.xsd.
bool ParseParameterFile(std::string_view xml, const std::string& name, const std::string& schemaFolder,
                        ParameterFile& out, CString& error);
// The file text in the format's line layout (start tag of DtmDeviceType on one line, the
// DeviceRevision line with "version=" at character 30 or later, three lines per variable).
std::string FormatParameterFile(const ParameterFile& file);

}  // namespace OrvFDT
