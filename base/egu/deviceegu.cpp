/*
 * Manages a device's table of units, each with a name, factor and offset, and converts values from
 * the previously selected unit to the current one. Init fills the table and AddCustom keeps at
 * most one custom unit beside the built-in ones. Two maps lead to the same records: the index map
 * owns them, the name map only points to them under a lower-case, trimmed key. Selections pass
 * through Select, which remembers the index being left, and Rescale relies on that pair, so it
 * belongs after a selection.
 */
#include "base/egu/deviceegu.h"

#include <memory>
#include <new>

#include "framework/errors/fdtappinfo.h"
#include "framework/resources/tildelist.h"
#include "platform/mfc/exceptions.h"

namespace {

// A built-in unit's name was given to AddCustom.
constexpr UINT kIdsCustomNameTaken = 34416;
// The custom unit could not be made.
constexpr UINT kIdsCustomFailed = 34327;

// Leaves the text in the error record reached through the document. AddCustom clears that record
// on entry, so what it holds afterwards belongs to that call.
void SetConfigError(OrvFDT::FDTXmtrDoc* doc, UINT textId)
{
    CString text;
    text.LoadString(textId);
    OrvFDT::GetAppInfo(doc)->GetErrorInstance()->_SetError(0, text, true);
}

}  // namespace

CDeviceEgu::CDeviceEgu(OrvFDT::FDTXmtrDoc* doc) : m_pDoc(doc) {}

CDeviceEgu::~CDeviceEgu() { Reset(); }

