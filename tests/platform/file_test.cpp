/*
 * Checks the file classes on real files: opening modes, seeking, text translation, error causes
 * and, above all, that a file being rewritten is replaced at Close and left alone when the writing
 * fails or is given up. The fixture gives each test its own folder. Put and Get go around the
 * classes under test, so contents are compared byte by byte, and Names reveals leftover temporary
 * files. Written data must be closed, or its CFile destroyed, before Get can see it. The last test
 * covers the process-wide default file mode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/mfc/archive.h"
#include "platform/mfc/file.h"
#include "platform/win32/fmode.h"

namespace fs = std::filesystem;

namespace {

class FileTest : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the real
    // folder name is taken from tmpl afterwards.
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "orvfile.XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    // Errors go to ec and are ignored, so a failed clean-up neither throws nor hides the result of
    // the test.
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // The stream is a temporary that closes at the end of the statement, so the data is written
    // out when Put returns.
    static void Put(const std::string& path, const std::string& data)
    {
        std::ofstream(path, std::ios::binary) << data;
    }
    // A file that cannot be opened gives an empty string, the same as an empty file, so existence
    // has to be checked separately.
    static std::string Get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Names in the folder, so a leftover temporary shows up.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        // The order of a directory listing is unspecified; sorting makes the comparison stable.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

using NameList = std::vector<std::string>;

// Cause of the CFileException thrown by body (and freed), or -1 when none is thrown.
template <typename Body>
int FileErrorOf(Body body)
{
    try {
        body();
    } catch (CFileException* e) {
        // The exception arrives as a pointer and Delete frees it, so the cause is copied first.
        // Other exception types pass through to the caller.
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

TEST_F(FileTest, WritesSeeksAndReadsBack)
{
    const std::string path = Path("data.bin");
    {
        CFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
        f.Write("hello world", 11);
        EXPECT_EQ(f.GetLength(), 11u);
        // Writing at offset 6 overwrites in place and leaves "hello WORLD". Cutting to 8 bytes
        // then gives "hello WO".
        EXPECT_EQ(f.Seek(6, CFile::begin), 6u);
        f.Write("WORLD", 5);
        EXPECT_EQ(f.GetPosition(), 11u);
        f.SetLength(8);
        EXPECT_EQ(f.SeekToEnd(), 8u);
        f.Close();
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    }
    EXPECT_EQ(Get(path), "hello WO");

    CFile f(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    EXPECT_NE(f.m_hFile, CFile::hFileNull);
    char buf[16] = {};
    EXPECT_EQ(f.Seek(-2, CFile::end), 6u);
    // Only two bytes remain after offset 6, so the read returns fewer than asked for, without an
    // error. The position is then 8, and going back 8 reaches the start.
    EXPECT_EQ(f.Read(buf, sizeof buf), 2u);
    EXPECT_EQ(std::string(buf, 2), "WO");
    EXPECT_EQ(f.Seek(-8, CFile::current), 0u);
    EXPECT_EQ(f.Read(buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(f.GetFileName(), "data.bin");
    EXPECT_EQ(FileErrorOf([&] { f.Seek(-1, CFile::begin); }), CFileException::badSeek);
}

TEST_F(FileTest, OpenFlagsDecideTheStartingContent)
{
    // Without truncation two bytes are written over "old", which leaves "XYd".
    struct Case {
        bool exists;
        UINT flags;
        const char* after;  // content once "XY" is written at the start; null: Open fails
    };
    const Case cases[] = {
        {true, CFile::modeCreate | CFile::modeWrite, "XY"},
        {true, CFile::modeWrite, "XYd"},
        {true, CFile::modeReadWrite, "XYd"},
        {true, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, "XYd"},
        {false, CFile::modeCreate | CFile::modeWrite, "XY"},
        {false, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite, "XY"},
        {false, CFile::modeWrite, nullptr},
        {false, CFile::modeRead, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "exists " << c.exists << " flags 0x" << std::hex << c.flags);
        const std::string path = Path("f.txt");
        // The pass before may have left the file behind, and the rows without an existing file
        // depend on its absence.
        fs::remove(path);
        if (c.exists)
            Put(path, "old");
        CFile f;
        // Open fills this object on failure instead of throwing. It lives on the stack, so no
        // Delete is needed.
        CFileException e;
        const BOOL ok = f.Open(path.c_str(), c.flags, &e);
        if (!c.after) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
            EXPECT_EQ(e.m_lOsError, ENOENT);
            EXPECT_EQ(e.m_strFileName, path.c_str());
            // A failed open must not create the file as a side effect.
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(f.GetPosition(), 0u);
        f.Write("XY", 2);
        f.Close();
        EXPECT_EQ(Get(path), c.after);
        EXPECT_EQ(Names(), NameList{"f.txt"});
    }
}

TEST_F(FileTest, TargetChangesOnlyAtClose)
{
    const std::string path = Path("t.txt");
    Put(path, "old");
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write("new content", 11);
    // The new bytes go to a temporary in the same folder, so a reader sees the complete old
    // content until Close.
    EXPECT_EQ(Get(path), "old");
    EXPECT_EQ(Names().size(), 2u);  // the target and its temporary
    f.Close();
    EXPECT_EQ(Get(path), "new content");
    EXPECT_EQ(Names(), NameList{"t.txt"});
}

TEST_F(FileTest, AbortAndUnwindingDiscardTheWrittenData)
{
    const std::string old = Path("old.dat");
    const std::string fresh = Path("fresh.dat");
    Put(old, "keep me");

    {
        CFile f(old.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write("junk", 4);
        f.Abort();
        f.Abort();  // harmless once closed
    }
    try {
        // Unwinding destroys the objects in reverse order: the archive first, then g, then f. The
        // archive still refers to f, so it must be declared after it.
        CFile f(old.c_str(), CFile::modeCreate | CFile::modeWrite);
        CFile g(fresh.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        ar << 1234 << CString("partial");
        // Pushes the archive's buffer into the file, so that there is written data to discard.
        ar.Flush();
        g.Write("x", 1);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Get(old), "keep me");
    // Neither fresh.dat nor a temporary may remain.
    EXPECT_EQ(Names(), NameList{"old.dat"});

    // Without an exception the destructor commits.
    {
        CFile f(fresh.c_str(), CFile::modeCreate | CFile::modeWrite);
        // There is no Close here; leaving the block normally has to put the file in place.
        f.Write("done", 4);
    }
    EXPECT_EQ(Get(fresh), "done");
}

TEST_F(FileTest, FailedWriteKeepsTheOldFile)
{
    const std::string path = Path("big.dat");
    Put(path, "previous");
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error instead.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without privileges.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    const std::string block(4000, 'z');
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    // The block of 4000 bytes exceeds the limit of 1000. The cause is stored and checked later,
    // because limit and handler are process-wide and must be restored before the test can fail or
    // write anything else.
    const int cause = FileErrorOf([&] { f.Write(block.data(), static_cast<UINT>(block.size())); });
    // Closing after the failure reports it instead of committing a partial file.
    const int closeCause = FileErrorOf([&] { f.Close(); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(cause, -1);
    // Close repeats the cause of the failed write, so a caller that looks at Close alone still
    // learns of it.
    EXPECT_EQ(closeCause, cause);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(Get(path), "previous");
    EXPECT_EQ(Names(), NameList{"big.dat"});
}

TEST_F(FileTest, OpenFailuresNameTheCause)
{
    fs::create_directory(dir_ / "sub");
    Put(Path("ro.txt"), "locked");
    ::chmod(Path("ro.txt").c_str(), 0444);
    // A missing file gives fileNotFound, while a missing folder on the way gives badPath. A folder
    // in place of a file is accessDenied, but with a slash at the end it is badPath.
    struct Case {
        std::string path;
        UINT flags;
        int cause;
    };
    std::vector<Case> cases = {
        {Path("missing.txt"), CFile::modeRead, CFileException::fileNotFound},
        {Path("nofolder/x.txt"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
        {Path("sub"), CFile::modeRead, CFileException::accessDenied},
        {Path("sub"), CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied},
        {Path("sub") + "/", CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
    };
    if (::geteuid() != 0)  // root may write anything
        cases.push_back({Path("ro.txt"), CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e));
        EXPECT_EQ(e.m_cause, c.cause);
        // The exception carries the path as it was passed in.
        EXPECT_EQ(e.m_strFileName, c.path.c_str());
        EXPECT_FALSE(f.IsOpen());
    }
    EXPECT_EQ(Get(Path("ro.txt")), "locked");
    EXPECT_EQ(Names(), (NameList{"ro.txt", "sub"}));

    // The constructor has no return value for a failure, so it throws what Open would report.
    EXPECT_EQ(FileErrorOf([&] { CFile f(Path("missing.txt").c_str(), CFile::modeRead); }),
              CFileException::fileNotFound);
}

TEST_F(FileTest, AccessModesAreEnforced)
{
    const std::string path = Path("m.txt");
    Put(path, "abc");
    char buf[4];
    CFile r(path.c_str(), CFile::modeRead);
    EXPECT_EQ(FileErrorOf([&] { r.Write("x", 1); }), CFileException::accessDenied);
    // Changing the length counts as writing, so a file opened for reading refuses it.
    EXPECT_EQ(FileErrorOf([&] { r.SetLength(0); }), CFileException::accessDenied);
    CFile w(path.c_str(), CFile::modeWrite);
    EXPECT_EQ(FileErrorOf([&] { w.Read(buf, 1); }), CFileException::accessDenied);
    CStdioFile ws(path.c_str(), CFile::modeWrite);
    CString line;
    // Reading lines goes through a buffer of its own and must refuse just like Read.
    EXPECT_EQ(FileErrorOf([&] { ws.ReadString(line); }), CFileException::accessDenied);
    CFile closed;
    // A file that was never opened is reported as invalidFile, not as a matter of access rights.
    EXPECT_EQ(FileErrorOf([&] { closed.Read(buf, 1); }), CFileException::invalidFile);
    EXPECT_EQ(FileErrorOf([&] { closed.GetLength(); }), CFileException::invalidFile);
}

TEST_F(FileTest, ReplacingKeepsPermissionsAndLinks)
{
    const std::string path = Path("conf.ini");
    Put(path, "a");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // The link target is relative and is resolved from the folder of the link, so the current
    // directory plays no part.
    fs::create_symlink("conf.ini", dir_ / "link.ini");
    {
        CFile f(Path("link.ini").c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write("bb", 2);
        f.Close();
    }
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask removes the file type and leaves the permission bits. A newly created replacement
    // would not have 0640 by itself; the mode must be carried over.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Renaming the temporary over the link would turn the link into a plain file and leave
    // conf.ini with "a".
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
    EXPECT_EQ(Get(path), "bb");
}

TEST_F(FileTest, BackslashPathsMapToFolders)
{
    fs::create_directory(dir_ / "sub");
    // The current directory belongs to the whole process, so it is saved here and set back before
    // the checks.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_);
    {
        // An empty folder before the backslash stays relative, not the file-system root.
        CFile a("\\characterization_QLM.chr", CFile::modeCreate | CFile::modeWrite);
        a.Write("1", 1);
        a.Close();
        CFile b("sub\\trendview.x.trd", CFile::modeCreate | CFile::modeWrite);
        // The path is returned as it was given, with the backslash, while the file name is cut at
        // the backslash too.
        EXPECT_EQ(b.GetFilePath(), "sub\\trendview.x.trd");
        EXPECT_EQ(b.GetFileName(), "trendview.x.trd");
        b.Write("2", 1);
        b.Close();
    }
    fs::current_path(cwd);
    EXPECT_EQ(Get(Path("characterization_QLM.chr")), "1");
    EXPECT_EQ(Get(Path("sub/trendview.x.trd")), "2");
}

// --- CStdioFile ----------------------------------------------------------------------------

TEST_F(FileTest, TextCopyLineByLineReproducesCrLfBytes)
{
    // A parameter file with CR LF line ends and a code-page byte (0xB2) that must survive.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
        "<fdt:DtmVariable name=\"EGU\" string=\"m\xB2\"/>\r\n"
        "\r\n"
        "</fdt:DtmVariables>\r\n";
    const std::string src = Path("params.xml");
    const std::string copy = Path("__params.xml");
    Put(src, xml);
    CStdioFile in, out;
    ASSERT_TRUE(in.Open(src.c_str(), CFile::modeRead | CFile::shareDenyNone | CFile::typeText));
    ASSERT_TRUE(out.Open(copy.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone));
    CString line;
    std::vector<std::string> lines;
    // ReadString returns false once nothing is left. An empty line is a successful read, so the
    // loop must test the result and not the text.
    while (in.ReadString(line)) {
        lines.push_back(line.Str());
        if (lines.size() == 1) {
            // The line comes without its end, but the position counts the bytes in the file, so CR
            // and LF add 2.
            EXPECT_EQ(in.GetPosition(), line.Str().size() + 2);
        }
        // Text mode writes the line feed as CR LF, which restores the bytes removed on reading.
        out.WriteString(line + "\n");
    }
    EXPECT_EQ(line, "");
    in.Close();
    out.Close();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "<fdt:DtmVariable name=\"EGU\" string=\"m\xB2\"/>");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(Get(copy), xml);
}

TEST_F(FileTest, ReadStringSplitsLines)
{
    // In text mode one CR directly before the line feed is removed: "a\r\r\n" gives "a\r". A CR
    // without a line feed stays, and so does the one in binary mode. The last line needs no line
    // feed, and an empty file has no lines.
    struct Case {
        std::string data;
        UINT mode;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", CFile::typeText, {}},
        {"\n", CFile::typeText, {""}},
        {"a\r\nb\nc", CFile::typeText, {"a", "b", "c"}},
        {"a\r\r\nb\r", CFile::typeText, {"a\r", "b\r"}},
        {"a\r\nb", CFile::typeBinary, {"a\r", "b"}},
        {std::string(5000, 'x') + "\r\ny", CFile::typeText, {std::string(5000, 'x'), "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.substr(0, 20));
        Put(Path("l.txt"), c.data);
        CStdioFile f(Path("l.txt").c_str(), CFile::modeRead | c.mode);
        std::vector<std::string> got;
        CString line;
        while (f.ReadString(line))
            got.push_back(line.Str());
        EXPECT_EQ(got, c.lines);
    }
}

TEST_F(FileTest, ReadStringIntoBufferKeepsTheLineFeed)
{
    Put(Path("b.txt"), "abc\r\ndef\n");
    CStdioFile f(Path("b.txt").c_str(), CFile::modeRead);
    // Room for three characters and the terminating zero. "abc" fills it, so the line end arrives
    // by itself in the next call, with CR LF reduced to one line feed.
    char buf[4];
    std::vector<std::string> parts;
    while (f.ReadString(buf, sizeof buf))
        parts.push_back(buf);
    EXPECT_EQ(parts, (std::vector<std::string>{"abc", "\n", "def", "\n"}));
    Put(Path("b.txt"), "ab\r\nc");
    CStdioFile g(Path("b.txt").c_str(), CFile::modeRead);
    parts.clear();
    // With a size of 3, two characters fit in each call.
    while (g.ReadString(buf, 3))
        parts.push_back(buf);
    EXPECT_EQ(parts, (std::vector<std::string>{"ab", "\n", "c"}));
}

TEST_F(FileTest, WriteStringTranslatesOnlyInTextMode)
{
    {
        CStdioFile t(Path("t.txt").c_str(), CFile::modeCreate | CFile::modeWrite);
        t.WriteString("a\nb\n");
        CStdioFile b(Path("b.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        // In binary mode the line feed alone and the CR LF pair both stay as they are.
        b.WriteString("a\nb\r\n");
        CFile raw(Path("r.txt").c_str(), CFile::modeCreate | CFile::modeWrite);
        // The base class does not translate, even without typeBinary.
        raw.Write("x\r\n", 3);
    }
    // The three files went out of scope above, which put them in place.
    EXPECT_EQ(Get(Path("t.txt")), "a\r\nb\r\n");
    EXPECT_EQ(Get(Path("b.txt")), "a\nb\r\n");
    EXPECT_EQ(Get(Path("r.txt")), "x\r\n");
}

TEST_F(FileTest, StdioReadAheadStaysInvisible)
{
    Put(Path("s.txt"), "first\nsecond\nthird\n");
    CStdioFile f(Path("s.txt").c_str(), CFile::modeReadWrite);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    // ReadString may have fetched more than one line, yet Read has to go on directly after it, at
    // offset 6.
    char buf[6] = {};
    EXPECT_EQ(f.Read(buf, 6), 6u);
    EXPECT_EQ(std::string(buf, 6), "second");
    // The read ended at 12; one further skips the line feed and reaches the third line at 13. Five
    // written bytes then give 18.
    EXPECT_EQ(f.Seek(1, CFile::current), 13u);
    f.WriteString("THIRD");
    EXPECT_EQ(f.GetPosition(), 18u);
    // Reading after writing must find the first line again, whatever was buffered before.
    f.SeekToBegin();
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "first");
    f.Close();
    EXPECT_EQ(Get(Path("s.txt")), "first\nsecond\nTHIRD\n");
}

}  // namespace

// The default file mode is kept as set; files are never translated, whatever it is.
TEST(FileMode, KeepsTheModeItIsGivenAndRefusesOthers)
{
    int mode = 0;
    // The mode is process-wide, so the present one is kept and set back at the end for the tests
    // that follow.
    ASSERT_EQ(_get_fmode(&mode), 0);
    const int previous = mode;
    EXPECT_EQ(_set_fmode(_O_BINARY), 0);
    EXPECT_EQ(_get_fmode(&mode), 0);
    EXPECT_EQ(mode, _O_BINARY);
    EXPECT_EQ(_set_fmode(0x1234), EINVAL);
    EXPECT_EQ(_get_fmode(&mode), 0);
    EXPECT_EQ(mode, _O_BINARY) << "a refused mode changes nothing";
    // A null pointer is answered with an error code and not written through.
    EXPECT_EQ(_get_fmode(nullptr), EINVAL);
    EXPECT_EQ(_set_fmode(previous), 0);
}
