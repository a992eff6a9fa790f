/*
 * Turns the transmitter's diagnostic bytes into status entries by walking one fixed table.
 * Evaluate first settles two cases without reading any status byte, off line and no communication,
 * then reads the four status parameters once and tests one bit per table row. A set bit becomes an
 * entry whose texts come from the row's resource ids and whose levels come from the row itself or,
 * through GetAlarmLevel, from ALMLEVEL. The two QLM730Impl members at the end build a temporary
 * evaluator for each call, so nothing is cached between calls.
 */
#include "dtm/core/QLM730DeviceStatus.h"

#include "dtm/core/QLM730.h"
#include "framework/model/devvalue.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/modulestate.h"

namespace {

constexpr int kNoCommunicationText = 34723;
// Level given to the half of an entry, current or historical, whose bit is not set.
constexpr int kNoCondition = 4;

// Where a condition's current and historical bits come from.
enum class Source {
    Stat2,     // STAT2 alone, with fixed levels
    Diager,    // DIAGER / DIAGER1
    Extended,  // a pair of DIAGER_EXT: bytes 2n (current) and 2n + 1 (historical)
};

// One row per reportable bit. For extended rows level is 8 + 8 * pair + bit, so pair 2, bit 5 uses
// ALMLEVEL element 29.
struct Condition {
    Source source;
    int pair;   // the DIAGER_EXT pair of an extended condition
    int bit;
    int level;  // the ALMLEVEL element, or the fixed level of a STAT2 condition
    int name;
    int description;
    int action;
};

// In the order of the entries. Bit 1 of DIAGER is no condition of its own and bit 4 comes
// before bit 3; bits 6 and 7 of the third extended byte are not reported.
constexpr Condition kConditions[] = {
    {Source::Stat2, 0, 3, 7, 28344, 28419, 28445},
    {Source::Stat2, 0, 2, 6, 28345, 28420, 28446},
    {Source::Diager, 0, 0, 0, 28333, 28408, 28434},
    {Source::Diager, 0, 2, 2, 28335, 28410, 28436},
    {Source::Diager, 0, 4, 4, 28336, 28411, 28437},
    {Source::Diager, 0, 3, 3, 28598, 28599, 28600},
    {Source::Diager, 0, 5, 5, 28340, 28415, 28438},
    {Source::Diager, 0, 6, 6, 28337, 28412, 28439},
    {Source::Diager, 0, 7, 7, 28338, 28413, 28440},
    {Source::Extended, 0, 0, 8, 28618, 28619, 28620},
    {Source::Extended, 0, 1, 9, 28513, 28514, 28515},
    {Source::Extended, 0, 2, 10, 28516, 28517, 28518},
    {Source::Extended, 0, 3, 11, 28519, 28520, 28521},
    {Source::Extended, 0, 4, 12, 28522, 28523, 28524},
    {Source::Extended, 0, 5, 13, 28525, 28526, 28527},
    {Source::Extended, 0, 6, 14, 28528, 28529, 28530},
    {Source::Extended, 0, 7, 15, 28531, 28532, 28533},
    {Source::Extended, 1, 0, 16, 28534, 28535, 28536},
    {Source::Extended, 1, 1, 17, 28537, 28538, 28539},
    {Source::Extended, 1, 2, 18, 28540, 28541, 28542},
    {Source::Extended, 1, 3, 19, 28543, 28544, 28545},
    {Source::Extended, 1, 4, 20, 28546, 28547, 28548},
    {Source::Extended, 1, 5, 21, 28549, 28550, 28551},
    {Source::Extended, 1, 6, 22, 28552, 28553, 28554},
    {Source::Extended, 1, 7, 23, 28555, 28556, 28557},
    {Source::Extended, 2, 0, 24, 28558, 28559, 28560},
    {Source::Extended, 2, 1, 25, 28649, 28650, 28651},
    {Source::Extended, 2, 2, 26, 28662, 28663, 28664},
    {Source::Extended, 2, 3, 27, 28665, 28666, 28667},
    {Source::Extended, 2, 4, 28, 28668, 28669, 28670},
    {Source::Extended, 2, 5, 29, 28671, 28672, 28673},
};

// Elements of DIAGER_EXT that count.
constexpr LONG kExtendedElements = 8;

// The type must match exactly: SafeArrayGetElement writes a whole element into the caller's single
// BYTE, and a wider element type would overrun it.
bool IsByteArray(const VARIANT& v) { return v.vt == (VT_ARRAY | VT_UI1) && v.parray; }

// An element of a byte array by its index as given; false when it cannot be read.
bool ArrayElement(const VARIANT& v, LONG index, BYTE& out)
{
    if (!IsByteArray(v))
        return false;
    LONG i = index;
    return SUCCEEDED(SafeArrayGetElement(v.parray, &i, &out));
}

}  // namespace

