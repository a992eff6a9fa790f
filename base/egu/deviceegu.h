// Engineering-unit lists behind the unit combo boxes of the pages: named units, each a
// linear factor and offset over a base unit, with a current and a previous selection, an
// optional custom unit, and the conversion of a value from the previous to the current
// unit.
//
// A value in a unit is the value in the base unit times the unit's factor plus its offset.
// Every operation answers tfoDone or tfoFailed and never throws; lookups that fail leave
// their outputs unchanged.
#pragma once

#include "platform/mfc/collections.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/cstring.h"
#include "platform/mfc/object.h"

namespace OrvFDT {
class FDTXmtrDoc;
}

enum TypeFunctionOutcome {
    tfoDone = 0,
    tfoFailed = 1,
};

// One unit of a list.
class CEguInfo : public CObject {
public:
    CString m_strName;  // as given, letter case kept
    float m_fFactor = 1.0f;
    float m_fOffset = 0.0f;
    WORD m_wIndex = 0;  // position in the list
    int m_nCustom = 0;  // nonzero only for the custom unit
};

class CDeviceEgu : public CObject {
public:
    // 'doc' only leads to the framework's error object (AddCustom reports there).
    explicit CDeviceEgu(OrvFDT::FDTXmtrDoc* doc);
    ~CDeviceEgu() override;
    CDeviceEgu(const CDeviceEgu&) = delete;
    CDeviceEgu& operator=(const CDeviceEgu&) = delete;

    // Replaces the list with the names of string 'namesId' (with string 'namesId2'
    // appended when it is not 0), split at "~", and the factors and offsets given (no
    // offsets: 0). A string that cannot be loaded leaves the list as it was.
    virtual TypeFunctionOutcome Init(UINT namesId, const float* factors, int count, WORD defaultIndex,
                                     const float* offsets, UINT namesId2);
    // Replaces the list with 'count' units. When 'names' holds fewer than 'count' names the
    // units made so far stay and the answer is tfoFailed.
    virtual TypeFunctionOutcome Init(const CStringArray& names, const float* factors, int count, WORD defaultIndex,
                                     const float* offsets);
    // Adds the custom unit, or replaces it (there is at most one); a built-in unit's name is
    // refused with the error left in the framework's error object.
    virtual TypeFunctionOutcome AddCustom(const CString& name, float factor, float offset, bool select);
    // Lets the engineer edit the custom unit; the base list has no editor and answers 0.
    virtual int EditCustomEgu(CString& name, float& factor, float& offset);

protected:
    // The unit of that name (case and outer white space ignored).
    virtual TypeFunctionOutcome Get(const CString& name, WORD& index, float& factor, float& offset);

public:
    virtual TypeFunctionOutcome Get(WORD index, CString& name, float& factor, float& offset);
    // The current unit.
    virtual TypeFunctionOutcome Get(CString& name, float& factor, float& offset);
    // Every name in index order; the array is emptied first.
    virtual TypeFunctionOutcome Get(CStringArray& names);
    virtual TypeFunctionOutcome GetCustom(CString& name, WORD& index, float& factor, float& offset);
    virtual TypeFunctionOutcome GetSelection(CString& name);
    virtual WORD GetSelection();
    // 0xFFFF when there was none.
    virtual WORD GetPreviousSelection();
    virtual TypeFunctionOutcome SetSelection(const CString& name);
    virtual TypeFunctionOutcome SetSelection(WORD index);
    // Fills the combo box with the names in index order and selects the current unit.
    virtual TypeFunctionOutcome SetComboBoxEGUs(CComboBox* combo);

protected:
    // Replaces the fields of the unit at that index; its name-map entry stays where it was.
    virtual TypeFunctionOutcome SetAt(WORD index, const CString& name, float factor, float offset);
    virtual TypeFunctionOutcome GetDefault(CString& name, WORD& index, float& factor, float& offset);

public:
    // Converts a value from the previous unit to the current one. The selection stays, so
    // each value is rescaled once per selection change.
    TypeFunctionOutcome Rescale(float& value) const;

    static constexpr WORD kNoSelection = 0xFFFF;

protected:
    TypeFunctionOutcome ParseEguString(const CString& text, CStringArray& names);
    // The name-map key: lower case, outer white space removed.
    void MakeSuitableHashkey(CString& text);
    void Reset();

    // The unit at the current index (resolving the current unit when it is not set yet), or
    // null when the list has none there.
    CEguInfo* CurrentUnit();
    CEguInfo* UnitAt(WORD index) const;
    // Copies a unit's fields out (name and index when asked); tfoFailed, with nothing
    // changed, for no unit.
    static TypeFunctionOutcome CopyOut(const CEguInfo* unit, CString* name, WORD* index, float& factor,
                                       float& offset);
    void Select(CEguInfo* unit);

    WORD m_wCurrentIndex = 0;
    WORD m_wPreviousIndex = kNoSelection;
    WORD m_wDefaultIndex = 0;
    CEguInfo* m_pCurrentEgu = nullptr;
    CEguInfo* m_pCustomEgu = nullptr;
    CTypedPtrMap<CMapStringToPtr, CString, CEguInfo*> m_mapNames{10};
    CTypedPtrMap<CMapWordToOb, WORD, CEguInfo*> m_mapIndex{10};
    OrvFDT::FDTXmtrDoc* m_pDoc = nullptr;
};
