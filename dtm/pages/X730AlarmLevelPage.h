// The configuration page "Alarm Level" (dialog 1023) of the HART transmitter: the NAMUR NE 107
// severity of each of the 32 alarm conditions, kept by the device in the 32 bytes of ALMLEVEL
// (index = condition, as the device status evaluation grades them). One picture button per
// condition steps it through none, failure, function check, out of specification and
// maintenance required; a legend of the five pictures is painted beside them.
//
// Conditions 0, 1, 2, 4, 8, 30 and 31 are not shown; they keep their levels and are written
// back with the others.
#pragma once

#include "dtm/pages/X730ConfigPage.h"
#include "framework/po/cisbitmap.h"

namespace OrvFDT {
class DTMPOStyleGuideDlg;
}

class CX730AlarmLevelPage : public CX730ConfigPage {
public:
    static constexpr UINT kDialogId = 1023;
    static constexpr int kConditions = 32;
    static constexpr int kLevels = 5;

    // The page host is not kept: the page tells no other page anything.
    CX730AlarmLevelPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host);
    ~CX730AlarmLevelPage() override;

    BOOL OnInitDialog() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

    // Page level 0 to 4 (none, failure, function check, out of specification, maintenance
    // required) of a condition, and the device codes they stand for.
    int GetLevel(int condition) const;
    static BYTE DeviceCode(int level);
    static int LevelOfCode(BYTE code);
    // The picture of a page level; a level outside 0 to 4 shows that of none.
    static UINT LevelBitmap(int level);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    // The one routine behind every button: with 'advance' the condition steps to its next
    // level and its element is judged and marked; either way the button shows its picture.
    void UpdateLevelButton(int condition, bool advance);
    // The five legend pictures in the rectangles of the hidden anchors 3448 to 3452.
    void DrawLegend(CDC* dc);

    afx_msg void OnClickLevelButton(UINT id);
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    int m_nLevel[kConditions];
    CBitmap m_bmpButton[kConditions];
    OrvFDT::CCISBitmap m_bmpLegend[kLevels];
};
