// The document's diagnosis operations: the status bytes in one buffer, the configured level of
// each diagnosis condition, and the worst level of the status items of the navigation tree.
#include <algorithm>
#include <cstring>

#include "dtm/core/CQLM730Doc.h"

namespace {

// Navigation items whose level the document keeps.
constexpr int kOverviewItem = 41;
constexpr int kStatusViewItem = 56;
constexpr int kExtStatusViewItem = 57;

// Room for the ALMLEVEL bytes. The highest index read below is 24 + 5 = 29, and GetAlarmMapLevels
// writes just the first 18 entries.
constexpr int kLevelArraySize = 32;
// Starting value of the worst-level search. Level bytes below 4, such as the zeros of an unread
// parameter, cannot lower it.
constexpr int kNoCondition = 4;

// Buffer bytes of the status buffer.
constexpr int kStat2 = 1;
constexpr int kDiager = 2;
constexpr int kNamurStatus = 4;
constexpr int kExtended = 5;  // the three extended pairs (current, historical) from here
// Same index as kDiager: the HART and fieldbus layouts overlay one buffer, so an index has meaning
// only together with the protocol that filled it.
constexpr int kDiagnosis = 2; // fieldbus: DIAGNOSIS from here

bool Bit(BYTE value, int bit) { return (value >> bit) & 1; }

// Reads a byte-array parameter into buffer[capacity]; the bytes of the value beyond its own
// length are zero, so a short value leaves nothing stale behind.
bool ReadBytes(CQLM730Doc& doc, const char* name, BYTE* buffer, int capacity)
{
    // In: the room in the buffer; out: the length of the value, from which the zero fill starts. A
    // 6-byte DIAGER_EXT read with capacity 11 gets 5 zero bytes behind it.
    int length = capacity;
    if (!doc.GetVariableBuffer(name, buffer, &length))
        return false;
    std::fill(buffer + length, buffer + capacity, BYTE(0));
    return true;
}

}  // namespace

BOOL CQLM730Doc::ReadDiagnosticStatus(BYTE* buffer, bool reload)
{
    if (!buffer)
        return FALSE;
    const bool hart = IsRunningWithHART();
    const bool fieldbus = IsRunningWithFFh1();
    if (reload) {
        // With this return code a reload is refused before a request is made, and the buffer stays
        // untouched.
        if (GetCommReturnCode() == 0xFFFF)
            return FALSE;
        CStringArray names;
        if (hart) {
            for (const char* n : {"STAT1", "STAT2", "DIAGER", "DIAGER1", "NAMURSTATUS", "DIAGER_EXT"})
                names.Add(CString(n));
        } else if (fieldbus) {
            names.Add(CString("DIAGNOSIS"));
        }
        if (names.GetSize() > 0 && !LoadDeviceParameters(names, true, true))
            return FALSE;
    }
    if (hart) {
        // The position in the name list is the buffer index, so the order must match kStat2,
        // kDiager and kNamurStatus. A failed read leaves the bytes before it already written.
        int i = 0;
        for (const char* n : {"STAT1", "STAT2", "DIAGER", "DIAGER1", "NAMURSTATUS"})
            if (!GetVariable(n, &buffer[i++]))
                return FALSE;
        return ReadBytes(*this, "DIAGER_EXT", buffer + kExtended, kDiagnosticStatusSize - kExtended) ? TRUE : FALSE;
    }
    if (fieldbus) {
        // DIAGNOSIS starts at byte 2, so the two bytes ahead of it are cleared here.
        buffer[0] = 0;
        buffer[1] = 0;
        return ReadBytes(*this, "DIAGNOSIS", buffer + kDiagnosis, kDiagnosticStatusSize - kDiagnosis) ? TRUE : FALSE;
    }
    // With neither protocol nothing is written; GetItemDiagnosisLevel passes a zeroed buffer,
    // which then reads as no condition.
    return TRUE;
}

COLORREF CQLM730Doc::GetDiagnosisLevelColor(int level)
{
    switch (level) {
    case 5: return RGB(100, 150, 255);
    case 6: return RGB(255, 255, 128);
    case 7: return RGB(254, 128, 64);
    case 8: return RGB(255, 50, 0);
    case 9: return RGB(255, 255, 255);
    default: return RGB(200, 255, 200);
    }
}

void CQLM730Doc::GetAlarmMapLevels(BYTE* levels, DWORD failMap, DWORD checkMap, DWORD offSpecMap,
                                   DWORD maintenanceMap)
{
    if (!levels)
        return;
    for (int i = 0; i < kAlarmMapLevels; ++i) {
        // The last entry, 17, stands for bit 31; entries 0 to 16 stand for the bit of their own
        // number.
        const DWORD bit = DWORD(1) << (i == kAlarmMapLevels - 1 ? 31 : i);
        // Tested from the worst level down, so a bit set in several maps takes the highest one:
        // bit 3 in both failMap and maintenanceMap gives levels[3] = 8.
        levels[i] = (failMap & bit)      ? 8
                    : (checkMap & bit)   ? 7
                    : (offSpecMap & bit) ? 6
                    : (maintenanceMap & bit) ? 5
                                             : 4;
    }
}

