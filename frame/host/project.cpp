/*
 * Keeps device instances in memory, keyed by bus, and moves them to and from a line-based text
 * file. Save checks the fields, has Format write each instance as a header line, hex lines and an
 * end line, and replaces the file atomically. Load goes the other way through Parse, which checks
 * the length and CRC-32 of each instance before it accepts the whole. A Load that fails leaves the
 * instances in memory as they were.
 */
#include "frame/host/project.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "frame/channel/commxml.h"
#include "platform/win32/fileio.h"

namespace orvframe {

namespace {

constexpr const char* kMagic = "fdtframe-project 1";
constexpr size_t kMaxProjectBytes = 64u << 20;

// Blanks separate the fields of an instance line, so a field that is empty or holds a blank would
// shift those after it.
bool ValidToken(const std::string& s) { return !s.empty() && s.find_first_of(" \t\r\n") == std::string::npos; }

}  // namespace

// The common CRC-32, low bit first and without a table. The subtraction makes a mask of all ones
// when the low bit is set and of zeros otherwise, so the polynomial is applied without a branch.
// Empty data gives 0.
uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The pointer goes into m_instances; a Put that appends can move the elements and leave it
// dangling.
ProjectInstance* Project::Find(const std::string& bus)
{
    for (ProjectInstance& i : m_instances)
        if (i.bus == bus)
            return &i;
    return nullptr;
}

void Project::Put(ProjectInstance instance)
{
    if (ProjectInstance* i = Find(instance.bus))
        *i = std::move(instance);
    else
        m_instances.push_back(std::move(instance));
}

std::string Project::Format() const
{
    static const char* hex = "0123456789abcdef";
    std::string out = std::string(kMagic) + "\n";
    for (const ProjectInstance& i : m_instances) {
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08x", Crc32(i.data));
        out += "instance " + i.bus + " " + i.tag + " " + i.clsid + " " + std::to_string(i.data.size()) + " " + crc + "\n";
        // A line holds 64 bytes as 128 digits, the most Parse accepts. 100 bytes give one line of
        // 128 digits and one of 72; empty data gives no data line.
        for (size_t at = 0; at < i.data.size(); at += 64) {
            out += "data ";
            for (size_t k = at; k < i.data.size() && k < at + 64; ++k) {
                const unsigned char b = static_cast<unsigned char>(i.data[k]);
                out += hex[b >> 4];
                out += hex[b & 15];
            }
            out += "\n";
        }
        out += "end\n";
    }
    return out;
}

bool Project::Parse(const std::string& text, std::string* error)
{
    auto fail = [&](int line, const std::string& why) {
        if (error)
            *error = "line " + std::to_string(line) + ": " + why;
        return false;
    };
    std::istringstream in(text);
    std::string line;
    int n = 0;
    if (!std::getline(in, line) || (++n, line != kMagic))
        return fail(1, "not an fdtframe project file");
    // Instances are gathered here and moved to m_instances at the very end, so damaged text leaves
    // the project unchanged.
    std::vector<ProjectInstance> instances;
    // Points at the last element while its block is read. It stays valid because no instance is
    // added until "end" has cleared it.
    ProjectInstance* open = nullptr;
    size_t expected = 0;
    std::string crc;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "instance") {
            if (open)
                return fail(n, "instance before the previous one ended");
            ProjectInstance i;
            std::string count;
            words >> i.bus >> i.tag >> i.clsid >> count >> crc;
            std::string extra;
            if (!ValidToken(crc) || (words >> extra) || count.find_first_not_of("0123456789") != std::string::npos ||
                count.size() > 9)
                return fail(n, "bad instance line");
            // Nine digits at most, 999999999, fit an unsigned long of 32 bits.
            expected = std::stoul(count);
            // Find answers the first match, so a second instance on the same bus would be out of
            // its reach.
            for (const ProjectInstance& other : instances)
                if (other.bus == i.bus)
                    return fail(n, "a second instance on bus " + i.bus);
            instances.push_back(std::move(i));
            open = &instances.back();
        } else if (word == "data") {
            if (!open)
                return fail(n, "data outside an instance");
            std::string hex;
            words >> hex;
            if (hex.size() % 2 || hex.size() > 128)
                return fail(n, "bad data line");
            for (size_t k = 0; k < hex.size(); k += 2) {
                const int hi = HexDigit(hex[k]), lo = HexDigit(hex[k + 1]);
                if (hi < 0 || lo < 0)
                    return fail(n, "bad data line");
                open->data += static_cast<char>(hi * 16 + lo);
            }
            // Checked after each line, so the data overruns the announced size by 64 bytes at most
            // before the text is refused.
            if (open->data.size() > expected)
                return fail(n, "more data than the instance names");
        } else if (word == "end") {
            if (!open)
                return fail(n, "end outside an instance");
            char actual[16];
            std::snprintf(actual, sizeof actual, "%08x", Crc32(open->data));
            // The checksum is compared as text, so it must have the eight lower-case digits Format
            // writes.
            if (open->data.size() != expected || crc != actual)
                return fail(n, "the data of instance " + open->tag + " is damaged");
            open = nullptr;
        } else {
            return fail(n, "unknown line");
        }
    }
    if (open)
        return fail(n, "the file ends inside instance " + open->tag);
    m_instances = std::move(instances);
    return true;
}

bool Project::Load(const std::string& path, std::string* error, bool* existed)
{
    if (existed)
        *existed = false;
    std::error_code ec;
    // A missing file is an empty project and no error. When the check itself fails, the file
    // counts as existing and the read below decides.
    if (!std::filesystem::exists(path, ec) && !ec) {
        m_instances.clear();
        return true;
    }
    if (existed)
        *existed = true;
    std::string text;
    std::string why;
    if (!orvplat::ReadFile(path, text, &why, kMaxProjectBytes)) {
        if (error)
            *error = "cannot read the project file " + path + ": " + why;
        return false;
    }
    if (!Parse(text, &why)) {
        if (error)
            *error = "the project file " + path + " is damaged (" + why + ")";
        return false;
    }
    return true;
}

bool Project::Save(const std::string& path, std::string* error) const
{
    // The instances are all checked before the disk is touched, so a refusal leaves the old file
    // in place.
    for (const ProjectInstance& i : m_instances)
        if (!ValidToken(i.bus) || !ValidToken(i.tag) || !ValidToken(i.clsid)) {
            if (error)
                *error = "the instance tag '" + i.tag + "' cannot be written (blanks)";
            return false;
        }
    // A save killed before its rename leaves its temporary; the next one clears it away.
    orvplat::RemoveStaleTemporaries(path);
    std::string why;
    if (!orvplat::WriteFileAtomic(path, Format(), &why)) {
        if (error)
            *error = "cannot write the project file " + path + ": " + why;
        return false;
    }
    return true;
}

}  // namespace orvframe
