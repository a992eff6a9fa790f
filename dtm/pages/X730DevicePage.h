// The configuration page "Exterior" (dialog 1014): what the local display shows (DISPLAY) and
// whether the local keys work (LKEYS), each chosen from a coded list of the protocol and, for
// the display, of the electronics variant. The page keeps its values in the two boxes only.
#pragma once

#include "base/pages/TokenizedComboBox.h"
#include "dtm/pages/X730ConfigPage.h"

class CX730DevicePage : public CX730ConfigPage {
public:
    static constexpr UINT kDialogId = 1014;
    // Coded lists of the display box: fieldbus, HART variant code 1, any other HART variant.
    static constexpr UINT kDisplayListFieldbus = 28613;
    static constexpr UINT kDisplayListVariant1 = 28642;
    static constexpr UINT kDisplayListHart = 28507;
    // Coded lists of the key box.
    static constexpr UINT kKeyListFieldbus = 28614;
    static constexpr UINT kKeyListHart = 28508;

    explicit CX730DevicePage(CQLM730Doc* doc);
    ~CX730DevicePage() override;

    BOOL OnInitDialog() override;
    // Fills the display box anew from the list that applies now, keeping the entry shown.
    BOOL OnSetActive() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnSelectDisplay();
    afx_msg void OnSelectKeys();

    DECLARE_MESSAGE_MAP()

private:
    UINT DisplayList() const;
    UINT KeyList() const;
    // Selects a list position (-1: none) so that the box's own record of its selection, from
    // which it answers its code, follows.
    static void SelectPosition(CTokenizedComboBox& box, int position);
    // The entry to show for a text shown before: the one equal to it (case ignored), else the
    // first that begins with it, searched from position 1 on with position 0 last; -1 for none.
    static int FindEntry(CTokenizedComboBox& box, const CString& text);

    CTokenizedComboBox m_cbDisplay;
    CTokenizedComboBox m_cbKeys;
};
