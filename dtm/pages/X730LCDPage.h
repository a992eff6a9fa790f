// The configuration page "LCD" (dialog 1044): the transmitter's local display. Its
// configuration byte LCDCFG is chosen through three radio groups (the third only on the
// fieldbus), its contrast LCDCTRAST is a whole number from 0 to 100, and a picture previews
// the display for the chosen combination.
//
// LCDCFG: bit 4 the first choice, bits 0 to 3 the second (0, 1 or 2; a higher value reads
// as 2), bit 5 set when the third choice is 0. Bits 6 and 7 are written as 0.
#pragma once

#include "dtm/pages/X730ConfigPage.h"
#include "framework/po/cisbitmap.h"

class CX730LCDPage : public CX730ConfigPage {
public:
    static constexpr UINT kDialogId = 1044;
    static constexpr int kPreviewCount = 12;

    explicit CX730LCDPage(CQLM730Doc* doc);
    ~CX730LCDPage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void SetValues() override;
    // Writes the two parameters from the members also while the page has no window.
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

    // The picture the preview shows now, and the bitmap of a preview index (0 to 11).
    int GetPreviewIndex() const { return m_nPreviewIndex; }
    static UINT PreviewBitmap(int index);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnClickFirstChoice();
    afx_msg void OnClickSecondChoice();
    afx_msg void OnClickThirdChoice();
    afx_msg void OnChangeContrast();
    afx_msg void OnPaint();

    // The preview's bitmap at the top-left corner of the hidden anchor 3466, natural size.
    void DrawPreview(CDC* dc);

    DECLARE_MESSAGE_MAP()

private:
    void UpdatePreviewIndex();
    // After a radio click: the new preview, the page painted again with its background.
    void ShowPreview();

    int m_nFirstChoice;
    int m_nSecondChoice;
    int m_nThirdChoice;
    int m_nContrast;
    BYTE m_byConfig;
    int m_nPreviewIndex;
    OrvFDT::CCISBitmap m_bmpPreview;
};
