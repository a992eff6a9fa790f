// Every XML reader of the system parses through the platform's one hardened set-up: each refuses
// a document type declaration, also in a UTF-16 file, where a byte search for "<!DOCTYPE" finds
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "devsim/devsim.h"
#include "frame/channel/commxml.h"
#include "frame/host/fdtxml.h"
#include "framework/bo/productfiles.h"
#include "framework/model/devdescriptionloader.h"
#include "framework/xml/xmlerrors.h"
#include "framework_fixture.h"
#include "platform/win32/resources.h"
#include "xml_testing.h"

namespace {

// The text as UTF-16 little endian with a byte-order mark (ASCII texts only).
std::string Utf16(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string WithDoctype(const std::string& root)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<!DOCTYPE " + root +
           " [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<" + root + ">&x;</" + root + ">";
}

TEST(HardenedReaders, EveryReaderRefusesADtdOfAUtf16File)
{
    fwtest::ScratchDir dir;
    struct Reader {
        const char* name;
        const char* root;
        // The refusal's text for the file at path; "" when the reader took it.
        std::function<std::string(const std::string& path)> read;
    };
    const Reader readers[] = {
        {"platform resource file", "resources",
         [](const std::string& path) {
             std::string error;
             HINSTANCE h = orvplat::LoadResourceFile(path, &error);
             if (h)
                 orvplat::FreeResourceFile(h);
             return h ? std::string() : error;
         }},
        {"framework device description", "DeviceParameters",
         [](const std::string& path) {
             CString error;
             return OrvFDT::DevDescriptionLoader::LoadFile(path.c_str(), error) ? std::string() : error.Str();
         }},
        {"framework product file", "DtmInformation",
         [](const std::string& path) {
             OrvFDT::DtmInformationFile info;
             CString error;
             return OrvFDT::ReadDtmInformationFile(path, info, error) ? std::string() : error.Str();
         }},
        {"framework XML manager", "FDT",
         [](const std::string& path) {
             CComPtr<IXMLManager> m = xmltest::Manager();
             CComBSTR text;
             const HRESULT hr = m->LoadXMLFile(CComBSTR(path.c_str()), &text);
             return hr == OrvFDT::XML_E_DTD ? OrvFDT::XMLErrorText(m).Str() : std::string();
         }},
        {"devsim device description", "DeviceParameters",
         [](const std::string& path) {
             // devsim reads the HART description of the folder it is given.
             const auto folder = std::filesystem::path(path).parent_path() / "devsim";
             std::filesystem::create_directories(folder);
             std::filesystem::copy_file(path, folder / "qlm730hartdevparameter.xml",
                                        std::filesystem::copy_options::overwrite_existing);
             std::string error;
             return devsim::Devsim::Create(devsim::Bus::Hart, folder.string(), &error) ? std::string() : error;
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        const std::string path = dir.Write(std::string(r.root) + ".xml", Utf16(WithDoctype(r.root)));
        const std::string error = r.read(path);
        EXPECT_NE(error.find("document type declaration"), std::string::npos) << "got: " << error;
    }
}

// The frame's readers take texts that came as wide strings, so they are UTF-8.
TEST(HardenedReaders, TheFramesReadersRefuseADtdOfAText)
{
    const std::string hart = "urn:orvfdt:fdt:hart-communication:1";
    std::string error;
    EXPECT_FALSE(orvframe::ParseCommunicationDocument(
        "<!-- a request -->\n<!DOCTYPE FDT [<!ENTITY x \"y\">]><FDT xmlns=\"" + hart + "\"><Abort/></FDT>",
        orvframe::XmlLimits{}, &error));
    EXPECT_NE(error.find("document type declaration"), std::string::npos) << error;

    orvframe::DtmInformation info;
    error.clear();
    EXPECT_FALSE(orvframe::ParseDtmInformation(
        "<!DOCTYPE FDT SYSTEM \"http://127.0.0.1:9/x.dtd\"><FDT xmlns=\"urn:orvfdt:fdt:dtm-information:1\"/>", info,
        error));
    EXPECT_NE(error.find("document type declaration"), std::string::npos) << error;
}

}  // namespace
