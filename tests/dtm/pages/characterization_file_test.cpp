// The characterization curve file's layout: the two variants' golden files written byte for
// byte and read back, their sizes, and the damaged files that are refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "dtm/pages/X730CharacterizationFile.h"
#include "platform/mfc/archive.h"
#include "platform/mfc/file.h"

namespace {

using chrfile::Curve;
using chrfile::Variant;
using Bytes = std::vector<unsigned char>;

// Each test works in a temporary directory of its own, and the curves pass through real files
// there, so CFile and CArchive take part in what is tested.
class CurveFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the template must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/orvchr-XXXXXX";
        m_dir = ::mkdtemp(tmpl);
    }
    void TearDown() override
    {
        // With an error code passed in, remove_all reports a failure there instead of throwing, so
        // a failed clean-up does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    Bytes Write(const Curve& curve, Variant variant)
    {
        const std::string path = m_dir + "/c.chr";
        CFile file;
        EXPECT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        CArchive ar(&file, CArchive::store);
        chrfile::Store(ar, curve, variant);
        // The archive buffers its output and must be closed before the file, or the last bytes
        // would be missing when the file is read back.
        ar.Close();
        file.Close();
        // Reading back with a plain stream keeps CArchive out of the check, so an error made alike
        // in storing and loading cannot hide.
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    bool Read(const Bytes& bytes, Variant variant, Curve& curve)
    {
        const std::string path = m_dir + "/r.chr";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before CFile opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        CFile file;
        EXPECT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary));
        CArchive ar(&file, CArchive::load);
        const bool taken = chrfile::Load(ar, variant, curve);
        // Abort closes the file without throwing, also after a load that stopped half way.
        file.Abort();
        return taken;
    }
    // The count serves as the next free index, so it must start at 0 in a new Curve. There is no
    // check against kMaxPoints; callers must stay within it.
    static Curve Of(BYTE type, std::initializer_list<std::pair<float, float>> points)
    {
        Curve c;
        c.type = type;
        for (const auto& [x, y] : points) {
            c.x[c.count] = x;
            c.y[c.count] = y;
            ++c.count;
        }
        return c;
    }
    std::string m_dir;
};

// Both arrays are the reference for writing and for reading, and the damaged files further down
// are edited copies of them, so changing a byte here affects those tests too.
const Bytes kHartExample = {0xFD, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0xC8, 0x42, 0x7F};
const Bytes kFieldbusExample = {0x04, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC8, 0x42};

TEST_F(CurveFileTest, TheExamplesAreWrittenByteForByteAndReadBackUnchanged)
{
    struct Case {
        Variant variant;
        Curve curve;
        const Bytes& golden;
    } cases[] = {{Variant::Hart, Of(253, {{0.0f, -128}, {100.0f, 127}}), kHartExample},
                 {Variant::Fieldbus, Of(4, {{0.0f, 0.0f}, {100.0f, 100.0f}}), kFieldbusExample}};
    for (const Case& c : cases) {
        const Bytes written = Write(c.curve, c.variant);
        EXPECT_EQ(written, c.golden);
        Curve back;
        back.x[5] = 7.0f;  // the slots from the count on come back empty
        ASSERT_TRUE(Read(c.golden, c.variant, back));
        EXPECT_EQ(back.type, c.curve.type);
        ASSERT_EQ(back.count, 2);
        // The loop runs over all slots, not just the two in use, so the 7 left in slot 5 would be
        // noticed.
        for (int i = 0; i < chrfile::kMaxPoints; ++i) {
            EXPECT_EQ(back.x[i], c.curve.x[i]) << i;
            EXPECT_EQ(back.y[i], c.curve.y[i]) << i;
        }
        EXPECT_EQ(Write(back, c.variant), c.golden);
    }
}

TEST_F(CurveFileTest, ThreePointsGiveTwentyAndTwentyNineBytes)
{
    // Type and count take 1 + 4 bytes. A HART point adds 5, a four-byte X and a one-byte Y, so 5 +
    // 3 * 5 = 20. A fieldbus point has two four-byte values, so 5 + 3 * 8 = 29. An empty curve is
    // the five-byte head alone.
    const Curve three = Of(253, {{1.3f, 1}, {2.0f, 2}, {3.0f, 3}});
    EXPECT_EQ(Write(three, Variant::Hart).size(), 20u);
    EXPECT_EQ(Write(three, Variant::Fieldbus).size(), 29u);
    Curve empty = Of(0, {});
    EXPECT_EQ(Write(empty, Variant::Hart), (Bytes{0, 0, 0, 0, 0}));
}

TEST_F(CurveFileTest, ADamagedFileIsRefusedWholeAndLeavesTheCurve)
{
    Bytes thirtyThree = {0xFD, 33, 0, 0, 0};
    // The file gets its full 33 points of data, 170 bytes. It is therefore long enough, and only
    // the count can be the reason to refuse it.
    thirtyThree.resize(5 + 33 * 5, 0);
    Bytes notANumber = kFieldbusExample;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Offset 9 is the five-byte head plus the first point's X, so the NaN lands in that point's Y.
    std::memcpy(&notANumber[9], &nan, 4);
    Bytes farX = kHartExample;
    const float x = 128.5f;  // 32896 steps of 1/256: more than 16 bits hold
    // Offset 10 is the head plus one five-byte point, which is where the second point's X begins.
    std::memcpy(&farX[10], &x, 4);
    struct Case {
        const char* what;
        Variant variant;
        Bytes bytes;
    } cases[] = {
        {"empty", Variant::Hart, {}},
        {"ends within the count", Variant::Hart, {0xFD, 2, 0}},
        {"ends before its last point", Variant::Hart, Bytes(kHartExample.begin(), kHartExample.end() - 1)},
        {"negative count", Variant::Hart, {0xFD, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"33 points", Variant::Hart, thirtyThree},
        {"NaN", Variant::Fieldbus, notANumber},
        {"X past 16 bits", Variant::Hart, farX},
    };
    for (const Case& c : cases) {
        // The curve starts with a point of its own. Load must not touch it on a refusal, even when
        // the damage lies behind points that read well.
        Curve kept = Of(253, {{5.0f, 5}});
        EXPECT_FALSE(Read(c.bytes, c.variant, kept)) << c.what;
        EXPECT_EQ(kept.count, 1) << c.what;
        EXPECT_EQ(kept.x[0], 5.0f) << c.what;
    }
    // A HART file read as the fieldbus variant ends early: refused, not half read.
    Curve kept;
    // Two fieldbus points need 21 bytes and the HART file has 15.
    EXPECT_FALSE(Read(kHartExample, Variant::Fieldbus, kept));
}

}  // namespace
