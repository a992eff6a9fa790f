// The DTM parameter file (the template of exported variables) as last read, so that every
// parameter document does not read and validate it again: it is read once and again only when
// the file on disk is another one or was changed since (its identity, size and times differ).
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <string>

#include "framework/bo/productfiles.h"

namespace OrvFDT {

class ParameterTemplateCache {
public:
    // The template at 'path': the one kept, or what 'read' reads into its argument when the file
    // is not the one kept. Null when 'read' fails; a failure is not kept, so the next call tries
    // again.
    const ParameterFile* Get(const std::string& path, const std::function<bool(ParameterFile&)>& read);
    void Clear();

private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Stamp& o) const;
    };
    static bool StampOf(const std::string& path, Stamp& out);

    bool m_valid = false;
    std::string m_path;
    Stamp m_stamp;
    ParameterFile m_file;
};

}  // namespace OrvFDT
