// The built product copied into another folder, as an installation would be, runs there on its
// own: with no setting in the environment it registers its modules, uploads from the simulated
// transmitter, and takes the schemas beside its own framework module.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/host/commandline.h"
#include "platform/win32/fileio.h"
#include "tests/support/modulecall.h"

namespace {

namespace fs = std::filesystem;

class MovedTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvmoved-XXXXXX";
        m_root = ::mkdtemp(tmpl);
        // The program and the modules with their product data, links resolved.
        fs::create_directories(m_root / "bin");
        fs::copy(FDTFRAME_PROGRAM, m_root / "bin" / "fdtframe");
        const fs::path lib = PRODUCT_MODULES;
        fs::create_directories(m_root / "lib");
        for (const fs::directory_entry& e : fs::directory_iterator(lib)) {
            const std::string ext = e.path().extension().string();
            if (e.is_directory() || ext == ".so" || ext == ".tlb")
                fs::copy(e.path(), m_root / "lib" / e.path().filename(), fs::copy_options::recursive);
        }
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // fdtframe of the copy, run in the copy with an empty environment (HOME is the copy, so the
    // per-user registry is the copy's too).
    int Frame(const std::string& args, std::string& err)
    {
        const std::string errFile = (m_root / "stderr").string();
        const std::string cmd = "cd '" + m_root.string() + "' && env -i PATH=/usr/bin:/bin HOME='" + m_root.string() +
                                "' ./bin/fdtframe " + args + " >/dev/null 2>'" + errFile + "'";
        const int code = orvtest::RunCommand(cmd);
        orvplat::ReadFile(errFile, err);
        return code;
    }

    fs::path m_root;
};

TEST_F(MovedTree, TheCopyUploadsWithoutSettingsAndNamesItsOwnSchemaFolderWhenTheSchemasAreGone)
{
    // The build installs its product data as copies, not as links into the sources.
    for (const char* data : {"sdrx730", "schemas"}) {
        const fs::path folder = fs::path(PRODUCT_MODULES) / data;
        ASSERT_FALSE(fs::is_symlink(folder)) << folder;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
            EXPECT_FALSE(e.is_symlink()) << e.path();
    }

    std::string err;
    ASSERT_EQ(Frame("register", err), orvframe::kExitOk) << err;
    ASSERT_EQ(Frame("upload --quiet", err), orvframe::kExitOk) << err;
    EXPECT_TRUE(fs::exists(m_root / "fdtframe.project"));

    // With the copy's schemas gone the DTM refuses its documents; the frame says which folder
    // it looked in: the copy's, never the sources'.
    fs::remove_all(m_root / "lib" / "schemas");
    ASSERT_EQ(Frame("upload --quiet", err), orvframe::kExitFailure);
    const std::string folder = (m_root / "lib" / "schemas").string();
    EXPECT_NE(err.find("is not in the schema folder " + folder), std::string::npos) << err;
}

}  // namespace