int CQLM730Doc::GetItemDiagnosisLevel(int item, int part)
{
    const bool fieldbus = IsRunningWithFFh1();
    const bool hart = IsRunningWithHART();

    // Unreadable maps, levels and status bytes count as zero: no condition.
    BYTE L[kLevelArraySize] = {};
    if (fieldbus) {
        DWORD maps[4] = {};
        const char* names[4] = {"FD_FAIL_MAP", "FD_CHECK_MAP", "FD_OFFSPEC_MAP", "FD_MAINT_MAP"};
        for (int i = 0; i < 4; ++i)
            GetVariable(names[i], &maps[i]);
        GetAlarmMapLevels(L, maps[0], maps[1], maps[2], maps[3]);
    } else {
        ReadBytes(*this, "ALMLEVEL", L, kLevelArraySize);
    }
    // What a failed read did not reach stays zero.
    BYTE s[kDiagnosticStatusSize] = {};
    ReadDiagnosticStatus(s, false);

    int level = kNoCondition;
    auto raise = [&](bool condition, int value) {
        if (condition)
            level = std::max(level, value);
    };
    // DIAGNOSIS byte n of the fieldbus.
    auto diag = [&](int byte, int bit) { return Bit(s[kDiagnosis + byte], bit); };

    switch (item) {
    case kExtStatusViewItem:
        if (!fieldbus) {
            // The steps of 2 pick the current byte of each pair. Their bits use L[8] to L[15],
            // L[16] to L[23] and L[24] to L[29].
            for (int bit = 0; bit < 8; ++bit) {
                raise(Bit(s[kExtended], bit), L[8 + bit]);
                raise(Bit(s[kExtended + 2], bit), L[16 + bit]);
            }
            for (int bit = 0; bit < 6; ++bit)
                raise(Bit(s[kExtended + 4], bit), L[24 + bit]);
        }
        m_nExtStatusLevel = level;
        return level;
    case kStatusViewItem:
        if (fieldbus) {
            if (m_nFirmwareRevision == 8) {
                // Each rule names a DIAGNOSIS byte, its bit and an index into L. {2, 0, 2} tests
                // bit 0 of buffer byte 4 and raises L[2]. Two rules share L[12].
                static const struct {
                    int byte, bit, level;
                } kRules[] = {{0, 3, 0},  {1, 7, 1},  {2, 0, 2},  {2, 1, 3},  {2, 2, 4},  {2, 5, 5},
                              {2, 4, 6},  {2, 6, 7},  {2, 7, 8},  {1, 1, 9},  {1, 5, 10}, {1, 3, 11},
                              {0, 4, 12}, {1, 4, 12}, {1, 0, 13}, {0, 5, 14}, {0, 6, 15}};
                for (const auto& r : kRules)
                    raise(diag(r.byte, r.bit), L[r.level]);
            }
        } else {
            // These two conditions have fixed levels; ALMLEVEL does not influence them.
            raise(Bit(s[kStat2], 3), 7);
            raise(Bit(s[kStat2], 2), 6);
            // Bit 1 of the diagnosis byte is no condition of its own.
            for (int bit : {0, 2, 3, 4, 5, 6, 7})
                raise(Bit(s[kDiager], bit), L[bit]);
        }
        m_nStatusLevel = level;
        return level;
    case kOverviewItem:
        switch (part) {
        // Parts 0 to 2 return their own level and leave m_nOverviewLevel alone; other parts fall
        // through to the whole-item result.
        case 0:
            if (fieldbus) {
                raise(diag(0, 4), L[12]);
            } else {
                raise(Bit(s[kDiager], 4), L[4]);
                raise(Bit(s[kExtended], 0), L[8]);
                for (int bit = 2; bit <= 5; ++bit)
                    raise(Bit(s[kExtended + 4], bit), L[24 + bit]);
            }
            return level;
        case 1:
            raise(fieldbus ? diag(0, 6) : Bit(s[kDiager], 6), fieldbus ? L[15] : L[6]);
            return level;
        case 2:
            raise(fieldbus ? diag(0, 5) : Bit(s[kDiager], 5), fieldbus ? L[14] : L[5]);
            return level;
        default:
            break;
        }
        // On HART the status byte alone decides. A value without a case, such as 3, counts as
        // failure.
        if (hart) {
            switch (s[kNamurStatus]) {
            case 0: level = 4; break;
            case 1: level = 5; break;
            case 8: level = 8; break;
            case 16: level = 6; break;
            case 32: level = 7; break;
            default: level = 8; break;
            }
        } else if (fieldbus) {
            bool active = false;
            for (const char* n : {"FD_FAIL_ACTIVE", "FD_CHECK_ACTIVE", "FD_OFFSPEC_ACTIVE", "FD_MAINT_ACTIVE"}) {
                DWORD bits = 0;
                // GetVariable stands left of active, so each of the four parameters is read even
                // after one has matched.
                active = (GetVariable(n, &bits) && (bits & 0x80000000u)) || active;
            }
            raise(active, L[17]);
            // Takes the result of the last status view evaluation, so that item has to be
            // evaluated first for a current overview.
            level = std::max(level, m_nStatusLevel);
        }
        m_nOverviewLevel = level;
        return level;
    default:
        return kNoCondition;
    }
}
