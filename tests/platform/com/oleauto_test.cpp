/*
 * Checks the automation building blocks against the results callers rely on: the thread's error
 * object, GUID text, BSTRs, VARIANT conversion and copying, SAFEARRAYs and the memory stream. Each
 * test builds its own values, passes them through the C-style calls or the wrapper classes, and
 * compares both the returned code and the data. Much of it is about ownership: copies must have
 * their own storage, and what a call hands out is freed by the test. The tests share no objects
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/com/combstr.h"
#include "platform/com/comvariant.h"
#include "platform/com/errorinfo.h"
#include "platform/com/guid.h"
#include "platform/com/stream.h"

namespace {

TEST(ErrorInfoTest, TheThreadsErrorObjectIsTakenOnceAndASuccessClearsIt)
{
    // The non-ASCII character shows that the text survives the trip from UTF-8 to a BSTR and back.
    orvplat::SetErrorDescription("the schema x.xsd is missing: \u00b3");
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR d = nullptr;
    EXPECT_EQ(info->GetDescription(&d), S_OK);
    EXPECT_EQ(orvplat::Utf8FromBstr(d), "the schema x.xsd is missing: \u00b3");
    SysFreeString(d);
    info->Release();
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);  // taken
    EXPECT_EQ(info, nullptr);

    // A pending description must vanish when a null object is set, or a later failure could be
    // reported with the text of an earlier one.
    orvplat::SetErrorDescription("stale");
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(orvplat::TakeErrorDescription(), "");
}

TEST(GuidTest, RegistryFormIsUpperCaseAndParsingIgnoresCase)
{
    GUID g{};
    ASSERT_TRUE(orvplat::ParseGuid("{9f930d9d-b16a-4aab-b23d-ed03b70b6995}", g));
    EXPECT_EQ(orvplat::GuidToString(g), "{9F930D9D-B16A-4AAB-B23D-ED03B70B6995}");
    EXPECT_EQ(orvplat::GuidToLowerString(g), "9f930d9d-b16a-4aab-b23d-ed03b70b6995");
    GUID upper{};
    // The wide form without braces is accepted too, and the case of the digits makes no difference
    // to the value.
    ASSERT_TRUE(orvplat::ParseGuid(u"9F930D9D-B16A-4AAB-B23D-ED03B70B6995", upper));
    EXPECT_TRUE(IsEqualGUID(g, upper));
    EXPECT_EQ(g.Data1, 0x9f930d9du);
    // Data4 keeps its bytes in text order, so its last byte is the final digit pair, 95.
    EXPECT_EQ(g.Data4[7], 0x95);

    // In turn: empty, no closing brace, one digit short, a missing hyphen made up for by a
    // trailing x so that the length is still 36, a digit that is not hex, and a leading space.
    for (const char* bad : {"", "{9f930d9d-b16a-4aab-b23d-ed03b70b6995", "9f930d9d-b16a-4aab-b23d-ed03b70b699",
                            "9f930d9db16a-4aab-b23d-ed03b70b6995x", "{9f930d9d-b16a-4aab-b23d-ed03b70b699g}",
                            " 9f930d9d-b16a-4aab-b23d-ed03b70b6995"})
        EXPECT_FALSE(orvplat::ParseGuid(bad, g)) << bad;
}

TEST(BstrTest, LengthPrefixedWithEmbeddedNulsAndNullIsEmpty)
{
    // The length comes from the prefix and not from a search for a terminator: three units are 6
    // bytes, and a further zero follows at index 3.
    const OLECHAR text[] = {u'a', 0, u'b'};
    BSTR b = SysAllocStringLen(text, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 6u);
    EXPECT_EQ(b[3], 0);
    SysFreeString(b);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);

    // Seven UTF-8 bytes become five UTF-16 units, because ü and ß take two bytes each but one
    // unit.
    CComBSTR s("Grüße");
    EXPECT_EQ(s.Length(), 5u);
    EXPECT_EQ(s.ToUtf8(), "Grüße");
    s.Append(u"!");
    EXPECT_TRUE(s == u"Grüße!");
    CComBSTR copy(s);
    EXPECT_TRUE(copy == s);
    EXPECT_NE(copy.m_str, s.m_str);
}

// One row of the conversion table. The expected value is compared only when hr is a success code;
// rows that fail leave it empty.
struct Conversion {
    CComVariant from;
    VARTYPE to;
    HRESULT hr;
    CComVariant expected;
};

TEST(VariantTest, ChangeTypeConvertsTheTypesCallersUse)
{
    // Numbers in text may have spaces around them. True is stored as -1, so it converts to -1 and
    // "-1", while any nonzero number such as 7 becomes true. A value outside the target's range is
    // an overflow, but text that is no number is a type mismatch.
    const Conversion cases[] = {
        {CComVariant(int(42)), VT_BSTR, S_OK, CComVariant(u"42")},
        {CComVariant(u" -17 "), VT_I4, S_OK, CComVariant(int(-17))},
        {CComVariant(u"2.5"), VT_R8, S_OK, CComVariant(2.5)},
        {CComVariant(2.5), VT_I4, S_OK, CComVariant(int(2))},  // half to even
        {CComVariant(3.5), VT_I2, S_OK, CComVariant(SHORT(4))},
        {CComVariant(int(300)), VT_UI1, DISP_E_OVERFLOW, CComVariant()},
        {CComVariant(int(-1)), VT_UI2, DISP_E_OVERFLOW, CComVariant()},
        {CComVariant(u"abc"), VT_I4, DISP_E_TYPEMISMATCH, CComVariant()},
        {CComVariant(true), VT_I4, S_OK, CComVariant(int(-1))},
        {CComVariant(true), VT_BSTR, S_OK, CComVariant(u"-1")},
        {CComVariant(int(7)), VT_BOOL, S_OK, CComVariant(true)},
        {CComVariant(u"true"), VT_BOOL, S_OK, CComVariant(true)},
        {CComVariant(BYTE(200)), VT_R4, S_OK, CComVariant(200.0f)},
        {CComVariant(1.25f), VT_BSTR, S_OK, CComVariant(u"1.25")},
        {CComVariant(), VT_I4, S_OK, CComVariant(int(0))},
        {CComVariant(), VT_BSTR, S_OK, CComVariant(u"")},
        {CComVariant(u"65535"), VT_UI2, S_OK, CComVariant(USHORT(65535))},
        {CComVariant(u"1e400"), VT_R8, DISP_E_OVERFLOW, CComVariant()},
    };
    for (const Conversion& c : cases) {
        // A fresh variant for each row, so finding VT_EMPTY after a failure means that no
        // half-converted value was left in it.
        CComVariant out;
        EXPECT_EQ(VariantChangeType(&out, &c.from, 0, c.to), c.hr) << c.from.vt << "->" << c.to;
        if (SUCCEEDED(c.hr))
            EXPECT_TRUE(out == c.expected) << c.from.vt << "->" << c.to;
        else
            EXPECT_EQ(out.vt, VT_EMPTY);
    }
    // Source and destination are the same variant here, so the old value must be read before it is
    // overwritten. The flag asks for the word instead of a number.
    CComVariant b(false);
    EXPECT_EQ(VariantChangeType(&b, &b, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_TRUE(b == CComVariant(u"False"));
}

TEST(VariantTest, CopyIsDeepAndByRefIsDereferenced)
{
    CComVariant text(u"abc");
    // A plain VARIANT has no destructor, so it must be initialised before use and cleared by hand.
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    VariantClear(&copy);

    LONG value = 5;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &value;
    CComVariant out;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
    EXPECT_TRUE(out == CComVariant(u"5"));
    // A reference can be converted from but not to: there would be no storage for the result to
    // point at.
    EXPECT_EQ(VariantChangeType(&out, &ref, 0, VT_BYREF | VT_I4), DISP_E_BADVARTYPE);
}

TEST(SafeArrayTest, IndicesCountFromTheLowerBoundAndNeverReadPastTheData)
{
    // Lower bound 1 and three elements make 1 to 3 the valid indices, holding 10, 20 and 30.
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 1, 3);
    ASSERT_NE(sa, nullptr);
    for (LONG i = 1; i <= 3; ++i) {
        BYTE v = static_cast<BYTE>(i * 10);
        ASSERT_EQ(SafeArrayPutElement(sa, &i, &v), S_OK);
    }
    LONG lo = 0, hi = 0;
    SafeArrayGetLBound(sa, 1, &lo);
    SafeArrayGetUBound(sa, 1, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    BYTE got = 0;
    LONG idx = 1;
    EXPECT_EQ(SafeArrayGetElement(sa, &idx, &got), S_OK);
    EXPECT_EQ(got, 10);
    // One below the range, one above it, a negative index and the largest LONG; reading and
    // writing must both refuse them.
    for (LONG bad : {0L, 4L, -1L, 0x7FFFFFFFL}) {
        idx = static_cast<LONG>(bad);
        EXPECT_EQ(SafeArrayGetElement(sa, &idx, &got), DISP_E_BADINDEX) << bad;
        EXPECT_EQ(SafeArrayPutElement(sa, &idx, &got), DISP_E_BADINDEX) << bad;
    }
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(sa, &data), S_OK);
    // The raw data counts from zero whatever the lower bound, so offset 2 is the element with
    // index 3.
    EXPECT_EQ(static_cast<BYTE*>(data)[2], 30);
    // Access holds a lock on the array, and destroying it is refused until the matching unaccess
    // call.
    EXPECT_EQ(SafeArrayDestroy(sa), DISP_E_ARRAYISLOCKED);
    SafeArrayUnaccessData(sa);
    EXPECT_EQ(SafeArrayDestroy(sa), S_OK);
}

TEST(SafeArrayTest, StringAndVariantElementsAreCopiedInAndOut)
{
    SAFEARRAY* sa = SafeArrayCreateVector(VT_BSTR, 0, 2);
    CComBSTR one(u"one");
    LONG i = 0;
    // A BSTR is passed in as the string itself, but read out through the address of a BSTR, which
    // the caller then frees.
    ASSERT_EQ(SafeArrayPutElement(sa, &i, one.m_str), S_OK);
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(sa, &i, &out), S_OK);
    EXPECT_NE(out, one.m_str);
    EXPECT_TRUE(CComBSTR(out) == u"one");
    SysFreeString(out);

    CComVariant inArray(sa);  // deep copy, so destroying the original is fine
    SafeArrayDestroy(sa);
    EXPECT_EQ(inArray.vt, VT_ARRAY | VT_BSTR);
    CComVariant copy(inArray);
    EXPECT_NE(copy.parray, inArray.parray);

    SAFEARRAY* vars = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    CComVariant v(u"x");
    ASSERT_EQ(SafeArrayPutElement(vars, &i, &v), S_OK);
    CComVariant back;
    ASSERT_EQ(SafeArrayGetElement(vars, &i, &back), S_OK);
    EXPECT_TRUE(back == v);
    SafeArrayDestroy(vars);
}

TEST(StreamTest, MemoryStreamReadsWritesSeeksAndClones)
{
    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    ULONG n = 0;
    EXPECT_EQ(s->Write("hello", 5, &n), S_OK);
    EXPECT_EQ(n, 5u);
    LARGE_INTEGER zero{};
    EXPECT_EQ(s->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
    char buf[8] = {};
    EXPECT_EQ(s->Read(buf, 8, &n), S_FALSE);  // short read at the end
    EXPECT_EQ(n, 5u);
    EXPECT_STREQ(buf, "hello");
    LARGE_INTEGER back{};
    // The position is 5 after the read, so moving back by 10 would land before the start.
    back.QuadPart = -10;
    EXPECT_EQ(s->Seek(back, STREAM_SEEK_CUR, nullptr), STG_E_INVALIDFUNCTION);
    STATSTG st;
    EXPECT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 5u);
    std::string content;
    // The read left the position at the end, yet the content comes back whole.
    EXPECT_TRUE(orvplat::MemoryStreamContent(s, content));
    EXPECT_EQ(content, "hello");
    s->Release();
}

}  // namespace

#include "platform/mfc/cstring.h"

namespace {

TEST(BstrTest, CStringAllocatesASystemString)
{
    // The six UTF-8 bytes become four UTF-16 units, and the caller owns the string and frees it.
    BSTR b = CString("Füße").AllocSysString();
    EXPECT_EQ(SysStringLen(b), 4u);
    EXPECT_EQ(CString(b), "Füße");
    SysFreeString(b);
}

}  // namespace
