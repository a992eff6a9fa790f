// Fingerprint files for the tests: lines are signed here, independently of the reader,
// and written into a private folder that is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "fingerprint/fp.h"

namespace fptest {

// Sum of signed byte x position (from 1) as an unsigned 32-bit number.
inline uint32_t Checksum(std::string_view text)
{
    int64_t sum = 0;
    for (size_t i = 0; i < text.size(); ++i)
        sum += static_cast<signed char>(text[i]) * static_cast<int64_t>(i + 1);
    return static_cast<uint32_t>(static_cast<int32_t>(sum));
}

// The line with its checksum token appended.
inline std::string Signed(std::string_view text)
{
    return std::string(text) + " " + std::to_string(Checksum(text));
}

// Signs every line with two or more tokens; single keywords, comments and lines marked
// with a leading '!' (written as they stand, without the mark) are left alone.
inline std::vector<std::string> SignAll(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == '!')
            out.push_back(line.substr(1));
        else if (line.empty() || line[0] == '#' || line.find(' ') == std::string::npos)
            out.push_back(line);
        else
            out.push_back(Signed(line));
    }
    return out;
}

class TempFolder {
public:
    TempFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "fptest.XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            ADD_FAILURE() << "cannot create a temporary folder";
        m_path = tmpl;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

    std::string WriteRaw(const std::string& name, const std::string& bytes) const
    {
        const std::string path = File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Lines joined with line feeds (signed by SignAll).
    std::string Write(const std::string& name, const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const std::string& line : SignAll(lines))
            text += line + "\n";
        return WriteRaw(name, text);
    }

private:
    std::filesystem::path m_path;
};

// A plausible temperature line: reference 1, outputs -0.0021, offset, 0.0023.
inline std::string Temp(double t, double ni100, double offset = 0.0001)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "TEMP %.2f %.3f 1.0 -0.0021 %.5f 0.0023", t, ni100, offset);
    return buf;
}

// Ni100 resistances whose base resistance is close to 100 ohm.
inline const std::vector<std::string>& TwoTemps()
{
    static const std::vector<std::string> t = {Temp(25.0, 114.129), Temp(85.0, 151.573)};
    return t;
}

inline std::vector<std::string> Block(const std::vector<std::string>& body)
{
    std::vector<std::string> lines = {"# fingerprint", "BEGIN", "SENSOR_IDENT S1"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("END");
    return lines;
}

inline std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Six linearity points of both branches.
inline const std::vector<std::string>& GoodPoints()
{
    static const std::vector<std::string> p = {"LIN 100 103.0", "LIN 50 56.1",   "LIN 0 10.0",
                                               "LIN 0 10.0",    "LIN -50 -36.5", "LIN -100 -83.2"};
    return p;
}

// A file the reader takes without a finding: two temperatures and the six points.
inline std::vector<std::string> GoodFile() { return Block(Concat({TwoTemps(), GoodPoints()})); }

// Old-style records of five temperatures whose images (parameter and EEPROM) are fully in
// range; the debug report and the EEPROM image tests read the same one.
inline FpOldData FiveTempRecords()
{
    return FpOldData{5,
                     {20, 30, 40, 50, 60},
                     {0.00025, -0.0001, 0.0, 0.00005, 0.0002},
                     {0.0020, 0.0022, 0.0024, 0.0026, 0.0028},
                     {-0.00190004, -0.0021, -0.0023, -0.0025, -0.0027},
                     {0, 0.75, -0.5, 0},
                     {0, 1.5, 0.25, 0},
                     1.0};
}

}  // namespace fptest
