// The content of one device-description file (product/sdrx730/schema/devdescription.xsd):
// identity, version record, parameters, commands and the tables the communication layer
// and the document need. Built by DevDescriptionLoader, held by a DevCmdSet.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "OrvFdt2.h"
#include "framework/model/devcmd.h"
#include "framework/model/devparam.h"
#include "platform/mfc/cstring.h"

namespace OrvFDT {

// The 16-byte version record; byte 9 is the sensor byte the description is made for.
struct DevCmdSetVersion {
    BYTE bytes[16] = {};
    BYTE operator[](int i) const { return i >= 0 && i < 16 ? bytes[i] : 0; }
    bool operator==(const DevCmdSetVersion&) const = default;
};

struct DevIdentity {
    CString name;
    CString description;
    CString vendor;
    CString manufacturerIdText;
    LONG manufacturerId = 0;
    LONG deviceTypeId = 0;
    LONG deviceRevision = 0;
    LONG ddRevision = 0;
    LONG hart5DeviceTypeId = 0;
};

struct DevBlock {
    int index = 0;
    CString name;  // abbreviation used in block-mode lists ("TB")
    CString kind;
    CString tag;
    bool live = true;
};

struct DevModeName {
    CString name;
    DWORD mask = 0;
};

struct DevEnumeration {
    struct Item {
        DWORD value = 0;
        CString text;
    };
    CString id;
    bool bits = false;
    bool hasMask = false;
    DWORD mask = 0;
    std::vector<Item> items;
};

// How SendCommand reaches the device for one eDeviceCommand code.
struct DevDeviceCommand {
    eDeviceCommand code = CMDonline;
    CString name;
    DevCmd* command = nullptr;  // HART and Beamlink2
    int function = 0;
    std::vector<BYTE> options;  // accepted option bytes; empty = any
    bool usesValue = false;
    bool supported = true;
};

struct DevFactoryMemory {
    enum Access { Read = 1, Write = 2, ReadWrite = 3 };
    struct Region {
        CString name;
        DWORD start = 0;
        DWORD size = 0;
        Access access = Read;
    };
    struct Pointer {
        CString name;
        DWORD address = 0;
        int size = 0;
        DWORD target = 0;
    };
    struct Mode {
        int value = 0;
        Access access = Read;
        int dataType = 0;
    };
    bool present = false;
    DevCmd* readCommand = nullptr;   // HART and Beamlink2
    DevCmd* writeCommand = nullptr;
    int block = 0;                   // fieldbus: the block whose parameters carry the transfer
    CString addressPath, lengthPath, modePath, dataPath;
    int maxTransfer = 0;
    bool msbFirst = true;
    std::vector<Region> regions;
    std::vector<Pointer> pointers;
    std::vector<Mode> modes;
};

struct DevDescription {
    CString path;  // the file it was read from
    int formatVersion = 0;
    BusCategory busCategory = bcUnknown;
    CString protocol;  // "HART", "Beamlink2", "FFH1"
    DevIdentity identity;
    DevCmdSetVersion version;
    int protocolLengths[6] = {};  // by eProtocolParamLength
    CString responseCodeParam;    // takes the first status byte of every answer
    CString deviceStatusParam;    // takes the second
    std::vector<DevResponseCode> responseCodes;
    std::vector<DevBlock> blocks;
    CString modeSeparator;
    std::vector<DevModeName> modes;
    std::vector<DevEnumeration> enumerations;
    std::vector<std::unique_ptr<DevParam>> params;  // in file order
    std::unordered_map<std::string, DevParam*> paramsByName;  // names and aliases
    std::vector<std::unique_ptr<DevCmd>> commands;
    std::unordered_map<std::string, DevCmd*> commandsByName;
    int deviceCommandBlock = 0;  // fieldbus: device functions through parameters of this block
    CString deviceFunctionPath, deviceOptionPath, deviceValuePath;
    std::vector<DevDeviceCommand> deviceCommands;
    DevFactoryMemory factoryMemory;
};

}  // namespace OrvFDT
