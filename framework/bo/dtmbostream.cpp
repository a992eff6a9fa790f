/*
 * Turns the data set of a business object into a checksummed byte stream and takes such a stream
 * back. Going out, Payload walks the object's fields through a Writer, and Frame puts the header
 * before the result. Coming in, CheckHeader tells the caller how many payload bytes must follow;
 * Apply repeats that check, verifies the checksum and decodes with a Reader. Apply first stages
 * everything in local containers and only then assigns to the object, so a refused stream changes
 * none of its fields. The stream has no markers between fields, so both directions must keep the
 * same order and widths.
 */
#include "framework/bo/dtmbostream.h"

#include <array>
#include <cstring>
#include <vector>

#include "framework/bo/dtmbo.h"
#include "framework/model/devvalue.h"

namespace OrvFDT {

namespace {

constexpr char kMagic[4] = {'O', 'D', 'S', 'T'};
// Upper limit of 1,048,576 bytes that Reader puts on one text or one byte array. A larger length
// field is refused before any content is taken.
constexpr size_t kMaxText = 1u << 20;

// Bits of the flag byte in a parameter record. kActual and kDefault also decide the layout: 6 (2 +
// 4) means that both values follow, 0 that neither does. The numbers are part of the stored
// format, so they cannot be reassigned within one format version.
enum : BYTE { kChanged = 1, kActual = 2, kDefault = 4, kTrend = 8, kInternal = 16 };

// Appends values to a byte string, low byte first. The bytes come from shifts, so the result does
// not depend on the machine's byte order: U32(0x12345678) calls U16(0x5678), then U16(0x1234), and
// gives 78 56 34 12.
class Writer {
public:
    void U8(BYTE v) { m_out.push_back(static_cast<char>(v)); }
    void U16(WORD v)
    {
        U8(static_cast<BYTE>(v));
        U8(static_cast<BYTE>(v >> 8));
    }
    void U32(DWORD v)
    {
        U16(static_cast<WORD>(v));
        U16(static_cast<WORD>(v >> 16));
    }
    void U64(uint64_t v)
    {
        U32(static_cast<DWORD>(v));
        U32(static_cast<DWORD>(v >> 32));
    }
    void Text(const CString& s)
    {
        // The length counts bytes, not characters, and no terminator follows the text.
        U32(static_cast<DWORD>(s.View().size()));
        m_out.append(s.View());
    }
    void Guid(const GUID& g)
    {
        U32(g.Data1);
        U16(g.Data2);
        U16(g.Data3);
        for (BYTE b : g.Data4)
            U8(b);
    }
    // False for a type the cache never holds.
    bool Value(const VARIANT& v)
    {
        // The type code goes first because Reader::Value chooses the width of the content from it.
        U16(v.vt);
        switch (v.vt) {
        case VT_UI1: U8(v.bVal); return true;
        case VT_I1: U8(static_cast<BYTE>(v.cVal)); return true;
        case VT_I2: U16(static_cast<WORD>(v.iVal)); return true;
        case VT_UI2: U16(v.uiVal); return true;
        case VT_BOOL: U16(static_cast<WORD>(v.boolVal)); return true;
        case VT_I4: U32(static_cast<DWORD>(v.lVal)); return true;
        case VT_UI4: U32(v.ulVal); return true;
        case VT_R4: {
            DWORD bits;
            // Copies the bit pattern instead of converting the number: 1.5 is stored as
            // 0x3FC00000, while a cast to DWORD would leave 1.
            std::memcpy(&bits, &v.fltVal, 4);
            U32(bits);
            return true;
        }
        case VT_R8:
        case VT_DATE: {
            uint64_t bits;
            std::memcpy(&bits, v.vt == VT_R8 ? &v.dblVal : &v.date, 8);
            U64(bits);
            return true;
        }
        case VT_BSTR: Text(CString(v.bstrVal, static_cast<int>(SysStringLen(v.bstrVal)))); return true;
        case VT_ARRAY | VT_UI1: {
            std::string bytes;
            if (!BytesFromVariant(v, bytes))
                return false;
            U32(static_cast<DWORD>(bytes.size()));
            m_out += bytes;
            return true;
        }
        default: return false;
        }
    }
    // Hands out the buffer itself, so Frame can append a payload without a length prefix and the
    // result can be moved out.
    std::string& Out() { return m_out; }

private:
    std::string m_out;
};

// Reads the Writer's encoding from a view it does not own, so the bytes must outlive the reader. A
// read that meets the end returns false, but may have consumed part of a field by then; callers
// have to give up at the first failure.
class Reader {
public:
    explicit Reader(std::string_view in) : m_in(in) {}
    bool U8(BYTE& v)
    {
        if (m_pos >= m_in.size())
            return false;
        v = static_cast<BYTE>(m_in[m_pos++]);
        return true;
    }
    bool U16(WORD& v)
    {
        BYTE a, b;
        if (!U8(a) || !U8(b))
            return false;
        v = static_cast<WORD>(a | (b << 8));
        return true;
    }
    bool U32(DWORD& v)
    {
        WORD a, b;
        if (!U16(a) || !U16(b))
            return false;
        v = static_cast<DWORD>(a) | (static_cast<DWORD>(b) << 16);
        return true;
    }
    bool U64(uint64_t& v)
    {
        DWORD a, b;
        if (!U32(a) || !U32(b))
            return false;
        v = static_cast<uint64_t>(a) | (static_cast<uint64_t>(b) << 32);
        return true;
    }
    bool Bytes(size_t n, std::string_view& out)
    {
        // m_pos never passes the end, so the subtraction cannot wrap. Comparing with the remaining
        // bytes also avoids a sum that could overflow for a huge n.
        if (n > m_in.size() - m_pos)
            return false;
        out = m_in.substr(m_pos, n);
        m_pos += n;
        return true;
    }
    bool Text(CString& s)
    {
        DWORD n;
        std::string_view b;
        if (!U32(n) || n > kMaxText || !Bytes(n, b))
            return false;
        s = CString(std::string(b).c_str());
        return s.View().size() == n;  // no embedded zero bytes
    }
    bool Guid(GUID& g)
    {
        if (!U32(g.Data1) || !U16(g.Data2) || !U16(g.Data3))
            return false;
        for (BYTE& b : g.Data4)
            if (!U8(b))
                return false;
        return true;
    }
    bool Value(CComVariant& out)
    {
        WORD vt;
        if (!U16(vt))
            return false;
        // Several branches below set vt and the union member directly, which frees nothing, so
        // whatever the variant owned has to be released first.
        out.Clear();
        switch (vt) {
        case VT_UI1: {
            BYTE b;
            if (!U8(b))
                return false;
            out = CComVariant(b);
            return true;
        }
        case VT_I1: {
            BYTE b;
            if (!U8(b))
                return false;
            out.vt = VT_I1;
            out.cVal = static_cast<CHAR>(b);
            return true;
        }
        case VT_I2:
        case VT_UI2:
        case VT_BOOL: {
            WORD w;
            if (!U16(w))
                return false;
            out.vt = vt;
            // A BOOL must be 0 or 0xFFFF, the bit patterns of VARIANT_FALSE and VARIANT_TRUE; a
            // stored 1 makes the read fail.
            if (vt == VT_I2)
                out.iVal = static_cast<SHORT>(w);
            else if (vt == VT_UI2)
                out.uiVal = w;
            else if (w == 0 || w == 0xFFFF)
                out.boolVal = static_cast<VARIANT_BOOL>(w);
            else
                return false;
            return true;
        }
        case VT_I4:
        case VT_UI4:
        case VT_R4: {
            DWORD d;
            if (!U32(d))
                return false;
            out.vt = vt;
            if (vt == VT_I4)
                out.lVal = static_cast<LONG>(d);
            else if (vt == VT_UI4)
                out.ulVal = d;
            else
                std::memcpy(&out.fltVal, &d, 4);
            return true;
        }
        case VT_R8:
        case VT_DATE: {
            uint64_t q;
            if (!U64(q))
                return false;
            out.vt = vt;
            std::memcpy(vt == VT_R8 ? static_cast<void*>(&out.dblVal) : static_cast<void*>(&out.date), &q, 8);
            return true;
        }
        case VT_BSTR: {
            CString s;
            if (!Text(s))
                return false;
            out = CComVariant(s.GetString());
            return true;
        }
        case VT_ARRAY | VT_UI1: {
            DWORD n;
            std::string_view b;
            if (!U32(n) || n > kMaxText || !Bytes(n, b))
                return false;
            out.vt = VT_ARRAY | VT_UI1;
            // The variant owns the new array from here and releases it when cleared.
            out.parray = NewByteArray(reinterpret_cast<const BYTE*>(b.data()), b.size());
            return out.parray != nullptr;
        }
        default: return false;
        }
    }
    bool AtEnd() const { return m_pos == m_in.size(); }

private:
    std::string_view m_in;
    size_t m_pos = 0;
};

// One decoded parameter record waiting for the second half of Apply. param points to a parameter
// of the business object and is not owned. actual and def are already converted, and count only
// when their bit in flags is set.
struct StagedParam {
    DevParam* param = nullptr;
    BYTE flags = 0;
    CComVariant actual;
    CComVariant def;
    DownloadBehaviour download = onlyIfChanged;
    UploadBehaviour upload = uploadEveryTime;
    InheritState inherit = unlocked;
    CString trendMin, trendMax;
};

// Checked before the byte is cast, so a number without an enumerator never becomes a
// DownloadBehaviour. A new enumerator has to be added here, or Apply refuses the data sets that
// use it.
bool KnownDownload(BYTE b) { return b == nodownload || b == onlyIfChanged || b == downloadEveryTime || b == nodownloadcmd; }
bool KnownUpload(BYTE b) { return b == noupload || b == uploadEveryTime || b == nouploadcmd; }

// Table for a CRC-32 that handles one byte per step, built on the first call. Each entry is its
// index after eight right shifts, with the polynomial XORed in whenever a 1 drops out. Index 128
// becomes 1 after seven shifts, and the eighth gives 0xEDB88320.
const std::array<uint32_t, 256>& CrcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

}  // namespace

// Starts from all ones and inverts the result, as the standard CRC-32 does: empty data gives 0,
// and the text 123456789 gives 0xCBF43926.
uint32_t DataSetStream::Crc32(std::string_view data)
{
    const auto& t = CrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : data)
        c = t[(c ^ static_cast<BYTE>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Apply reads the fields back in exactly this order. A change here needs the same change there and
// a new kFormatVersion, since older streams would otherwise be decoded with shifted fields.
std::string DataSetStream::Payload(DTMBO& bo)
{
    Writer w;
    w.Guid(bo.GetCLSID());
    w.U32(static_cast<DWORD>(bo.buscategory()));
    w.Text(bo.m_tag);
    w.Text(bo.OnDTMBOGetText());
    w.Text(bo.m_deviceType);
    const int n = bo.GetParameterCount();
    w.U32(static_cast<DWORD>(n));
    for (int i = 0; i < n; ++i) {
        DevParam* p = bo.GetParameterAt(i);
        BYTE flags = 0;
        if (p->ismodified())
            flags |= kChanged;
        if (p->hasvalue())
            flags |= kActual;
        if (p->hasdefaultvalue())
            flags |= kDefault;
        if (p->istrend())
            flags |= kTrend;
        // Uses find rather than the index operator so that saving adds no entries to the map. An
        // entry that holds false counts as not internal.
        auto internal = bo.m_internal.find(p->name().GetString());
        if (internal != bo.m_internal.end() && internal->second)
            flags |= kInternal;
        w.Text(p->name());
        w.U8(flags);
        if (flags & kActual)
            w.Value(p->variantvalue());
        if (flags & kDefault)
            w.Value(p->defaultvalue());
        w.U8(static_cast<BYTE>(p->downloadbehaviour()));
        w.U8(static_cast<BYTE>(p->uploadbehaviour()));
        w.U8(static_cast<BYTE>(p->inheritstate()));
        w.Text(p->GetMinVal());
        w.Text(p->GetMaxVal());
    }
    w.U32(static_cast<DWORD>(bo.m_settings.size()));
    for (const auto& [name, value] : bo.m_settings) {
        w.Text(CString(name.c_str()));
        // The cast keeps the bits of a negative setting: -1 is written as 0xFFFFFFFF, and the cast
        // to LONG in Apply makes it -1 again.
        w.U32(static_cast<DWORD>(value));
    }
    w.U32(static_cast<DWORD>(bo.m_tokenStrings.size()));
    for (const auto& [name, list] : bo.m_tokenStrings) {
        w.Text(CString(name.c_str()));
        w.Text(list);
    }
    // Out returns a reference, so without the move the whole buffer would be copied.
    return std::move(w.Out());
}

// The fields before the payload add up to 4 + 2 + 2 + 4 + 4 = 16 bytes and must match
// kHeaderBytes; a payload of 100 bytes gives a stream of 116. The checksum covers the payload
// only.
std::string DataSetStream::Frame(const std::string& payload)
{
    Writer w;
    for (char c : kMagic)
        w.U8(static_cast<BYTE>(c));
    w.U16(kFormatVersion);
    w.U16(static_cast<WORD>(kHeaderBytes));
    w.U32(static_cast<DWORD>(payload.size()));
    w.U32(Crc32(payload));
    w.Out() += payload;
    return std::move(w.Out());
}

// Needs the header alone, so a caller can learn the payload size before reading that far.
// *payloadSize is written only on success and must not be null; why is written only on failure.
// The checksum is left to Apply.
bool DataSetStream::CheckHeader(std::string_view header, size_t* payloadSize, CString& why)
{
    if (header.size() < kHeaderBytes) {
        why = "the stream ends inside the data-set header";
        return false;
    }
    if (std::memcmp(header.data(), kMagic, 4) != 0) {
        why = "the stream holds no data set of this DTM";
        return false;
    }
    // The results of the three reads can be ignored: the length test above guarantees at least 12
    // bytes after the magic, and they take 8.
    Reader r(header.substr(4));
    WORD version, size;
    DWORD payload;
    r.U16(version);
    r.U16(size);
    r.U32(payload);
    if (version != kFormatVersion || size != kHeaderBytes) {
        why.Format("the data set has format version %u; this DTM reads version %u", version, kFormatVersion);
        return false;
    }
    if (payload > kMaxPayloadBytes) {
        why = "the data set is larger than the limit";
        return false;
    }
    *payloadSize = payload;
    return true;
}

bool DataSetStream::Apply(DTMBO& bo, std::string_view header, std::string_view payload, CString& why)
{
    size_t size = 0;
    if (!CheckHeader(header, &size, why))
        return false;
    if (payload.size() != size) {
        why = "the data set is truncated";
        return false;
    }
    // The checksum stands at offset 12, after magic (4), version (2), header size (2) and payload
    // size (4).
    Reader h(header.substr(12));
    DWORD crc = 0;
    h.U32(crc);
    if (Crc32(payload) != crc) {
        why = "the data set is damaged (checksum)";
        return false;
    }

    // Returns false itself, so a failing check can set the message and leave in one statement.
    const auto bad = [&why](const char* what) {
        why = CString("the data set is damaged: ") + what;
        return false;
    };
    Reader r(payload);
    GUID clsid;
    DWORD bus;
    CString tag, text, deviceType;
    if (!r.Guid(clsid) || !r.U32(bus) || !r.Text(tag) || !r.Text(text) || !r.Text(deviceType))
        return bad("header fields");
    // Class and bus are compared before any parameter is decoded, so a foreign data set gets this
    // answer and not a complaint about one of its parameters.
    if (!IsEqualGUID(clsid, bo.GetCLSID())) {
        why = "the data set belongs to another DTM class";
        return false;
    }
    if (static_cast<BusCategory>(bus) != bo.buscategory()) {
        why = "the data set belongs to another bus";
        return false;
    }
    DWORD count;
    // The bound is 16 MiB / 8 = 2,097,152. Eight bytes is the smallest record in any of the three
    // lists (an empty name plus a number or an empty text), so a higher count could not fit. It
    // also has to precede the reserve below.
    if (!r.U32(count) || count > kMaxPayloadBytes / 8)
        return bad("parameter count");
    std::vector<StagedParam> staged;
    staged.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        StagedParam s;
        CString name;
        BYTE download, upload, inherit;
        if (!r.Text(name) || !r.U8(s.flags))
            return bad("parameter record");
        CComVariant actual, def;
        if ((s.flags & kActual) && !r.Value(actual))
            return bad("parameter value");
        if ((s.flags & kDefault) && !r.Value(def))
            return bad("parameter default value");
        if (!r.U8(download) || !r.U8(upload) || !r.U8(inherit) || !r.Text(s.trendMin) || !r.Text(s.trendMax))
            return bad("parameter record");
        // Takes lockedByParent as the highest inherit state; a state added after it would be
        // refused here.
        if (!KnownDownload(download) || !KnownUpload(upload) || inherit > lockedByParent)
            return bad("parameter behaviour");
        s.download = static_cast<DownloadBehaviour>(download);
        s.upload = static_cast<UploadBehaviour>(upload);
        s.inherit = static_cast<InheritState>(inherit);
        // The lookup waits until the whole record has been read, so skipping an unknown parameter
        // leaves the reader at the start of the next one.
        s.param = bo.GetParameter(name.GetString());
        if (!s.param)
            continue;  // a parameter of another description version
        if (s.param->isreadonly()) {
            why.Format("%s is locked and cannot take the data set's value", name.GetString());
            return false;
        }
        CString refused;
        // The converted value goes into the staging record, so a refusal at a later parameter
        // finds the earlier ones still unassigned.
        if ((s.flags & kActual) && !s.param->ConvertValue(actual, s.actual, &refused)) {
            why.Format("the data set's value of %s is refused: %s", name.GetString(), refused.GetString());
            return false;
        }
        if ((s.flags & kDefault) && !s.param->ConvertValue(def, s.def, &refused)) {
            why.Format("the data set's default of %s is refused: %s", name.GetString(), refused.GetString());
            return false;
        }
        staged.push_back(std::move(s));
    }
    std::map<std::string, LONG> settings;
    if (!r.U32(count) || count > kMaxPayloadBytes / 8)
        return bad("setting count");
    for (DWORD i = 0; i < count; ++i) {
        CString name;
        DWORD value;
        if (!r.Text(name) || !r.U32(value))
            return bad("setting");
        // If a name occurs twice, the later value wins.
        settings[name.GetString()] = static_cast<LONG>(value);
    }
    std::map<std::string, CString> tokens;
    if (!r.U32(count) || count > kMaxPayloadBytes / 8)
        return bad("token list count");
    for (DWORD i = 0; i < count; ++i) {
        CString name, list;
        if (!r.Text(name) || !r.Text(list))
            return bad("token list");
        tokens[name.GetString()] = list;
    }
    if (!r.AtEnd())
        return bad("bytes after the last field");

    // Everything checked: take it over.
    bo.m_tag = tag;
    bo.OnDTMBOSetText(text);
    bo.m_deviceType = deviceType;
    // The marks are rebuilt from the stream: afterwards only staged parameters with the kInternal
    // bit are marked.
    bo.m_internal.clear();
    for (StagedParam& s : staged) {
        DevParam* p = s.param;
        // Stands in for a value the stream does not carry. Assigning it replaces what the
        // parameter held before the load, which would otherwise survive.
        const VARIANT empty{};
        p->variantvalue((s.flags & kActual) ? static_cast<const VARIANT&>(s.actual) : empty);
        p->setdefaultvalue((s.flags & kDefault) ? static_cast<const VARIANT&>(s.def) : empty);
        p->setasactualvalue();  // the loaded data set is the stored one
        // Set after the value calls, so the changed flag from the stream has the last word over
        // what they leave behind.
        p->setmodified((s.flags & kChanged) != 0);
        p->setstoragestatus(storageLoaded);
        p->settrend((s.flags & kTrend) != 0);
        p->SetMinVal(s.trendMin);
        p->SetMaxVal(s.trendMax);
        p->setdownloadbehaviour(s.download);
        p->setuploadbehaviour(s.upload);
        p->setinheritstate(s.inherit);
        if (s.flags & kInternal)
            bo.m_internal[p->name().GetString()] = true;
    }
    bo.m_settings = std::move(settings);
    bo.m_tokenStrings = std::move(tokens);
    return true;
}

}  // namespace OrvFDT
