// A registry file of its own per test with the product's modules registered by the frame, and
// the frame's container; helpers to run fdtframe and to check documents against the schemas.
#pragma once

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "frame/host/catalog.h"
#include "frame/host/container.h"
#include "frame/host/session.h"
#include "platform/com/cocreate.h"
#include "platform/win32/fileio.h"
#include "platform/xml/xmlparse.h"
#include "tests/support/modulecall.h"

namespace frametest {

// Validates a document against the schema its namespace names: the FDT documents against the
// framework's schemas, parameter documents against the product's. "" when it is valid.
inline std::string SchemaProblem(const std::string& xml)
{
    orvplat::XmlParseOptions options;
    options.declaredEncoding = false;
    orvplat::XmlDocPtr parsed = orvplat::ParseXml(xml, options);
    if (!parsed)
        return "not well-formed";
    xmlDoc* doc = parsed.get();
    const xmlNode* root = xmlDocGetRootElement(doc);
    const std::string ns = root && root->ns ? reinterpret_cast<const char*>(root->ns->href) : "";
    std::string schema;
    const std::string fdt = "urn:orvfdt:fdt:";
    if (ns.rfind(fdt, 0) == 0 && ns.size() > fdt.size() + 2)
        schema = std::string(SOURCE_ROOT) + "/framework/xml/schemas/" + ns.substr(fdt.size(), ns.size() - fdt.size() - 2) + ".xsd";
    else if (ns == "urn:orvfdt:dtmparameter:1")
        schema = std::string(SOURCE_ROOT) + "/product/sdrx730/schema/parameterfile.xsd";
    std::string problem;
    if (schema.empty() || !std::filesystem::exists(schema)) {
        problem = "no schema for namespace '" + ns + "'";
    } else {
        xmlSchemaParserCtxt* pc = xmlSchemaNewParserCtxt(schema.c_str());
        xmlSchema* s = xmlSchemaParse(pc);
        xmlSchemaValidCtxt* vc = s ? xmlSchemaNewValidCtxt(s) : nullptr;
        if (!vc)
            problem = "schema " + schema + " does not load";
        else if (xmlSchemaValidateDoc(vc, doc) != 0)
            problem = "breaks " + schema;
        if (vc)
            xmlSchemaFreeValidCtxt(vc);
        if (s)
            xmlSchemaFree(s);
        xmlSchemaFreeParserCtxt(pc);
    }
    return problem;
}

using orvtest::CallEntry;

struct RunResult {
    int code = -1;
    std::string out, err;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvframe-XXXXXX";
        m_dir = ::mkdtemp(tmpl);
        m_registry = m_dir + "/registry.reg";
        ::setenv("ORVPLAT_REGISTRY", m_registry.c_str(), 1);
        for (const orvframe::ModuleResult& r : orvframe::RegisterProduct(PRODUCT_MODULES, false))
            ASSERT_TRUE(r.error.empty()) << r.error;
        frame = orvframe::FrameContainer::New();
    }
    void TearDown() override
    {
        frame.Release();
        CoFreeUnusedLibraries();
        ::unsetenv("ORVPLAT_REGISTRY");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    orvframe::DtmClass HartClass()
    {
        std::vector<orvframe::DtmClass> classes;
        EXPECT_EQ(orvframe::FindDtmClasses(orvframe::FindBus("hart"), classes), S_OK);
        EXPECT_EQ(classes.size(), 1u);
        return classes.empty() ? orvframe::DtmClass() : classes.front();
    }

    // fdtframe with the test's registry, in the test's folder.
    RunResult Frame(const std::string& args)
    {
        const std::string errFile = m_dir + "/stderr";
        // The settings of whoever runs the tests do not reach the program.
        const std::string cmd = "cd '" + m_dir + "' && env -u FDTFRAME_PROJECT -u FDTFRAME_PRODUCT -u ORVFDT_SCHEMA_DIR " +
                                "ORVPLAT_REGISTRY='" + m_registry + "' '" + FDTFRAME_PROGRAM + "' " + args + " 2>'" +
                                errFile + "'";
        RunResult r;
        r.code = orvtest::RunCommand(cmd, &r.out);
        orvplat::ReadFile(errFile, r.err);
        return r;
    }

    CComPtr<orvframe::FrameContainer> frame;
    std::string m_dir;
    std::string m_registry;
};

}  // namespace frametest
