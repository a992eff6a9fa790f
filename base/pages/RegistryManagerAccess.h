// Reads of the installation's registry manager (COM server OrvFDTCOM_3l) as its callers make
// them: each call creates the object by ProgID, makes one read or write and releases it.
// When the class is not registered or cannot be created, or the read fails, the caller goes
// on with an empty folder (or keeps its mask); nothing is shown.
#pragma once

#include "platform/mfc/cstring.h"

class COrvRegistryManager {
public:
    // The folders of IRegistryManager, by their dispatch ids.
    enum eFolder {
        folderXMLOrvFDT = 2,  // its Templates subfolder holds the interface-test templates
        folderHelp = 3,       // the wizard help file
        folderLogfile = 4,    // start folder of the HART characterization curve files
        folderAppData = 13,   // trend files; start folder of the fieldbus curve files
    };

    // The folder as narrow text; empty when the registry manager cannot give it.
    static CString GetFolder(eFolder folder);
    // The same, telling apart a manager that is not there or cannot answer (false, folder
    // unchanged) from one that answers an empty folder.
    static bool GetFolder(eFolder folder, CString& path);
    // The stored log-category mask; false, with mask unchanged, when it cannot be read.
    static bool GetLogMask(DWORD& mask);
    static bool SetLogMask(DWORD mask);

    // folder + "\" + name. An empty folder gives the name alone, so a missing folder never
    // turns the name into a path from the root of the file system.
    static CString FolderFile(const CString& folder, const CString& fileName);
};
