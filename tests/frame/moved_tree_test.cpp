// The built product copied into another folder, as an installation would be, runs there on its
// own: with no setting in the environment it registers its modules, uploads from the simulated
// transmitter, and takes the schemas beside its own framework module. A damaged product file of
// the copy fails the command with the file and the line named.
#include <gtest/gtest.h>

#include <algorithm>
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
            if (e.is_directory())
                CopyFolder(e.path(), m_root / "lib" / e.path().filename());
            else if (ext == ".so" || ext == ".tlb")
                fs::copy(e.path(), m_root / "lib" / e.path().filename());
        }
    }
    // The product data without the "__" copies that loads of other tests make beside a file
    // and remove again while this one copies.
    static void CopyFolder(const fs::path& from, const fs::path& to)
    {
        fs::create_directories(to);
        for (const fs::directory_entry& e : fs::directory_iterator(from)) {
            if (e.path().filename().string().rfind("__", 0) == 0)
                continue;
            if (e.is_directory())
                CopyFolder(e.path(), to / e.path().filename());
            else
                fs::copy(e.path(), to / e.path().filename());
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

TEST_F(MovedTree, ADamagedProductFileFailsTheCommandNamingTheFileAndTheLine)
{
    std::string err;
    ASSERT_EQ(Frame("register", err), orvframe::kExitOk) << err;
    const fs::path product = m_root / "lib" / "sdrx730";
    // Each is read at a different moment: the information and the description when the instance
    // is made, the default file (and its schema) by InitNew, which shows the failure and answers
    // success, the documentation after the upload.
    const char* files[] = {"qlm730hartDtmInformation.xml", "qlm730hartdevparameter.xml", "def734sa_h",
                           "schema/parameterfile.xsd", "qlm730hartdocumentation.xml"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        std::string text;
        ASSERT_TRUE(orvplat::ReadFile((product / file).string(), text));
        ASSERT_TRUE(orvplat::WriteFileAtomic((product / file).string(), text + "<broken"));
        fs::remove(m_root / "fdtframe.project");
        EXPECT_EQ(Frame("upload --quiet", err), orvframe::kExitFailure);
        // The last line of the file holds the damage.
        const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
        // (A parameter file is read through the HART 5 migration's "__" copy beside it.)
        EXPECT_NE(err.find(product.string()), std::string::npos) << err;
        EXPECT_NE(err.find(fs::path(file).filename().string()), std::string::npos) << err;
        EXPECT_NE(err.find(std::to_string(lines)), std::string::npos) << err;
        ASSERT_TRUE(orvplat::WriteFileAtomic((product / file).string(), text));
    }
    EXPECT_EQ(Frame("upload --quiet", err), orvframe::kExitOk) << err;
}

}  // namespace
