/*
 * Gives access by name to the parameters of a command set and passes transfers with the device on
 * to that set's DevComm. Getters look a parameter up, convert its variant and check it against the
 * target type; value setters end in Store, which converts, compares and marks the change. Neither
 * kind talks to the device: Load, SaveDeviceParameters and the command calls do so through
 * Connection, and Finish turns their outcome into a message and a return value. Background reads
 * stay listed by id in m_pendingIO until their callback arrives or they are dropped. Fail records
 * an error text and returns false.
 */
#include "framework/document/fdtxmtrdoc.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/comm/devcomm.h"
#include "framework/po/dtmpo.h"
#include "framework/resources/resourcemanager.h"
#include "framework/resources/tildelist.h"
#include "platform/win32/clock.h"
#include "platform/win32/locale.h"
#include "platform/win32/text.h"

namespace OrvFDT {

namespace {

const char* TypeName(const DevParam* p)
{
    return StorageTypeName(p->datatype());
}

// A format with exactly one floating-point conversion and nothing that reads arguments
// of another kind.
bool IsSingleFloatFormat(const char* fmt)
{
    // Guards format strings handed in by callers before they reach a variadic Format with one
    // double. "%5.1f mA" passes; "%d", "%*f", "%f %f" and a text without a conversion do not.
    if (!fmt)
        return false;
    int conversions = 0;
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // The test for the terminator must come first, because strchr also finds the ending null
        // of its search string and the loop would run past the end of fmt.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        // A format that ends inside a conversion, such as "100%", is refused here. The explicit
        // test is needed since strchr would accept the null character as a match.
        if (!*p || !std::strchr("fFeEgG", *p))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

// Every document alive, in the order they were made.
std::vector<FDTXmtrDoc*>& OpenDocuments()
{
    // A function-local static is built at first use, so a document constructed during static
    // initialization already finds the list.
    static std::vector<FDTXmtrDoc*> documents;
    return documents;
}

// Compares the pointer without following it, so it may be asked about a document that has been
// destroyed.
bool IsOpen(const FDTXmtrDoc* doc)
{
    const std::vector<FDTXmtrDoc*>& all = OpenDocuments();
    return std::find(all.begin(), all.end(), doc) != all.end();
}

}  // namespace

FDTXmtrDoc::FDTXmtrDoc() : m_appInfo(std::make_shared<FDTAppInfo>())
{
    OpenDocuments().push_back(this);
}

FDTXmtrDoc::FDTXmtrDoc(const FDTXmtrDoc& other)
{
    // Registration is not part of CopyData, because assignment uses CopyData too and its target is
    // already in the list.
    CopyData(other);
    OpenDocuments().push_back(this);
}

FDTXmtrDoc& FDTXmtrDoc::operator=(const FDTXmtrDoc& other)
{
    if (this != &other)
        CopyData(other);
    return *this;
}

FDTXmtrDoc::~FDTXmtrDoc()
{
    std::vector<FDTXmtrDoc*>& all = OpenDocuments();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void FDTXmtrDoc::InitializeDocumentsOn(const DevCmdSet* cmdset)
{
    if (!cmdset)
        return;
    // Works on a copy of the list, since InitializeDocument may open or close documents and so
    // change the original during the loop. IsOpen then skips those that were closed by an earlier
    // turn.
    const std::vector<FDTXmtrDoc*> documents = OpenDocuments();
    for (FDTXmtrDoc* doc : documents)
        if (IsOpen(doc) && doc->m_cmdset == cmdset)
            doc->InitializeDocument();
}

// Clears the raw pointers of documents that merely borrow the set, so they report a missing
// description instead of using a set that is going away. A document that shares ownership keeps
// its pointer, because its own reference keeps the set alive.
void FDTXmtrDoc::DetachDocumentsFrom(const DevCmdSet* cmdset)
{
    for (FDTXmtrDoc* doc : OpenDocuments())
        if (cmdset && doc->m_cmdset == cmdset && doc->m_ownedSet.get() != cmdset)
            doc->m_cmdset = nullptr;
}

// Pending background reads and the exchange log are not taken over: callbacks of running reads
// stay with the document that started them.
void FDTXmtrDoc::CopyData(const FDTXmtrDoc& o)
{
    m_strInfoText = o.m_strInfoText;
    m_strDateText = o.m_strDateText;
    m_strFirmwareText = o.m_strFirmwareText;
    m_strSensorText = o.m_strSensorText;
    m_strDeviceSerial = o.m_strDeviceSerial;
    m_nFirmwareRevision = o.m_nFirmwareRevision;
    m_nMinorRevision = o.m_nMinorRevision;
    m_nXmtrType = o.m_nXmtrType;
    m_nSensorCode = o.m_nSensorCode;
    m_nElectronics = o.m_nElectronics;
    m_wDocFlags = o.m_wDocFlags;
    m_wOnlineValue = o.m_wOnlineValue;
    m_wOfflineValue = o.m_wOfflineValue;
    m_wReserved = o.m_wReserved;
    m_nDocState = o.m_nDocState;
    m_byFunctionID = o.m_byFunctionID;
    // A copy works on the same model and reports into the same error object.
    m_ownedSet = o.m_ownedSet;
    // When this points into the owned set, the shared reference taken just before keeps it valid
    // even after the source document is gone.
    m_cmdset = o.m_cmdset;
    m_appInfo = o.m_appInfo;
    m_pPO = o.m_pPO;
    m_commErrorMessage = o.m_commErrorMessage;
    m_blockingMsgQueue = o.m_blockingMsgQueue;
}

bool FDTXmtrDoc::LoadDeviceDescription(const char* path, CString* error)
{
    // The description is loaded into a new set first, so a failed load leaves the document on the
    // set it had.
    auto set = std::make_shared<DevCmdSet>();
    CString why;
    if (!set->LoadDescription(path, &why)) {
        if (error)
            *error = why;
        return false;
    }
    m_ownedSet = std::move(set);
    m_cmdset = m_ownedSet.get();
    return true;
}

// The caller keeps ownership of the set; any set this document owned is released.
// DetachDocumentsFrom is the counterpart for when the borrowed set goes away.
void FDTXmtrDoc::AttachCmdSet(DevCmdSet* cmdset)
{
    m_ownedSet.reset();
    m_cmdset = cmdset;
}

bool FDTXmtrDoc::Fail(int code, const CString& text) const
{
    Error()->_SetError(code, text, true);
    return false;
}

// The access argument is the participle that completes the error text, such as "read" or
// "written". A null result has already been reported, so callers just return.
DevParam* FDTXmtrDoc::Find(const char* name, const char* access) const
{
    const char* n = name ? name : "";
    CString text;
    if (!m_cmdset || !m_cmdset->IsLoaded()) {
        text.Format("Parameter \"%s\" cannot be %s: no device description is loaded.", n, access);
        Fail(fdtErrNoDescription, text);
        return nullptr;
    }
    DevParam* p = m_cmdset->GetParameter(n);
    if (!p) {
        text.Format("Parameter \"%s\" cannot be %s: the device description does not have it.", n, access);
        Fail(fdtErrUnknownParameter, text);
    }
    return p;
}

// ---------------------------------------------------------------- reads

DevParam* FDTXmtrDoc::FindValue(const char* name) const
{
    DevParam* p = Find(name, "read");
    // A parameter can exist in the description and still have no value; that gets its own error
    // code, apart from an unknown name.
    if (p && p->variantvalue().vt == VT_EMPTY) {
        CString text;
        text.Format("Parameter \"%s\" holds no value.", name);
        Fail(fdtErrNoValue, text);
        return nullptr;
    }
    return p;
}

// Returns the parameter's own variant, not a copy, so that callers can still see its original type
// after the conversion into n. Use the pointer before the parameter is written again.
const VARIANT* FDTXmtrDoc::NumberOf(const char* name, const char* target, NumberValue& n)
{
    DevParam* p = FindValue(name);
    if (!p)
        return nullptr;
    const VARIANT& v = p->variantvalue();
    if (!NumberFromVariant(v, n)) {
        CString text;
        text.Format("Parameter \"%s\" (%s) cannot be read as %s.", name, TypeName(p), target);
        Fail(fdtErrWrongType, text);
        return nullptr;
    }
    return &v;
}

// Converts to an integer between lo and hi, or records why not. bitsHi is the largest unsigned
// value of the target's width and matters just to signed targets, where an unsigned source may be
// taken by its bits.
bool FDTXmtrDoc::ReadNumber(const char* name, const char* target, LONGLONG lo, LONGLONG hi, LONGLONG& out,
                            LONGLONG bitsHi)
{
    NumberValue n;
    const VARIANT* v = NumberOf(name, target, n);
    if (!v)
        return false;
    CString text;
    // Floating values must be whole and in range: 2.0 is taken as 2, while 2.5 is refused. NaN
    // differs from its own truncation and is refused too. The range is tested before the cast, as
    // casting a double outside the integer's range is undefined.
    if (!n.integral && (n.d != std::trunc(n.d) || n.d < static_cast<double>(lo) || n.d > static_cast<double>(hi))) {
        text.Format("The value %g of parameter \"%s\" does not fit %s.", n.d, name, target);
        return Fail(fdtErrWrongType, text);
    }
    LONGLONG i = n.integral ? n.i : static_cast<LONGLONG>(n.d);
    // An unsigned value of the target's width is taken by its bits (0xFFFF into 16 bits is -1).
    const bool unsignedValue = v->vt == VT_UI1 || v->vt == VT_UI2 || v->vt == VT_UI4 || v->vt == VT_UI8 ||
                               v->vt == VT_UINT;
    // For a 16-bit target, an unsigned 40000 is above 32767 but not above 65535, so it becomes
    // 40000 - 65536 = -25536. A signed 40000 is left alone and fails the range test below.
    if (n.integral && unsignedValue && i > hi && i <= bitsHi)
        i -= bitsHi + 1;
    if (i < lo || i > hi) {
        text.Format("The value %lld of parameter \"%s\" does not fit %s.", static_cast<long long>(i), name, target);
        return Fail(fdtErrWrongType, text);
    }
    out = i;
    return true;
}

template <class T>
bool FDTXmtrDoc::ReadInteger(const char* name, const char* target, LONGLONG lo, LONGLONG hi, T* value,
                             LONGLONG bitsHi)
{
    LONGLONG i = 0;
    // A null target fails without recording an error. On any failure the caller's variable keeps
    // its old value.
    if (!value || !ReadNumber(name, target, lo, hi, i, bitsHi))
        return false;
    *value = static_cast<T>(i);
    return true;
}

bool FDTXmtrDoc::GetVariable(const char* name, BYTE* value)
{
    return ReadInteger(name, "a byte", 0, UCHAR_MAX, value);
}

bool FDTXmtrDoc::GetVariable(const char* name, short* value)
{
    return ReadInteger(name, "a 16-bit integer", SHRT_MIN, SHRT_MAX, value, USHRT_MAX);
}

bool FDTXmtrDoc::GetVariable(const char* name, unsigned short* value)
{
    return ReadInteger(name, "an unsigned 16-bit integer", 0, USHRT_MAX, value);
}

bool FDTXmtrDoc::GetVariable(const char* name, int* value)
{
    return ReadInteger(name, "a 32-bit integer", INT32_MIN, INT32_MAX, value, UINT32_MAX);
}

bool FDTXmtrDoc::GetVariable(const char* name, long* value)
{
    // The range is fixed at 32 bits although long is wider on some platforms, so the same value is
    // accepted or refused on each of them.
    return ReadInteger(name, "a 32-bit integer", INT32_MIN, INT32_MAX, value, UINT32_MAX);
}

bool FDTXmtrDoc::GetVariable(const char* name, DWORD* value)
{
    return ReadInteger(name, "an unsigned 32-bit integer", 0, UINT32_MAX, value);
}

bool FDTXmtrDoc::GetVariable(const char* name, float* value)
{
    if (!value)
        return false;
    NumberValue n;
    const VARIANT* v = NumberOf(name, "a number", n);
    if (!v)
        return false;
    // The range is tested on the double before it is narrowed, since a value beyond FLT_MAX has no
    // float form.
    if (!std::isfinite(n.d) || std::fabs(n.d) > FLT_MAX) {
        CString text;
        text.Format("The value %g of parameter \"%s\" does not fit a float.", n.d, name);
        return Fail(fdtErrWrongType, text);
    }
    *value = v->vt == VT_R4 ? v->fltVal : static_cast<float>(n.d);
    return true;
}

bool FDTXmtrDoc::GetStringVariable(const char* name, CString& value)
{
    DevParam* p = FindValue(name);
    if (!p)
        return false;
    CString text;
    const VARIANT& v = p->variantvalue();
    if (p->ismodeparam()) {
        // Block modes are stored as bits but shown as text. If the value is not an integer,
        // control falls through to the ordinary text test.
        NumberValue n;
        if (NumberFromVariant(v, n) && n.integral) {
            value = m_cmdset->FormatModes(static_cast<DWORD>(n.i));
            return true;
        }
    }
    if (v.vt != VT_BSTR) {
        text.Format("Parameter \"%s\" (%s) is not a text.", name, TypeName(p));
        return Fail(fdtErrWrongType, text);
    }
    value = CString(orvplat::Utf8FromBstr(v.bstrVal));
    return true;
}

bool FDTXmtrDoc::GetStringVariable(const char* name, char* buffer, int capacity)
{
    CString s;
    // The overload for CString has already recorded its error by the time this returns; a missing
    // or empty buffer fails silently.
    if (!buffer || capacity <= 0 || !GetStringVariable(name, s))
        return false;
    // The bytes the device holds: code page 1252, one byte a character.
    const std::string bytes = orvplat::Utf8ToCp1252(s.View());
    // The test uses >= because the terminating null needs a byte as well: 8 characters need a
    // capacity of 9. Nothing is cut off; a text that does not fit leaves the buffer untouched.
    if (bytes.size() >= static_cast<size_t>(capacity)) {
        CString text;
        text.Format("Parameter \"%s\" needs %zu bytes; the buffer holds %d.", name, bytes.size() + 1, capacity);
        return Fail(fdtErrBufferTooSmall, text);
    }
    std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    return true;
}

// On entry *len is the capacity, on success the number of bytes written. On failure neither the
// buffer nor *len changes. Unlike the text getter, no terminating null is added, so 8 bytes fit a
// buffer of 8.
bool FDTXmtrDoc::GetVariableBuffer(const char* name, BYTE* buffer, int* len)
{
    CString text;
    if (!buffer || !len || *len < 0) {
        text.Format("Parameter \"%s\" cannot be read: no buffer was given.", name ? name : "");
        return Fail(fdtErrBufferTooSmall, text);
    }
    DevParam* p = FindValue(name);
    if (!p)
        return false;
    const VARIANT& v = p->variantvalue();
    std::string bytes;
    if (v.vt == VT_BSTR)
        bytes = orvplat::Utf8ToCp1252(orvplat::Utf8FromBstr(v.bstrVal));
    else if (v.vt == VT_UI1 || v.vt == VT_I1)
        bytes.assign(1, static_cast<char>(v.bVal));
    else if (!BytesFromVariant(v, bytes)) {
        text.Format("Parameter \"%s\" (%s) has no byte form.", name, TypeName(p));
        return Fail(fdtErrWrongType, text);
    }
    if (bytes.size() > static_cast<size_t>(*len)) {
        text.Format("Parameter \"%s\" needs %zu bytes; the buffer holds %d.", name, bytes.size(), *len);
        return Fail(fdtErrBufferTooSmall, text);
    }
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    *len = static_cast<int>(bytes.size());
    return true;
}

bool FDTXmtrDoc::GetVariableBuffer(const char* name, char* buffer, int* len)
{
    return GetVariableBuffer(name, reinterpret_cast<BYTE*>(buffer), len);
}

bool FDTXmtrDoc::GetVariableDate(const char* name, CString& date)
{
    DevParam* p = FindValue(name);
    if (!p)
        return false;
    CString text;
    const VARIANT& v = p->variantvalue();
    int y = 0, m = 0, d = 0;
    // The variant must hold a real date; a number or a text that looks like one is refused.
    if (v.vt != VT_DATE || !YmdFromDate(v.date, y, m, d)) {
        text.Format("Parameter \"%s\" (%s) is not a date.", name, TypeName(p));
        return Fail(fdtErrWrongType, text);
    }
    date = CString(orvplat::FormatShortDate(static_cast<WORD>(y), static_cast<WORD>(m), static_cast<WORD>(d)).c_str());
    return true;
}

// Finds the text for a coded value: from the description's enumeration if the parameter names one,
// otherwise from a coded list in the resources. False tells getValue to hand out the number
// itself. An enumeration that is named but does not resolve the code ends the search; the
// resources are not tried then.
bool FDTXmtrDoc::CodedText(const DevParam& p, LONGLONG code, CString& text)
{
    const DevDescription* desc = m_cmdset->description();
    if (!p.enumid().IsEmpty()) {
        const auto e = std::find_if(desc->enumerations.begin(), desc->enumerations.end(),
                                    [&](const DevEnumeration& en) { return en.id == p.enumid(); });
        if (e == desc->enumerations.end())
            return false;
        const auto bits = static_cast<DWORD>(code);
        if (e->bits) {
            // Every named bit that is set, as block modes are rendered.
            const CString separator = desc->modeSeparator.IsEmpty() ? CString(" | ") : desc->modeSeparator;
            text.Empty();
            // An item can span several bits and matches when all of them are set. An item with
            // value 0 would match any code that way, so it is taken only when no bit is set. Code
            // 5 with items 0, 1 and 4 yields the texts of 1 and 4.
            for (const DevEnumeration::Item& item : e->items)
                if (item.value ? (bits & item.value) == item.value : bits == 0) {
                    if (!text.IsEmpty())
                        text += separator;
                    text += item.text;
                }
            return true;
        }
        // With a mask, just the masked part of the code selects the item: code 0x83 with mask 0x0F
        // looks up 3.
        const DWORD key = e->hasMask ? bits & e->mask : bits;
        for (const DevEnumeration::Item& item : e->items)
            if (item.value == key) {
                text = item.text;
                return true;
            }
        return false;
    }
    // The resource tokenizer takes an int, so codes beyond that range are turned away before the
    // cast.
    if (p.tokenizeid() <= 0 || code < INT_MIN || code > INT_MAX)
        return false;
    // The coded list from the presentation object's libraries, else from the resource chain.
    CString list;
    ResourceManager* resources = m_pPO ? m_pPO->GetResourceManager() : nullptr;
    if (!resources || !resources->LoadString(p.tokenizeid(), list))
        list.LoadString(static_cast<UINT>(p.tokenizeid()));
    text = ResourceTokenizerWithCode(static_cast<int>(code), list);
    return !text.IsEmpty();
}

// VariantCopy releases what the destination held, so the caller must pass an initialized VARIANT.
bool FDTXmtrDoc::getValue(const char* name, VARIANT& value)
{
    DevParam* p = FindValue(name);
    if (!p)
        return false;
    const VARIANT& v = p->variantvalue();
    NumberValue n;
    if (p->ismodeparam() && NumberFromVariant(v, n) && n.integral) {
        CComVariant modes(m_cmdset->FormatModes(static_cast<DWORD>(n.i)).GetString());
        return SUCCEEDED(VariantCopy(&value, &modes));
    }
    // Fieldbus statuses, block errors, units and other coded values travel as their texts; a
    // code without a text stays a number.
    CString text;
    if (IsRunningWithFFh1() && v.vt != VT_BSTR && NumberFromVariant(v, n) && n.integral &&
        CodedText(*p, n.i, text)) {
        CComVariant coded(text.GetString());
        return SUCCEEDED(VariantCopy(&value, &coded));
    }
    return SUCCEEDED(VariantCopy(&value, &v));
}

// ---------------------------------------------------------------- writes

bool FDTXmtrDoc::Store(const char* name, const VARIANT& value)
{
    DevParam* p = Find(name, "written");
    if (!p)
        return false;
    CString text;
    if (p->isreadonly()) {
        text.Format("Parameter \"%s\" is read-only.", name);
        return Fail(fdtErrValueRefused, text);
    }
    CComVariant in(value);
    // Modes arrive either as text or as bits. Text is parsed into bits here, because those are
    // what the parameter stores; bits go on to the ordinary conversion.
    if (p->ismodeparam() && value.vt == VT_BSTR) {
        DWORD bits = 0;
        CString why;
        if (!m_cmdset->ParseModes(CString(value.bstrVal), bits, &why)) {
            text.Format("Parameter \"%s\" refuses the modes: %s.", name, why.GetString());
            return Fail(fdtErrValueRefused, text);
        }
        in = CComVariant(static_cast<ULONG>(bits));
    }
    CComVariant converted;
    CString why;
    if (in.vt == VT_EMPTY || !p->ConvertValue(in, converted, &why)) {
        if (in.vt == VT_EMPTY)
            why = "no value given";
        text.Format("Parameter \"%s\" (%s) refuses the value: %s.", name, TypeName(p), why.GetString());
        return Fail(fdtErrValueRefused, text);
    }
    // The comparison follows the conversion so that both sides have the storage type. Writing the
    // value already held succeeds without marking the parameter modified.
    if (SameValue(p->variantvalue(), converted))
        return true;
    if (!p->variantvalue(converted)) {
        text.Format("Parameter \"%s\" refuses the value.", name);
        return Fail(fdtErrValueRefused, text);
    }
    // The marks are set after the write has succeeded, so a refused value leaves the parameter's
    // state as it was.
    p->setmodified(true);
    p->setstoragestatus(modified);
    return true;
}

bool FDTXmtrDoc::SetVariable(const char* name, float value)
{
    return Store(name, CComVariant(value));
}

bool FDTXmtrDoc::SetVariable(const char* name, double value)
{
    return Store(name, CComVariant(value));
}

bool FDTXmtrDoc::SetVariable(const char* name, int value)
{
    return Store(name, CComVariant(value));
}

bool FDTXmtrDoc::SetVariable(const char* name, BYTE value)
{
    return Store(name, CComVariant(value));
}

bool FDTXmtrDoc::SetVariable(const char* name, unsigned short value)
{
    return Store(name, CComVariant(static_cast<USHORT>(value)));
}

bool FDTXmtrDoc::SetVariable(const char* name, unsigned int value)
{
    return Store(name, CComVariant(static_cast<ULONG>(value)));
}

bool FDTXmtrDoc::SetVariable(const char* name, unsigned long value)
{
    // This can be true just where long has 64 bits. The test keeps the cast below from silently
    // dropping the upper half.
    if (value > UINT32_MAX) {
        CString text;
        text.Format("Parameter \"%s\" refuses the value %lu: it is wider than 32 bits.", name ? name : "", value);
        return Fail(fdtErrValueRefused, text);
    }
    return Store(name, CComVariant(static_cast<ULONG>(value)));
}

bool FDTXmtrDoc::SetVariable(const char* name, long value)
{
    if (value < INT32_MIN || value > INT32_MAX) {
        CString text;
        text.Format("Parameter \"%s\" refuses the value %ld: it is wider than 32 bits.", name ? name : "", value);
        return Fail(fdtErrValueRefused, text);
    }
    return Store(name, CComVariant(static_cast<int>(value)));
}

bool FDTXmtrDoc::SetVariable(const char* name, const CString& value)
{
    return Store(name, CComVariant(value.GetString()));
}

bool FDTXmtrDoc::SetVariable(const char* name, const char* value)
{
    // A null pointer is stored as an empty text, not refused.
    return Store(name, CComVariant(value ? value : ""));
}

bool FDTXmtrDoc::SetVariable(const char* name, char* value)
{
    return SetVariable(name, static_cast<const char*>(value));
}

// The parameter's value class decides how the bytes are read: as a byte array, as code page 1252
// text or as a single small integer. The result still passes through Store and its checks. A null
// pointer is accepted when len is 0.
bool FDTXmtrDoc::SetVariableBuffer(const char* name, const BYTE* data, int len)
{
    CString text;
    if (len < 0 || (!data && len > 0)) {
        text.Format("Parameter \"%s\" refuses the value: no data was given.", name ? name : "");
        return Fail(fdtErrValueRefused, text);
    }
    DevParam* p = Find(name, "written");
    if (!p)
        return false;
    const ValueClass cls = p->rule().spec.cls;
    CComVariant v;
    if (cls == ValueClass::Bytes) {
        v.vt = VT_ARRAY | VT_UI1;
        v.parray = NewByteArray(data, static_cast<size_t>(len));
        if (!v.parray) {
            // The variant is reset to empty so that its destructor does not treat the null pointer
            // as an array to free.
            v.vt = VT_EMPTY;
            return Fail(fdtErrValueRefused, "Out of memory.");
        }
    } else if (cls == ValueClass::Text) {
        const char* bytes = reinterpret_cast<const char*>(data);
        // Device texts may be padded, so reading stops at the first null byte, or at len if there
        // is none.
        const size_t n = len > 0 ? strnlen(bytes, static_cast<size_t>(len)) : 0;
        v = CComVariant(orvplat::Cp1252ToUtf8(std::string_view(bytes ? bytes : "", n)).c_str());
    } else if (cls == ValueClass::Integer && len == 1 && p->rule().spec.maxInt <= 255) {
        v = CComVariant(data[0]);
    } else {
        text.Format("Parameter \"%s\" (%s) takes no byte buffer.", name, TypeName(p));
        return Fail(fdtErrWrongType, text);
    }
    return Store(name, v);
}

bool FDTXmtrDoc::SetVariableDate(const char* name, const CString& date)
{
    WORD y = 0, m = 0, d = 0;
    DATE value = 0;
    if (!orvplat::ParseShortDate(date.View(), y, m, d) || !DateFromYmd(y, m, d, value)) {
        // An unknown parameter is reported in preference to a bad date: Find has then recorded
        // that error, and the date text must not replace it.
        if (!Find(name, "written"))
            return false;
        CString text;
        // The formatted sample date shows the user the expected form, as ParseShortDate and
        // FormatShortDate belong together.
        text.Format("Parameter \"%s\" refuses \"%s\": it is not a date from 1986 to 2035 in the form %s.", name,
                    date.GetString(), orvplat::FormatShortDate(2018, 5, 16).c_str());
        return Fail(fdtErrValueRefused, text);
    }
    return Store(name, CComVariant(value, VT_DATE));
}

bool FDTXmtrDoc::SetCurrentDateVariable(const char* name)
{
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    DATE today = 0;
    DateFromYmd(now.wYear, now.wMonth, now.wDay, today);
    return Store(name, CComVariant(today, VT_DATE));
}

bool FDTXmtrDoc::setValue(const char* name, const VARIANT& value)
{
    return Store(name, value);
}

bool FDTXmtrDoc::SetVariableModified(const char* name, bool modified)
{
    DevParam* p = Find(name, "marked");
    if (!p)
        return false;
    p->setmodified(modified);
    return true;
}

bool FDTXmtrDoc::IsVariableModified(const char* name)
{
    DevParam* p = Find(name, "read");
    return p && p->ismodified();
}

// ---------------------------------------------------------------- device side

bool FDTXmtrDoc::NotConnected(const char* what)
{
    m_commErrorMessage.Format("%s: not connected to the transmitter.", what);
    // 0xFFFF is also what GetCommReturnCode answers without a command set, so callers see one code
    // for both cases.
    if (m_cmdset)
        m_cmdset->SetCommunicationStatus(0xFFFF);
    return Fail(fdtErrNotConnected, m_commErrorMessage);
}

DWORD FDTXmtrDoc::GetCommReturnCode() const
{
    return m_cmdset ? static_cast<DWORD>(m_cmdset->GetCommunicationStatus()) : 0xFFFF;
}

namespace {

std::vector<CString> NamesOf(const CStringArray& names)
{
    std::vector<CString> out;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        out.push_back(names.GetAt(i));
    return out;
}

}  // namespace

// Passes the queue mode on before each use, since DevComm belongs to the command set and may serve
// several documents with different settings. Null means that there is no set or no connection; the
// caller then reports through NotConnected.
DevComm* FDTXmtrDoc::Connection()
{
    if (!m_cmdset)
        return nullptr;
    DevComm& comm = m_cmdset->Comm();
    comm.SetBlockingMessageQueue(m_blockingMsgQueue);
    return comm.IsConnected() ? &comm : nullptr;
}

// Takes over the message even after success, so a text from an earlier failure does not linger.
bool FDTXmtrDoc::Finish(DevComm& comm, bool ok)
{
    m_commErrorMessage = comm.LastMessage();
    if (!ok)
        return Fail(fdtErrCommunication, m_commErrorMessage);
    return true;
}

void FDTXmtrDoc::Record(const char* call, std::vector<CString> names, std::initializer_list<bool> flags)
{
    constexpr size_t kKept = 64;
    // Keeps the last 64 calls: the oldest entry goes before the new one is added.
    if (m_exchangeLog.size() >= kKept)
        m_exchangeLog.pop_front();
    m_exchangeLog.push_back({CString(call), std::move(names), std::vector<bool>(flags)});
}

DTMPO* FDTXmtrDoc::LivePO() const { return m_pPO && !m_pPO->IsReleased() ? m_pPO : nullptr; }

void FDTXmtrDoc::RefreshPO()
{
    DTMPO* po = LivePO();
    // The presentation object may start another read while it handles the notification, which
    // would lead back here. The mark stops that recursion.
    if (!po || m_refreshing)
        return;
    m_refreshing = true;
    po->OnDTMPOMeasureData();
    m_refreshing = false;
}

// The flag is recorded but has no effect on the transfer.
bool FDTXmtrDoc::SaveDeviceParameters(const CStringArray& names, bool flag)
{
    Record("SaveDeviceParameters", NamesOf(names), {flag});
    DevComm* comm = Connection();
    if (!comm)
        return NotConnected("Writing parameters to the device");
    return Finish(*comm, comm->Download(NamesOf(names), DevTransferRule::Named));
}

bool FDTXmtrDoc::LoadDeviceParameters(const CStringArray& names, bool refresh, bool wait)
{
    Record("LoadDeviceParameters", NamesOf(names), {refresh, wait});
    return Load(names, refresh, wait);
}

bool FDTXmtrDoc::LoadDeviceParameters(const char* name, bool refresh, bool wait)
{
    CStringArray names;
    names.Add(CString(name ? name : ""));
    Record("LoadDeviceParameters", NamesOf(names), {refresh, wait});
    return Load(names, refresh, true);
}

// With wait the read is finished on return and the result is final. Without it, true just means
// that the read was queued; its outcome arrives later in Delivered.
bool FDTXmtrDoc::Load(const CStringArray& names, bool refresh, bool wait)
{
    DevComm* comm = Connection();
    if (!comm)
        return NotConnected("Reading parameters from the device");
    if (wait) {
        const bool ok = Finish(*comm, comm->Upload(NamesOf(names), DevTransferRule::Named));
        if (ok && refresh)
            RefreshPO();
        return ok;
    }
    const UINT id = comm->StartBackgroundRead(NamesOf(names), DevTransferRule::Named, m_token,
                                              [this, refresh](const DevBackgroundResult& r) { Delivered(r, refresh); });
    // An id of 0 means that nothing was queued, so no callback will come and the failure is
    // reported at once.
    if (!id)
        return Finish(*comm, false);
    // Delivered accepts just the ids listed here; a result whose id is absent is ignored.
    m_pendingIO.push_back(id);
    m_commErrorMessage.Empty();
    return true;
}

void FDTXmtrDoc::Delivered(const DevBackgroundResult& result, bool refresh)
{
    // Reads dropped by IODone(false) are nobody's any more.
    auto it = std::find(m_pendingIO.begin(), m_pendingIO.end(), result.id);
    if (it == m_pendingIO.end())
        return;
    // The id is removed before anyone is notified, so a handler that asks IOWaiting no longer
    // finds this read.
    m_pendingIO.erase(it);
    m_commErrorMessage = result.message;
    if (!result.ok)
        Fail(fdtErrCommunication, result.message);
    // A successful read with refresh leads to a full refresh in place of the exchange
    // notification. In all other cases the presentation object gets a status: 0 for success, 2 for
    // cancelled, 1 for failed.
    if (refresh && result.ok) {
        RefreshPO();
        return;
    }
    if (DTMPO* po = LivePO())
        po->OnSubExchangeDone(true, true, std::list<CString>(result.names.begin(), result.names.end()),
                              static_cast<short>(result.ok ? 0 : result.cancelled ? 2 : 1));
}

bool FDTXmtrDoc::IOWaiting() const
{
    if (!m_cmdset || m_pendingIO.empty())
        return false;
    DevComm& comm = m_cmdset->Comm();
    // Asks DevComm about each listed id; being listed is not enough to count as waiting.
    return std::any_of(m_pendingIO.begin(), m_pendingIO.end(), [&](UINT id) { return comm.BackgroundPending(id); });
}

void FDTXmtrDoc::IODone(bool ok)
{
    if (!m_cmdset || m_pendingIO.empty())
        return;
    DevComm& comm = m_cmdset->Comm();
    if (!ok) {
        std::vector<UINT> dropped;
        // The list is emptied before the cancelling starts. If CancelBackground delivers a result
        // right away, Delivered finds no entry and notifies nobody.
        dropped.swap(m_pendingIO);
        for (UINT id : dropped)
            comm.CancelBackground(id);
        return;
    }
    // Each transaction has its own time-out, so the reads end; the bound only guards the wait.
    constexpr uint32_t kLongestWait = 3600 * 1000;
    // Waits until none of this document's reads is pending or an hour has passed (3600 * 1000 ms).
    // Entries are taken off the list by the callbacks, not here.
    comm.Wait(kLongestWait, [&] { return !IOWaiting(); }, true);
}

bool FDTXmtrDoc::SendCommand(eDeviceCommand command, BYTE option, float value, bool flag)
{
    CString what;
    what.Format("SendCommand %d 0x%02X %g", static_cast<int>(command), static_cast<unsigned>(option),
                static_cast<double>(value));
    Record(what.GetString(), {}, {flag});
    DevComm* comm = Connection();
    if (!comm)
        return NotConnected("Sending a device command");
    return Finish(*comm, comm->SendDeviceCommand(command, option, value));
}

// The first flag asks for the offline factory mode (the factory writes need it); the others
// are the callers' own and change nothing here.
bool FDTXmtrDoc::DeviceOffLine(bool factory, bool b2, bool b3, bool b4)
{
    // All four flags go into the log, though only the first selects the command.
    Record("DeviceOffLine", {}, {factory, b2, b3, b4});
    DevComm* comm = Connection();
    if (!comm)
        return NotConnected("Switching the device off line");
    return Finish(*comm, comm->SendDeviceCommand(factory ? CMDofflineFactory : CMDoffline, 0, 0.0f));
}

bool FDTXmtrDoc::DeviceOnLine(bool b1, bool b2, bool b3, bool b4, bool b5, bool b6)
{
    // The six flags are logged and do not change the command that is sent.
    Record("DeviceOnLine", {}, {b1, b2, b3, b4, b5, b6});
    DevComm* comm = Connection();
    if (!comm)
        return NotConnected("Switching the device on line");
    return Finish(*comm, comm->SendDeviceCommand(CMDonline, 0, 0.0f));
}

bool FDTXmtrDoc::FactoryDownload(WORD address, int length, const BYTE* data, int mode)
{
    // Address, length and mode are logged, the data bytes are not.
    CString what;
    what.Format("FactoryDownload 0x%04X %d %d", static_cast<unsigned>(address), length, mode);
    Record(what.GetString(), {}, {});
    DevComm* comm = Connection();
    if (!comm)
        return NotConnected("Writing factory memory");
    return Finish(*comm, comm->WriteMemory(address, length, data, mode));
}

bool FDTXmtrDoc::FactoryUpload(WORD address, int length, BYTE* buffer, int mode)
{
    CString what;
    what.Format("FactoryUpload 0x%04X %d %d", static_cast<unsigned>(address), length, mode);
    Record(what.GetString(), {}, {});
    DevComm* comm = Connection();
    if (!comm)
        return NotConnected("Reading factory memory");
    return Finish(*comm, comm->ReadMemory(address, length, buffer, mode));
}

void FDTXmtrDoc::PauseDynamicMeasurements()
{
    if (m_cmdset)
        m_cmdset->Comm().PauseDynamic();
}

void FDTXmtrDoc::ResumeDynamicMeasurements(bool reread)
{
    if (m_cmdset)
        m_cmdset->Comm().ResumeDynamic(reread);
}

void FDTXmtrDoc::InitialDeviceParametersLoad()
{
    Record("InitialDeviceParametersLoad", {}, {});
    DevComm* comm = Connection();
    if (!comm) {
        NotConnected("Reading the data set from the device");
        return;
    }
    const UINT id = comm->StartBackgroundParameterUpload(m_token, [this](const DevBackgroundResult& r) {
        auto it = std::find(m_pendingIO.begin(), m_pendingIO.end(), r.id);
        if (it == m_pendingIO.end())
            return;
        m_pendingIO.erase(it);
        // A cancelled upload is not recorded as an error, but the presentation object still learns
        // that it did not succeed.
        if (!r.ok && !r.cancelled)
            Fail(fdtErrCommunication, r.message);
        if (DTMPO* po = LivePO())
            po->OnUploadFinished(r.ok);
    });
    // An id that is already listed is not added again, so that one callback is enough to clear it.
    if (id && std::find(m_pendingIO.begin(), m_pendingIO.end(), id) == m_pendingIO.end())
        m_pendingIO.push_back(id);
}

void FDTXmtrDoc::PauseUploadDeviceParameter()
{
    if (m_cmdset)
        m_cmdset->Comm().PauseBackgroundUpload();
}

void FDTXmtrDoc::ResumeUploadDeviceParameter()
{
    if (m_cmdset)
        m_cmdset->Comm().ResumeBackgroundUpload();
}

void FDTXmtrDoc::UploadWithBlockingMsgQueueMode(bool blocking)
{
    // Takes effect with the next call that goes through Connection, which hands the setting to
    // DevComm.
    m_blockingMsgQueue = blocking;
}

// ---------------------------------------------------------------- protocol and state

bool FDTXmtrDoc::DigitalCommunications()
{
    if (!m_cmdset)
        return false;
    if (IsRunningWithFFh1())
        return true;
    // If LCURRMODE holds a value it decides alone, with 0 meaning digital. POLL_ADDR is consulted
    // just when it does not, and there any address other than 0 means digital.
    if (DevParam* mode = m_cmdset->GetParameter("LCURRMODE"); mode && mode->hasvalue()) {
        NumberValue n;
        return NumberFromVariant(mode->variantvalue(), n) && n.integral && n.i == 0;
    }
    if (DevParam* poll = m_cmdset->GetParameter("POLL_ADDR"); poll && poll->hasvalue()) {
        NumberValue n;
        return NumberFromVariant(poll->variantvalue(), n) && n.integral && n.i != 0;
    }
    return false;
}

int FDTXmtrDoc::GetProtocolParamLength(eProtocolParamLength which) const
{
    return m_cmdset ? m_cmdset->GetProtocolParamLength(which) : 0;
}

bool FDTXmtrDoc::GetPollingAddress(BYTE& address)
{
    // Polling addresses exist here on HART and Beamlink2 connections; on other buses the call
    // fails and address is not touched.
    if (!m_cmdset || !(IsRunningWithHART() || IsRunningWithBeamlink2()))
        return Fail(fdtErrNotConnected, "There is no polling address on this bus.");
    address = m_cmdset->GetPollingAddress();
    return true;
}

bool FDTXmtrDoc::SetPollingAddress(BYTE address)
{
    if (!m_cmdset || !(IsRunningWithHART() || IsRunningWithBeamlink2()))
        return Fail(fdtErrNotConnected, "There is no polling address on this bus.");
    if (address > 63) {
        CString text;
        text.Format("The polling address %u is outside 0 to 63.", address);
        return Fail(fdtErrValueRefused, text);
    }
    m_cmdset->SetPollingAddress(address);
    return true;
}

// Maps the range low to high linearly onto 4 to 20 mA and limits the result to minMa and maxMa. A
// value of 50 in the range 0 to 200 gives 4 + 16 * 0.25 = 8. Reversed ranges work too: 25 in the
// range 100 to 0 gives 16.
bool FDTXmtrDoc::CalculateMilliAmpEquivalent(float pv, float low, float high, const char* fmt, CString& out,
                                             float minMa, float maxMa)
{
    // Equal limits would divide by zero, and NaN would pass both limit tests below because its
    // comparisons are false. The function then returns false and leaves out as it was.
    if (low == high || !std::isfinite(pv) || !std::isfinite(low) || !std::isfinite(high))
        return false;
    float ma = 4.0f + 16.0f * (pv - low) / (high - low);
    if (ma < minMa)
        ma = minMa;
    if (ma > maxMa)
        ma = maxMa;
    out.Format(IsSingleFloatFormat(fmt) ? fmt : "%.3f", static_cast<double>(ma));
    return true;
}

}  // namespace OrvFDT
