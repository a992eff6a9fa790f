#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "platform/com/typelibdata.h"
#include "platform/win32/fileio.h"

void WriteIdl(const std::string& path, const std::string& text);

namespace {

class IdlcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvidl-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Compiles 'idl'; the exit code, with the messages in *out.
    int Compile(const std::string& idl, std::string* out)
    {
        ::WriteIdl(dir + "/t.idl", idl);
        const std::string cmd = std::string("'") + IDLC_PROGRAM + "' '" + dir + "/t.idl' --header '" + dir +
                                "/t.h' --tlb '" + dir + "/t.tlb' 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        std::string text;
        char buf[512];
        while (p && std::fgets(buf, sizeof buf, p))
            text += buf;
        const int status = p ? ::pclose(p) : -1;
        *out = text;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string dir;
};

}  // namespace

void WriteIdl(const std::string& path, const std::string& text) { ASSERT_TRUE(orvplat::WriteFileAtomic(path, text)); }

namespace {

const char kHead[] = "[uuid(11111111-2222-3333-4444-555555555555), version(2.1)]\nlibrary L\n{\n";

TEST_F(IdlcTest, MalformedDefinitionsNameTheirLine)
{
    struct Case {
        std::string body;
        int line;
        const char* why;
    } cases[] = {
        {"  typedef enum { a = 1 b } E;\n};\n", 4, "expected '}'"},
        {"  [uuid(zz)] interface I : IUnknown { };\n};\n", 4, "bad uuid 'zz'"},
        {"  [object] interface I : IUnknown { };\n};\n", 4, "has no uuid"},
        {"  [uuid(11111111-2222-3333-4444-555555555556)] interface I : IUnknown {\n"
         "    HRESULT M([in] Missing* x);\n  };\n};\n",
         5, "unknown type 'Missing'"},
        {"  [uuid(11111111-2222-3333-4444-555555555556)] interface I : IUnknown {\n"
         "    HRESULT M([out] long x);\n  };\n};\n",
         5, "is not a pointer"},
        {"  [uuid(11111111-2222-3333-4444-555555555556)] interface I : IUnknown {\n"
         "    HRESULT M([out, retval] long* r, [in] long x);\n  };\n};\n",
         5, "must be the last"},
        {"  typedef enum { a } E;\n  typedef enum { a } F;\n};\n", 5, "declared twice"},
        {"  typedef enum { a = 0x100000000 } E;\n};\n", 4, "does not fit 32 bits"},
        {"  typedef struct S { long x; } S;\n  typedef struct S { long y; } S;\n};\n", 5, "declared twice"},
        {"  typedef enum { a } E;\n", 5, "not closed"},
        {"  importlib(\"fdt100.dll\");\n  typedef IDtm* Dtm;\n};\n", 5, "the imported library fdt100.dll was not found"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Compile(kHead + c.body, &out), 1) << c.body;
        EXPECT_NE(out.find("t.idl:" + std::to_string(c.line) + ": "), std::string::npos) << out;
        EXPECT_NE(out.find(c.why), std::string::npos) << out;
        std::string unused;
        EXPECT_FALSE(orvplat::ReadFile(dir + "/t.h", unused));  // nothing half written
    }
}

TEST_F(IdlcTest, DeclarationsBecomeHeaderAndLibraryData)
{
    std::string out;
    ASSERT_EQ(Compile(std::string(kHead) +
                          "  typedef enum eKind { kOne = 1, kTwo, kBits = (1 << 4) | 1 } Kind;\n"
                          "  typedef [helpstring(\"rec\")] struct { long n; unsigned char b[3]; } Rec;\n"
                          "  [uuid(11111111-2222-3333-4444-555555555556), object, dual]\n"
                          "  interface IBase : IDispatch { [propget] HRESULT Value([out, retval] long* v);\n"
                          "                                 [propput] HRESULT Value([in] long v); };\n"
                          "  [uuid(11111111-2222-3333-4444-555555555557), object, dual]\n"
                          "  interface IMore : IBase { HRESULT Go([in] Kind k, [in, optional] VARIANT o); };\n"
                          "};\n",
                      &out),
              0)
        << out;
    std::string header, text, error;
    ASSERT_TRUE(orvplat::ReadFile(dir + "/t.h", header));
    for (const char* expected : {"enum eKind : LONG {", "kBits = 17,", "typedef eKind Kind;", "struct Rec {",
                                 "BYTE b[3];", "struct IMore : public IBase {", "get_Value(LONG* v) = 0;",
                                 "put_Value(LONG v) = 0;", "Go(Kind k, VARIANT o) = 0;",
                                 "inline constexpr GUID LIBID_L ="})
        EXPECT_NE(header.find(expected), std::string::npos) << expected;
    ASSERT_TRUE(orvplat::ReadFile(dir + "/t.tlb", text));
    orvplat::tlb::Library lib;
    ASSERT_TRUE(orvplat::tlb::Read(text, lib, error)) << error;
    EXPECT_EQ(lib.major, 2);
    EXPECT_EQ(lib.minor, 1);
    const orvplat::tlb::TypeEntry* base = lib.Find("IBase");
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->funcs.size(), 2u);
    EXPECT_EQ(base->funcs[0].memid, base->funcs[1].memid);  // a property's accessors share their id
    EXPECT_EQ(base->funcs[0].memid, 0x60020000);
    const orvplat::tlb::TypeEntry* more = lib.Find("IMore");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->base, "IBase");
    EXPECT_EQ(more->funcs[0].memid, 0x60030000);
    EXPECT_EQ(orvplat::tlb::Write(lib), text);  // the text form reads back to itself
}

}  // namespace
