// Reading the product folder: the three descriptions, the default files of the variants, and
// clear errors for files the transmitter cannot be built from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "devsim/devsim.h"
#include "tests/devsim/hart_master.h"

namespace devsim::testing {
namespace {

namespace fs = std::filesystem;

// The bytes come back unchanged, since the file is opened in binary mode. A path that cannot be
// opened yields an empty string instead of an error, so a wrong file name in Replace shows up as a
// search that finds nothing.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the product folder in which one file is edited.
class EditedFolder {
public:
    EditedFolder()
    {
        // The process id keeps test processes running side by side apart, and the counter keeps
        // several folders within one process apart, as in the case loop further down, which makes
        // a new one on each pass.
        dir = fs::temp_directory_path() / ("devsim_folder_" + std::to_string(::getpid()) + "_" +
                                           std::to_string(counter++));
        // A folder left behind by an earlier process with the same id has to go first: the copy
        // below does not overwrite, so it would throw on a file that already exists.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Not the DTM's "__" copies of loaded files, which other tests may be writing right now.
        for (const fs::directory_entry& e : fs::directory_iterator(ProductDir())) {
            const std::string name = e.path().filename().string();
            // Searching backwards from position 0 can match only at the start of the name, so this
            // is a prefix test.
            if (name.rfind("__", 0) != 0 && name.rfind(".__", 0) != 0)
                fs::copy(e.path(), dir / name, fs::copy_options::recursive);
        }
    }
    // The folder goes with the object, so the object has to stay in scope until Create has read
    // the files.
    ~EditedFolder() { fs::remove_all(dir); }
    // Changes the first occurrence only. When the text is not found, the assertion ends this
    // helper but not the calling test, which carries on with the unedited file and has the failure
    // already recorded.
    void Replace(const char* file, const std::string& from, const std::string& to)
    {
        std::string text = ReadText(dir / file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        // The stream is a temporary, so it is flushed and closed at the end of the statement,
        // before a following Create reads the file.
        std::ofstream(dir / file, std::ios::binary) << text;
    }
    void Write(const char* file, const std::string& text) { std::ofstream(dir / file, std::ios::binary) << text; }
    fs::path dir;

private:
    static inline int counter = 0;
};

TEST(Description, TheThreeBusesLoad)
{
    struct Case {
        Bus bus;
        int category;
        const char* protocol;
        size_t minParams;
    };
    // The parameter counts are lower bounds, so a description may gain parameters without breaking
    // the test, while the device type and the number of device commands have to match exactly on
    // the three buses.
    for (const auto& c : {Case{Bus::Hart, 2, "HART", 240}, Case{Bus::Beamlink2, 8, "Beamlink2", 240},
                          Case{Bus::FFH1, 3, "FFH1", 400}}) {
        std::string error;
        auto sim = Devsim::Create(c.bus, ProductDir(), &error);
        ASSERT_TRUE(sim) << error;
        const Description& d = sim->description();
        EXPECT_EQ(d.busCategory, c.category);
        EXPECT_EQ(d.protocol, c.protocol);
        EXPECT_GE(d.params.size(), c.minParams);
        EXPECT_EQ(d.deviceTypeId, 16135);
        EXPECT_EQ(d.deviceCommands.size(), 23u);
        EXPECT_TRUE(d.memory.present);
    }
    auto hart = Devsim::Create(Bus::Hart, ProductDir());
    const Description& d = hart->description();
    // An index of -1 asks for a command without an index. The names are the number and the index
    // in hexadecimal: 13 is 0x0d and gives 0xd00, while 197 with index 5 is 0xc5 and 05 and gives
    // 0xc505.
    const CommandDesc* tag = d.FindCommand(13, -1);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->name, "0xd00");
    EXPECT_EQ(tag->replyLength, 21);
    EXPECT_EQ(d.FindCommand(197, 5)->name, "0xc505");
    EXPECT_EQ(d.FindCommand(130, 0x24)->reply.size(), 3u);
    EXPECT_EQ(d.FindParam("DEVID")->deviceStorage, Storage::DataInt24);
    auto ff = Devsim::Create(Bus::FFH1, ProductDir());
    // OUT_UNIT is an alias; the parameter found through it carries its block path as its name.
    EXPECT_EQ(ff->description().FindParam("OUT_UNIT")->name, "Block[3].Out_Scale.Units");
    EXPECT_EQ(ff->description().blocks.size(), 8u);
}

TEST(Description, TheVariantsDefaultFileGivesItsValues)
{
    Options sb;
    sb.variant = "734SB";
    for (Bus bus : {Bus::Hart, Bus::Beamlink2, Bus::FFH1}) {
        std::string error;
        auto sim = Devsim::Create(bus, ProductDir(), &error, sb);
        ASSERT_TRUE(sim) << error;
        // The mask keeps the low six bits and leaves the upper two out of the comparison.
        EXPECT_EQ(*AsInteger(*sim->Get("SENPLT")) & 0x3F, 18) << static_cast<int>(bus);
    }
    // An empty variant names no default file, and the device still has to be created.
    Options none;
    none.variant.clear();
    EXPECT_TRUE(Devsim::Create(Bus::Hart, ProductDir(), nullptr, none));
}

TEST(Description, FilesThatCannotBeUsedGiveAClearError)
{
    // The message is a part of the error text that has to appear, usually the name of the file,
    // command or parameter at fault, so the rest of the wording may change.
    struct Case {
        const char* what;
        const char* file;
        std::string from, to;
        std::string message;
    };
    // Each edit breaks one thing in files that otherwise load. RAWINP moved from position 20 to 21
    // ends beyond the reply data, and the error names the command. The number 99999999 parses, but
    // is more than the 16777215 that the three bytes of DEVID can hold.
    const Case cases[] = {
        {"not XML", "qlm730hartdevparameter.xml", "<Parameters>", "<Parameters", "qlm730hartdevparameter.xml"},
        {"another namespace", "qlm730hartdevparameter.xml", "xmlns=\"urn:orvfdt:devicedescription:1\"",
         "xmlns=\"urn:other\"", "not a device description"},
        {"field beyond the data", "qlm730hartdevparameter.xml",
         "<Param name=\"RAWINP\" position=\"20\"/>", "<Param name=\"RAWINP\" position=\"21\"/>", "0x300"},
        {"unknown parameter in a layout", "qlm730hartdevparameter.xml",
         "<Param name=\"FINASS\" position=\"0\"/>", "<Param name=\"NOSUCH\" position=\"0\"/>", "NOSUCH"},
        {"size against storage", "qlm730hartdevparameter.xml",
         "name=\"URV\" storage=\"DataReal\" size=\"4\"", "name=\"URV\" storage=\"DataReal\" size=\"5\"", "URV"},
        {"default value", "qlm730hartdevparameter.xml", "defaultvalue=\"15.9019\"", "defaultvalue=\"x\"", "URV"},
        {"command name", "qlm730hartdevparameter.xml", "<Command name=\"0xd00\"", "<Command name=\"0xd01\"", "0xd01"},
        {"default file value", "def734SA_h", "<fdt:Value number=\"1200042\"/>", "<fdt:Value number=\"abc\"/>", "DEVID"},
        {"default file out of range", "def734SA_h", "<fdt:Value number=\"1200042\"/>",
         "<fdt:Value number=\"99999999\"/>", "DEVID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy on each pass keeps one case's edit out of the next.
        EditedFolder folder;
        folder.Replace(c.file, c.from, c.to);
        std::string error;
        EXPECT_FALSE(Devsim::Create(Bus::Hart, folder.dir.string(), &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Starts out empty, so that the check for a non-empty text proves this call wrote it.
    std::string error;
    EXPECT_FALSE(Devsim::Create(Bus::Hart, "/nonexistent/folder", &error));
    EXPECT_FALSE(error.empty());
    Options missing;
    missing.variant = "734SX";
    EXPECT_FALSE(Devsim::Create(Bus::Hart, ProductDir(), &error, missing));
    EXPECT_NE(error.find("def734SX_h"), std::string::npos) << error;
    // a description of another bus under the HART name
    EditedFolder folder;
    // The bus is taken from the content and not from the file name: the error has to give category
    // 3, which is what the fieldbus description loads with in the first test.
    folder.Write("qlm730hartdevparameter.xml", ReadText(fs::path(ProductDir()) / "qlm730ffdevparameter.xml"));
    EXPECT_FALSE(Devsim::Create(Bus::Hart, folder.dir.string(), &error));
    EXPECT_NE(error.find("bus category 3"), std::string::npos) << error;
}

TEST(Description, ExternalEntitiesAreNotLoaded)
{
    EditedFolder folder;
    folder.Write("secret.txt", "TOPSECRET");
    const std::string entity = "<!ENTITY secret SYSTEM \"file://" + (folder.dir / "secret.txt").string() + "\">";
    folder.Replace("qlm730hartdevparameter.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE DeviceParameters [" + entity + "]>");
    // The label of command 1 now refers to the entity, so the file's text would turn up there if
    // the parser resolved it.
    folder.Replace("qlm730hartdevparameter.xml", "label=\"Read primary variable\"", "label=\"&secret;\"");
    std::string error;
    auto sim = Devsim::Create(Bus::Hart, folder.dir.string(), &error);
    // Both outcomes are accepted: a device whose label lacks the file's text, or a refusal that
    // gives a reason.
    if (sim) {
        EXPECT_EQ(sim->description().FindCommand(1, -1)->label.find("TOPSECRET"), std::string::npos);
    } else {
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace devsim::testing
