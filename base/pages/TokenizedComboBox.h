// A drop-down list whose items each carry a numeric code, the code being what the device
// stores. It is filled from a coded list (code~text~code~text~, every field ending with a
// tilde), and its window text is the decimal code of the selected item, so that a dialog's
// integer exchange with the control reads and selects codes, never list positions.
#pragma once

#include "platform/mfc/collections.h"
#include "platform/mfc/controls.h"

class CTokenizedComboBox : public CComboBox {
public:
    CTokenizedComboBox();
    ~CTokenizedComboBox() override;

    // Fills the box from the coded list of a string resource (an id that does not load gives
    // an empty list).
    void Initialize(UINT stringId);
    // Fills the box from a coded list; called once the control is attached to its dialog
    // item, while the box is empty. Ends by selecting the item coded 249, if there is one.
    void Initialize(const CString& codedList);

    // The code of the current index; -1 when nothing is selected, the box is not filled or
    // the index has no code.
    int GetCurCode();
    // Selects the first item with the code and answers its position. -1 without a filled box
    // or window; the item count, changing nothing, when no item has the code.
    int SetCurCodeSel(UINT code);

protected:
    // Keeps the current index up to date: the box's own list and edit parts report the
    // user's choice by command messages.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // WM_GETTEXT answers the current code, WM_SETTEXT selects by code.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int m_nCurIndex;
    CArray<UINT, UINT>* m_pCodes;  // owned; the code of each list position
};