BYTE CQLM730DeviceStatus::ReadByte(const char* name)
{
    const OrvFDT::DevParam* p = m_bo.GetParameter(name);
    if (!p)
        return 0;
    OrvFDT::NumberValue n;
    // A number outside 0 to 255 counts as 0 and is not cut down: 256 or -1 reports no condition at
    // all.
    if (!OrvFDT::NumberFromVariant(p->variantvalue(), n) || !n.integral || n.i < 0 || n.i > 0xFF)
        return 0;
    return static_cast<BYTE>(n.i);
}

CString CQLM730DeviceStatus::Text(int id)
{
    CString text;
    // Without a resource manager the text stays empty, and the entry is still reported.
    if (OrvFDT::ResourceManager* manager = m_bo.GetResourceManager())
        manager->LoadString(id, text);
    return text;
}

int CQLM730DeviceStatus::GetAlarmLevel(int index)
{
    const OrvFDT::DevParam* p = m_bo.GetParameter("ALMLEVEL");
    BYTE level = 0;
    if (!p || !ArrayElement(p->variantvalue(), index, level))
        return 0;
    return level;
}

eStatusFlag CQLM730DeviceStatus::Evaluate(std::list<OrvFDT::DTMErrorDescription>& entries)
{
    if (!m_bo.IsOnline())
        return fdtStatusInvalid;
    // Only the low word is compared, so upper bits of the status do not matter. The single entry
    // made here replaces the whole table walk.
    if ((m_bo.GetCommunicationStatus() & 0xFFFF) == 0xFFFF) {
        OrvFDT::DTMErrorDescription e;
        e.number = 0;
        e.name = Text(kNoCommunicationText);
        e.currentLevel = 8;
        e.historicalLevel = 8;
        e.description = e.name;
        entries.push_back(e);
        return fdtStatusError;
    }

    const BYTE stat2 = ReadByte("STAT2");
    const BYTE current = ReadByte("DIAGER");
    const BYTE historical = ReadByte("DIAGER1");
    const OrvFDT::DevParam* extended = m_bo.GetParameter("DIAGER_EXT");
    // Zero-filled, so an element that cannot be read counts as no condition. A table pair may be 3
    // at most, as it reads bytes 2n and 2n + 1 of these eight.
    BYTE ext[kExtendedElements] = {};
    if (extended)
        for (LONG i = 0; i < kExtendedElements; ++i)
            ArrayElement(extended->variantvalue(), i, ext[i]);

    bool any = false;
    for (const Condition& c : kConditions) {
        // Leaving the loop is right only because the extended rows stand last in the table; a row
        // of another source placed after them would be lost.
        if (c.source == Source::Extended && !extended)
            break;
        const BYTE mask = static_cast<BYTE>(1u << c.bit);
        OrvFDT::DTMErrorDescription e;
        // The number is the bit's mask and not unique: bit 0 of DIAGER and bit 0 of every extended
        // pair all give 1.
        e.number = mask;
        if (c.source == Source::Stat2) {
            if (!(stat2 & mask))
                continue;
            e.currentLevel = c.level;
            e.historicalLevel = c.level;
        } else {
            const BYTE now = c.source == Source::Diager ? current : ext[2 * c.pair];
            const BYTE before = c.source == Source::Diager ? historical : ext[2 * c.pair + 1];
            // One entry covers both states. With DIAGER 0x10 and DIAGER1 0x00, the bit 4 row gets
            // ALMLEVEL element 4 as current level and kNoCondition as historical level.
            if (!((now | before) & mask))
                continue;
            e.currentLevel = (now & mask) ? GetAlarmLevel(c.level) : kNoCondition;
            e.historicalLevel = (before & mask) ? GetAlarmLevel(c.level) : kNoCondition;
        }
        e.name = Text(c.name);
        e.description = Text(c.description);
        e.action = Text(c.action);
        entries.push_back(e);
        any = true;
    }
    // Judged by the entries of this call, not by the list, which may already hold others.
    return any ? fdtStatusError : fdtStatusOk;
}

// ---- the business objects' hook and operation

template <class T, class Identity>
eStatusFlag QLM730Impl<T, Identity>::OnDTMBOGetDeviceStatus(std::list<OrvFDT::DTMErrorDescription>& entries,
                                                            CString)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return CQLM730DeviceStatus(*this).Evaluate(entries);
}

template <class T, class Identity>
int QLM730Impl<T, Identity>::GetAlarmLevel(int index)
{
    return CQLM730DeviceStatus(*this).GetAlarmLevel(index);
}

// The member templates are defined in this source file, so other sources can link to them only
// through these explicit instantiations. A further business object class needs its own pair.
template eStatusFlag QLM730Impl<QLM730, QLM730Identity>::OnDTMBOGetDeviceStatus(
    std::list<OrvFDT::DTMErrorDescription>&, CString);
template eStatusFlag QLM730Impl<QLM730I, QLM730IIdentity>::OnDTMBOGetDeviceStatus(
    std::list<OrvFDT::DTMErrorDescription>&, CString);
template int QLM730Impl<QLM730, QLM730Identity>::GetAlarmLevel(int);
template int QLM730Impl<QLM730I, QLM730IIdentity>::GetAlarmLevel(int);
