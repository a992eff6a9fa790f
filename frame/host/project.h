// The project file: the DTM instances of a project, each with its bus, system tag, DTM class
// and the DTM's own data set (what its IPersistStreamInit::Save wrote).
//
// Text format, version 1:
//     fdtframe-project 1
//     instance <bus> <system tag> <class id> <byte count> <crc32 of the bytes>
//     data <hex, at most 64 bytes a line>
//     ...
//     end
// Tags hold no blanks. A file that does not follow the format, or whose data does not match its
// count and checksum, is refused as a whole. The file is replaced atomically.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvframe {

struct ProjectInstance {
    std::string bus;  // hart, beamlink2, ff
    std::string tag;
    std::string clsid;  // registry form
    std::string data;   // the data set's bytes
};

class Project {
public:
    // A missing file is an empty project (*existed false); false with *error for a file that
    // cannot be read or is damaged.
    bool Load(const std::string& path, std::string* error, bool* existed = nullptr);
    bool Save(const std::string& path, std::string* error) const;

    std::string Format() const;
    bool Parse(const std::string& text, std::string* error);

    ProjectInstance* Find(const std::string& bus);
    // Adds or replaces the instance of its bus.
    void Put(ProjectInstance instance);
    const std::vector<ProjectInstance>& Instances() const { return m_instances; }

private:
    std::vector<ProjectInstance> m_instances;
};

uint32_t Crc32(const std::string& bytes);

}  // namespace orvframe
