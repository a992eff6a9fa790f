// The configuration page "Alarm Mapping" (dialog 1080) of the fieldbus transmitter: the four
// field-diagnostics maps that assign each diagnostic condition to an NE 107 category, shown as
// a grid of check boxes, 18 condition rows by four maps, and written back as whole words.
//
// Row r (0 to 16) is bit r of a map, row 17 is bit 31; bits 17 to 30 are not shown and every
// apply writes them as 0. Each map is an element of its own under its map number (1 to 4),
// so a click marks only the map it changed.
#pragma once

#include "dtm/pages/X730ConfigPage.h"

class CX730AlarmMapPage : public CX730ConfigPage {
public:
    static constexpr UINT kDialogId = 1080;
    static constexpr int kMaps = 4;
    static constexpr int kRows = 18;

    explicit CX730AlarmMapPage(CQLM730Doc* doc);
    ~CX730AlarmMapPage() override;

    BOOL OnSetActive() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

    // Map 1 failure, 2 out of specification, 3 maintenance, 4 function check.
    static const char* MapParameter(int map);
    // The check box of map m, row r.
    static int CheckBox(int map, int row) { return 4230 + 20 * (map - 1) + row; }
    static DWORD RowMask(int row) { return row < 17 ? DWORD{1} << row : DWORD{1} << 31; }
    DWORD GetMap(int map) const;

    // The map's word again from its check boxes (those of the window, when there is one), its
    // element judged and marked.
    void RebuildMap(int map);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnClickMapBox(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    DWORD ComposeMap(int map) const;

    int m_nChecked[kMaps][kRows];
    // failure, out of specification, maintenance, function check
    unsigned long m_ulMap[kMaps];
};
