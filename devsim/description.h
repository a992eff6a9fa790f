// The device description of one bus (product folder, schema/devdescription.xsd) as the
// simulated transmitter needs it, and the values of a default parameter file.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "devsim/values.h"

namespace devsim {

struct ParamDesc {
    std::string name;
    int block = -1;        // fieldbus: 0 device level, 1..8 blocks; -1 elsewhere
    std::string path;      // fieldbus
    Storage storage = Storage::DataByte1;
    Storage deviceStorage = Storage::DataByte1;
    int size = 0;
    ValueKind kind = ValueKind::Number;
    Value defaultValue;
    std::optional<double> lowerLimit;
    std::optional<double> upperLimit;
    std::optional<int> maxLength;
    std::string readCommand;
    std::string writeCommand;
    bool writable = false;  // fieldbus
    int revision = 0;
    std::string enumId;

    bool OnDevice() const { return deviceStorage != Storage::DataNOBYTE; }
};

enum class ElemKind { Param, Const, Trigger, Function, Option, Value, Address, Length, Mode, Data };

struct LayoutElem {
    ElemKind kind = ElemKind::Param;
    int position = 0;
    int size = 0;       // bytes; Data: the most bytes
    int param = -1;     // Param, Trigger: index into Description::params
    int64_t value = 0;  // Const
    Storage storage = Storage::DataReal;  // Value
};

struct ResponseCodeDesc {
    int value = 0;
    std::string kind;  // success, warning, error
    std::string text;
};

struct CommandDesc {
    std::string name;
    int number = 0;
    int index = -1;  // -1: no index byte
    std::string label;
    int reqLength = 0;
    int replyLength = 0;
    int jflag = 0;
    int cflag = 0;
    int revision = 0;
    int rwDelayMs = 0;
    int cmdDelayMs = 0;
    bool secure = false;
    bool general = false;
    bool checkNotInUse = false;
    std::vector<LayoutElem> request;
    std::vector<LayoutElem> reply;
    std::map<int, ResponseCodeDesc> codes;

    // Index byte, then the fields; a Data element makes the length variable.
    int MinRequestLength() const;
    const LayoutElem* Find(ElemKind k, bool inRequest) const;
};

struct DeviceCommandDesc {
    int code = 0;
    std::string name;
    std::string command;
    int function = -1;
    std::vector<int> options;  // empty: any option
    bool usesValue = false;
    bool supported = true;
};

struct RegionDesc {
    std::string name;
    uint32_t start = 0;
    uint32_t size = 0;
    bool read = false;
    bool write = false;
};

struct PointerDesc {
    std::string name;
    uint32_t address = 0;
    uint32_t size = 0;
    uint32_t target = 0;
};

struct MemoryModeDesc {
    int value = 0;
    bool read = false;
    bool write = false;
    int dataType = 0;
};

struct FactoryMemoryDesc {
    bool present = false;
    std::string readCommand;
    std::string writeCommand;
    int block = 0;
    std::string addressPath, lengthPath, modePath, dataPath;
    int maxTransfer = 0;
    bool msbFirst = true;
    std::vector<RegionDesc> regions;
    std::vector<PointerDesc> pointers;
    std::vector<MemoryModeDesc> modes;
};

struct BlockDesc {
    int index = 0;
    std::string name;
    std::string kind;
    std::string tag;
    bool live = true;
};

struct EnumerationDesc {
    std::string id;
    bool bits = false;                 // kind bits: any combination of the items' bits
    std::optional<int64_t> mask;       // kind values: the value and-ed with it selects an item
    std::vector<std::pair<int64_t, std::string>> items;

    bool Accepts(int64_t v) const;
};

struct ModeNameDesc {
    std::string name;
    unsigned mask = 0;
};

class Description {
public:
    // Reads and checks a description file; nullptr and a text in *error when it cannot be used.
    static std::unique_ptr<Description> Load(const std::string& path, std::string* error);

    int busCategory = 0;
    std::string protocol;
    std::string deviceName;
    int manufacturerId = 0;
    int deviceTypeId = 0;
    int deviceRevision = 0;
    std::array<uint8_t, 16> version{};
    std::string responseCodeParam;
    std::string deviceStatusParam;

    std::vector<ParamDesc> params;
    std::vector<CommandDesc> commands;
    std::map<int, ResponseCodeDesc> responseCodes;
    std::vector<DeviceCommandDesc> deviceCommands;
    int deviceCommandBlock = 0;
    std::string functionPath, optionPath, valuePath;
    FactoryMemoryDesc memory;
    std::vector<BlockDesc> blocks;
    std::vector<ModeNameDesc> modeNames;
    std::string modeSeparator;
    std::map<std::string, EnumerationDesc> enumerations;

    // By name or alias; -1 when unknown.
    int ParamIndex(const std::string& name) const;
    const ParamDesc* FindParam(const std::string& name) const;
    // Fieldbus (block, path); -1 when unknown.
    int ParamIndexByPath(int block, const std::string& path) const;
    const CommandDesc* FindCommand(const std::string& name) const;
    // number and index byte; index is ignored for commands without an index.
    const CommandDesc* FindCommand(int number, int index) const;
    bool HasCommandNumber(int number) const;
    bool IsIndexed(int number) const;
    const DeviceCommandDesc* FindDeviceCommand(int code) const;
    const DeviceCommandDesc* FindDeviceFunction(int function) const;
    const BlockDesc* FindBlock(int index) const;
    // The command's own meaning of a code before the description-wide one; nullptr if none.
    const ResponseCodeDesc* ResponseCode(const CommandDesc* cmd, int code) const;

private:
    std::unordered_map<std::string, int> m_byName;
    std::map<std::pair<int, std::string>, int> m_byPath;
    std::unordered_map<std::string, int> m_commandByName;
    std::multimap<int, int> m_commandsByNumber;
    friend class DescriptionReader;
};

// Values of a default parameter file (schema/parameterfile.xsd) that the description knows,
// converted to the parameters' storages. Unknown names are skipped.
bool LoadParameterFile(const std::string& path, const Description& d,
                       std::vector<std::pair<int, Value>>& values, std::string* error);

}  // namespace devsim
