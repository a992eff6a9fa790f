/*
 * Runs the IDL compiler as a separate program on small definitions and checks what it leaves
 * behind. Compile writes a source into the test's own temporary folder, starts the compiler
 * through the shell and returns its exit code with the messages. Bad input is judged by code, line
 * and message; good input by fragments of the header and by the library file, read back with
 * orvplat::tlb so that ids, bases and imports are compared as data. The last test builds on
 * itself: its second library imports the first.idl left by the first Compile call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/com/typelibdata.h"
#include "platform/win32/fileio.h"
#include "tests/support/modulecall.h"

void WriteIdl(const std::string& path, const std::string& text);

namespace {

class IdlcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so the template has to be a
        // writable array.
        char tmpl[] = "/tmp/orvidl-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Compiles 'idl' as NAME.idl into NAME.h and NAME.tlb; the exit code, with the messages in *out.
    int Compile(const std::string& idl, std::string* out, const std::string& name = "t")
    {
        ::WriteIdl(dir + "/" + name + ".idl", idl);
        const std::string base = dir + "/" + name;
        // Paths stand in single quotes so that the shell takes each as one word, and 2>&1 puts
        // error messages into the captured output, where the tests look for them.
        const std::string cmd = std::string("'") + IDLC_PROGRAM + "' '" + base + ".idl' --header '" + base +
                                ".h' --tlb '" + base + ".tlb' 2>&1";
        return orvtest::RunCommand(cmd, out);
    }

    std::string dir;
};

}  // namespace

// ASSERT needs a function returning void, so Compile, which returns int, could not hold it itself.
// A failed write ends this function, not its caller.
void WriteIdl(const std::string& path, const std::string& text) { ASSERT_TRUE(orvplat::WriteFileAtomic(path, text)); }

namespace {

const char kHead[] = "[uuid(11111111-2222-3333-4444-555555555555), version(2.1)]\nlibrary L\n{\n";

TEST_F(IdlcTest, MalformedDefinitionsNameTheirLine)
{
    struct Case {
        std::string body;
        // Counted in the whole file, head included: the first line of body is 4, the second 5. The
        // unclosed library has a single body line and is reported at 5, the end of the file after
        // its last line break.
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
        // The line number is searched for with the colons around it, so that an expected 4 cannot
        // be met by 14 or 40.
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
    // kBits is computed: (1 << 4) | 1 is 16 | 1, so 17. The fragments also show the accessors
    // getting get_ and put_ in front and the unsigned char array becoming BYTE.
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
    // The source gives no ids, so the compiler assigns them. IBase derives from IDispatch and
    // starts at 0x60020000; IMore, one level deeper, starts at 0x60030000, so inherited and own
    // members do not collide.
    EXPECT_EQ(base->funcs[0].memid, 0x60020000);
    const orvplat::tlb::TypeEntry* more = lib.Find("IMore");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->base, "IBase");
    EXPECT_EQ(more->funcs[0].memid, 0x60030000);
    EXPECT_EQ(orvplat::tlb::Write(lib), text);  // the text form reads back to itself
}

TEST_F(IdlcTest, TypesOfAnImportedFileWithoutLibraryAreCarriedByTheLibraryUsingThem)
{
    // Declared in C++ by base.h; base.idl only describes them.
    WriteIdl(dir + "/base.idl",
             "typedef struct Stamp { long lo; long hi; } Stamp;\n"
             "typedef struct Info { Stamp when; BSTR name; } Info;\n"
             "[object, uuid(11111111-2222-3333-4444-000000000001)]\n"
             "interface IRead : IUnknown { HRESULT Get([out] Info* info); };\n"
             "[object, uuid(11111111-2222-3333-4444-000000000002)]\n"
             "interface IAside : IUnknown { HRESULT Nothing(); };\n"
             "[object, uuid(11111111-2222-3333-4444-000000000003)]\n"
             "interface INever : IUnknown { HRESULT Nothing(); };\n");
    std::string out;
    ASSERT_EQ(Compile("import \"base.idl\";\n"
                      "[uuid(11111111-2222-3333-4444-000000000010), version(1.0)]\nlibrary First\n{\n"
                      "  importlib(\"stdole2.tlb\");\n"
                      "  interface IAside;\n"  // carried although no member uses it
                      "  [uuid(11111111-2222-3333-4444-000000000011), object, dual]\n"
                      "  interface IUse : IDispatch { HRESULT Open([in] IRead* r); };\n};\n",
                      &out, "first"),
              0)
        << out;
    std::string header, text, error;
    ASSERT_TRUE(orvplat::ReadFile(dir + "/first.h", header));
    EXPECT_NE(header.find("#include \"base.h\""), std::string::npos);
    EXPECT_NE(header.find("struct IUse : public IDispatch {"), std::string::npos);
    // base.h already declares these in C++, and a second definition in first.h would clash with
    // the include.
    for (const char* absent : {"struct IRead", "struct IAside", "struct Info", "struct Stamp"})
        EXPECT_EQ(header.find(absent), std::string::npos) << absent;
    ASSERT_TRUE(orvplat::ReadFile(dir + "/first.tlb", text));
    orvplat::tlb::Library first;
    ASSERT_TRUE(orvplat::tlb::Read(text, first, error)) << error;
    // IUse names IRead, whose Get takes an Info, which holds a Stamp: the compiler follows the
    // chain to its end. IAside is there through its own statement in the library; INever is
    // neither named nor reached.
    for (const char* carried : {"IUse", "IRead", "Info", "Stamp", "IAside"})
        EXPECT_NE(first.Find(carried), nullptr) << carried;
    EXPECT_EQ(first.Find("INever"), nullptr);
    // The parameter is a pointer, so the name sits in its inner type; without a prefix it means a
    // type of this same library.
    EXPECT_EQ(first.Find("IUse")->funcs[0].params[0].type.inner->name, "IRead");

    // A library importing First takes the carried types from it, under the file name it gives.
    ASSERT_EQ(Compile("import \"first.idl\";\n" + std::string(kHead) +
                          "  importlib(\"stdole2.tlb\");\n  importlib(\"FIRST.dll\");\n"
                          "  [uuid(11111111-2222-3333-4444-000000000020), object]\n"
                          "  interface IMore : IUnknown { HRESULT Go([in] IRead* r, [out] Stamp* s); };\n};\n",
                      &out),
              0)
        << out;
    ASSERT_TRUE(orvplat::ReadFile(dir + "/t.h", header));
    EXPECT_NE(header.find("#include \"first.h\""), std::string::npos);
    EXPECT_NE(header.find("Go(IRead* r, Stamp* s) = 0;"), std::string::npos);
    ASSERT_TRUE(orvplat::ReadFile(dir + "/t.tlb", text));
    orvplat::tlb::Library second;
    ASSERT_TRUE(orvplat::tlb::Read(text, second, error)) << error;
    // Not carried a second time: the type stays in First and is only referred to, with the prefix
    // tested below.
    EXPECT_EQ(second.Find("IRead"), nullptr);
    const orvplat::tlb::TypeEntry* more = second.Find("IMore");
    ASSERT_NE(more, nullptr);
    // The prefix is the library's name, First, not the file name in importlib.
    EXPECT_EQ(more->funcs[0].params[0].type.inner->name, "First.IRead");
    EXPECT_EQ(more->funcs[0].params[1].type.inner->name, "First.Stamp");
    // Without the flag, the file check inside the loop would pass on a list that has no entry for
    // First.
    bool imported = false;
    for (const orvplat::tlb::Import& imp : second.imports)
        if (imp.name == "First") {
            imported = true;
            EXPECT_EQ(imp.file, "FIRST.dll");
        }
    EXPECT_TRUE(imported);
}

}  // namespace