TypeFunctionOutcome CDeviceEgu::Init(UINT namesId, const float* factors, int count, WORD defaultIndex,
                                     const float* offsets, UINT namesId2)
{
    try {
        CString text;
        if (!text.LoadString(namesId))
            return tfoFailed;
        if (namesId2 != 0) {
            CString second;
            if (!second.LoadString(namesId2))
                return tfoFailed;
            // The strings are joined with nothing between them, so a separator needed at the joint
            // must be part of one of them.
            text += second;
        }
        CStringArray names;
        if (ParseEguString(text, names) != tfoDone)
            return tfoFailed;
        // The table is first touched here: if loading or parsing the names fails, the earlier
        // units and selection remain.
        return Init(names, factors, count, defaultIndex, offsets);
    } catch (CException* e) {
        // A caught MFC exception must be released with Delete. Exceptions of both kinds end as
        // tfoFailed and do not reach the caller.
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return tfoFailed;
}

TypeFunctionOutcome CDeviceEgu::Init(const CStringArray& names, const float* factors, int count, WORD defaultIndex,
                                     const float* offsets)
{
    // Tested before Reset, so this failure keeps the old table. A count of 0 needs no factors and
    // leaves an empty table with tfoDone.
    if (count > 0 && !factors)
        return tfoFailed;
    try {
        Reset();
        m_wDefaultIndex = defaultIndex;
        for (int i = 0; i < count; ++i) {
            // Checked before the unit is made, so a short name list leaves nothing half-built:
            // the units before i stay, and the current unit only if it is one of them.
            if (names.GetSize() < i + 1)
                return tfoFailed;
            const WORD index = static_cast<WORD>(i);
            auto unit = std::make_unique<CEguInfo>();
            unit->m_fFactor = factors[i];
            unit->m_fOffset = offsets ? offsets[i] : 0.0f;
            unit->m_strName = names[i];
            unit->m_wIndex = index;
            CString key = unit->m_strName;
            MakeSuitableHashkey(key);
            // The index map owns the records (Reset deletes through it), so it takes each first.
            m_mapIndex.SetAt(index, unit.get());
            CEguInfo* entered = unit.release();
            // If two names give the same key, the later unit wins the lookup by name; the earlier
            // one can still be reached by its index.
            m_mapNames.SetAt(key, entered);
            // The previous index is set as well, so a Rescale before any selection converts from
            // the default unit to itself. If no unit has the default index, the current index
            // stays 0 from Reset and CurrentUnit falls back to that unit.
            if (index == defaultIndex) {
                m_pCurrentEgu = entered;
                m_wCurrentIndex = defaultIndex;
                m_wPreviousIndex = defaultIndex;
            }
        }
        return tfoDone;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return tfoFailed;
}

TypeFunctionOutcome CDeviceEgu::AddCustom(const CString& name, float factor, float offset, bool select)
{
    OrvFDT::GetAppInfo(m_pDoc)->GetErrorInstance()->_ClearError();
    try {
        CString key = name;
        MakeSuitableHashkey(key);
        CEguInfo* existing = nullptr;
        if (m_mapNames.Lookup(key, existing)) {
            // A name already in the table is either a built-in unit, which must not be changed, or
            // the custom one, which gets its new factor and offset in place and keeps its index.
            if (!existing->m_nCustom) {
                SetConfigError(m_pDoc, kIdsCustomNameTaken);
                return tfoFailed;
            }
            existing->m_fFactor = factor;
            existing->m_fOffset = offset;
            if (!m_pCustomEgu)
                m_pCustomEgu = existing;
            if (select)
                Select(existing);
            return tfoDone;
        }

        auto unit = std::make_unique<CEguInfo>();
        unit->m_strName = name;
        unit->m_fFactor = factor;
        unit->m_fOffset = offset;
        unit->m_nCustom = 1;
        // A new custom unit takes the old one's place, else it goes behind the last unit.
        CEguInfo* old = m_pCustomEgu;
        // Indexes run from 0 without gaps, so the count is the next free one: after five built-in
        // units (0 to 4) the custom unit gets 5. Another name later takes 5 again, and the list
        // does not grow.
        unit->m_wIndex = old ? old->m_wIndex : static_cast<WORD>(m_mapIndex.GetCount());
        // Replaces the old record's pointer in the owning map, so from here only 'old' leads to
        // that record and it must be deleted below.
        m_mapIndex.SetAt(unit->m_wIndex, unit.get());
        CEguInfo* added = unit.release();
        if (old) {
            CString oldKey = old->m_strName;
            MakeSuitableHashkey(oldKey);
            m_mapNames.RemoveKey(oldKey);
            // Moves the selection to the new record before the old one is deleted, or
            // m_pCurrentEgu would point to freed memory. The current index stays right because the
            // new unit has taken over the old index.
            if (m_pCurrentEgu == old)
                m_pCurrentEgu = added;
            delete old;
        }
        m_pCustomEgu = added;
        m_mapNames.SetAt(key, added);
        if (select)
            Select(added);
        return tfoDone;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    SetConfigError(m_pDoc, kIdsCustomFailed);
    return tfoFailed;
}

int CDeviceEgu::EditCustomEgu(CString& name, float& factor, float& offset)
{
    (void)name;
    (void)factor;
    (void)offset;
    return 0;
}

TypeFunctionOutcome CDeviceEgu::Get(const CString& name, WORD& index, float& factor, float& offset)
{
    CString key = name;
    MakeSuitableHashkey(key);
    CEguInfo* unit = nullptr;
    // The result needs no test: a failed lookup leaves unit null, which CopyOut answers with
    // tfoFailed.
    m_mapNames.Lookup(key, unit);
    return CopyOut(unit, nullptr, &index, factor, offset);
}

TypeFunctionOutcome CDeviceEgu::Get(WORD index, CString& name, float& factor, float& offset)
{
    return CopyOut(UnitAt(index), &name, nullptr, factor, offset);
}

TypeFunctionOutcome CDeviceEgu::Get(CString& name, float& factor, float& offset)
{
    return CopyOut(CurrentUnit(), &name, nullptr, factor, offset);
}

TypeFunctionOutcome CDeviceEgu::Get(CStringArray& names)
{
    names.RemoveAll();
    const INT_PTR count = m_mapIndex.GetCount();
    // Goes by index and not through the map's own iteration, which has no defined order, so a
    // name's position in the array is its unit's index. On failure the names added so far remain.
    for (INT_PTR i = 0; i < count; ++i) {
        const CEguInfo* unit = UnitAt(static_cast<WORD>(i));
        if (!unit)
            return tfoFailed;
        names.Add(unit->m_strName);
    }
    return tfoDone;
}

TypeFunctionOutcome CDeviceEgu::GetCustom(CString& name, WORD& index, float& factor, float& offset)
{
    return CopyOut(m_pCustomEgu, &name, &index, factor, offset);
}

TypeFunctionOutcome CDeviceEgu::GetSelection(CString& name)
{
    const CEguInfo* unit = CurrentUnit();
    if (!unit)
        return tfoFailed;
    name = unit->m_strName;
    return tfoDone;
}

WORD CDeviceEgu::GetSelection() { return m_wCurrentIndex; }

WORD CDeviceEgu::GetPreviousSelection() { return m_wPreviousIndex; }

TypeFunctionOutcome CDeviceEgu::SetSelection(const CString& name)
{
    CString key = name;
    MakeSuitableHashkey(key);
    CEguInfo* unit = nullptr;
    if (!m_mapNames.Lookup(key, unit))
        return tfoFailed;
    Select(unit);
    return tfoDone;
}

TypeFunctionOutcome CDeviceEgu::SetSelection(WORD index)
{
    CEguInfo* unit = UnitAt(index);
    if (!unit)
        return tfoFailed;
    Select(unit);
    return tfoDone;
}

TypeFunctionOutcome CDeviceEgu::SetComboBoxEGUs(CComboBox* combo)
{
    if (!combo)
        return tfoFailed;
    combo->ResetContent();
    const INT_PTR count = m_mapIndex.GetCount();
    for (INT_PTR i = 0; i < count; ++i) {
        const CEguInfo* unit = UnitAt(static_cast<WORD>(i));
        if (!unit)
            return tfoFailed;
        const int added = combo->AddString(unit->m_strName);
        if (added == CB_ERR || added == CB_ERRSPACE)
            return tfoFailed;
    }
    // The selection is set by position, which matches the unit index only if the box keeps the
    // order of adding; a sorting combo box would select another unit.
    combo->SetCurSel(m_wCurrentIndex);
    return tfoDone;
}

TypeFunctionOutcome CDeviceEgu::SetAt(WORD index, const CString& name, float factor, float offset)
{
    CEguInfo* unit = UnitAt(index);
    if (!unit)
        return tfoFailed;
    unit->m_strName = name;
    unit->m_fFactor = factor;
    unit->m_fOffset = offset;
    return tfoDone;
}

TypeFunctionOutcome CDeviceEgu::GetDefault(CString& name, WORD& index, float& factor, float& offset)
{
    // Uses the index given to Init, which later selections do not change.
    return CopyOut(UnitAt(m_wDefaultIndex), &name, &index, factor, offset);
}

TypeFunctionOutcome CDeviceEgu::Rescale(float& value) const
{
    // Same fallback as CurrentUnit, but without storing the pointer, as this method is const.
    const CEguInfo* current = m_pCurrentEgu ? m_pCurrentEgu : UnitAt(m_wCurrentIndex);
    if (!current || m_wPreviousIndex == kNoSelection)
        return tfoFailed;
    const CEguInfo* previous = UnitAt(m_wPreviousIndex);
    if (!previous || previous->m_fFactor == 0.0f)
        return tfoFailed;
    // Undoes the previous unit, then applies the current one. From factor 1, offset 0 to factor
    // 1.8, offset 32, the value 100 becomes 100 * 1.8 + 32 = 212. A zero factor was excluded above
    // because of the division. Each call converts again, so call it once per value after a
    // selection.
    value = (value - previous->m_fOffset) / previous->m_fFactor * current->m_fFactor + current->m_fOffset;
    return tfoDone;
}

TypeFunctionOutcome CDeviceEgu::ParseEguString(const CString& text, CStringArray& names)
{
    OrvFDT::ParseTildeString(text, names);
    return tfoDone;
}

// Every name lookup and entry must pass through this, so that "mBar " and "mbar" lead to the same
// unit.
void CDeviceEgu::MakeSuitableHashkey(CString& text)
{
    text.MakeLower();
    text.Trim();
}

void CDeviceEgu::Reset()
{
    m_wCurrentIndex = 0;
    m_wDefaultIndex = 0;
    // Both pointers refer to records deleted below, so they are cleared with them.
    m_pCurrentEgu = nullptr;
    m_pCustomEgu = nullptr;
    if (m_mapNames.GetCount() || m_mapIndex.GetCount()) {
        // The name map owns nothing and is simply emptied; the records are deleted once each
        // through the index map, whose own entries go last.
        m_mapNames.RemoveAll();
        POSITION pos = m_mapIndex.GetStartPosition();
        while (pos) {
            WORD index = 0;
            CEguInfo* unit = nullptr;
            m_mapIndex.GetNextAssoc(pos, index, unit);
            delete unit;
        }
        m_mapIndex.RemoveAll();
    }
}

TypeFunctionOutcome CDeviceEgu::CopyOut(const CEguInfo* unit, CString* name, WORD* index, float& factor,
                                        float& offset)
{
    // A null unit stands for "not found" in all the getters, and the caller's variables then keep
    // their values. Null name or index pointers mark results the caller does not want.
    if (!unit)
        return tfoFailed;
    if (name)
        *name = unit->m_strName;
    if (index)
        *index = unit->m_wIndex;
    factor = unit->m_fFactor;
    offset = unit->m_fOffset;
    return tfoDone;
}

CEguInfo* CDeviceEgu::CurrentUnit()
{
    // The pointer is null when Init met no unit with the default index; the first use then looks
    // up the current index and keeps the result.
    if (!m_pCurrentEgu)
        m_pCurrentEgu = UnitAt(m_wCurrentIndex);
    return m_pCurrentEgu;
}

CEguInfo* CDeviceEgu::UnitAt(WORD index) const
{
    CEguInfo* unit = nullptr;
    return m_mapIndex.Lookup(index, unit) ? unit : nullptr;
}

void CDeviceEgu::Select(CEguInfo* unit)
{
    // Must be saved before the current index is overwritten. Selecting the current unit again
    // makes both indexes equal, and Rescale then converts between identical units. The unit must
    // not be null.
    m_wPreviousIndex = m_wCurrentIndex;
    m_wCurrentIndex = unit->m_wIndex;
    m_pCurrentEgu = unit;
}
