// The configuration page "Input" (dialog 1009): the sensor type and measuring task (set on the
// sensor pages, shown here only), the upper sensor limit with its unit, and the input unit and
// input range value, the input at 100 % of the measuring range.
//
// The page owns the input unit list. When the engineer leaves or applies the page after
// changing the unit or the range value, the page brings the list up to date (range ratio, new
// range, kind of unit change) and hands it to the output page through the main presentation
// object, so that the output page converts its range values once per change.
#pragma once

#include "base/pages/TokenizedComboBox.h"
#include "dtm/pages/X730ConfigPage.h"
#include "dtm/pages/X730DeviceEgu.h"

namespace OrvFDT {
class DTMPOStyleGuideDlg;
}
class QLM730POOCX;

class CX730InputPage : public CX730ConfigPage {
public:
    static constexpr UINT kDialogId = 1009;
    static constexpr int kNoUnit = -1;

    // The page host is the main presentation object; another host hears nothing of the page.
    CX730InputPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host);
    ~CX730InputPage() override;

    // How the output page treats a unit change, both codes taken as 8-bit HART codes (below 13:
    // pressure): 0 the same unit, 1 within the other units, 2 out of them into pressure, 3 out
    // of pressure, 4 within pressure.
    static int GetConversionKind(int previousCode, int newCode);

    // ---- setters of the main presentation object; they work without a window as well
    void SetSensorType(int code);
    void SetMeasuringTask(int code);
    // Auto-range mode: the input range value follows the upper limit in the selected unit.
    // Nothing is handed to the output page.
    void SetSensorLimits(float upperLimit, float lowerLimit);

    // ---- the page's operations
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

    // Hands the unit list to the output page when the unit or range value changed since the
    // last hand-over.
    void ApplyInputRangeChange();

    const CX730DeviceEgu& UnitList() const { return *m_pEgu; }
    int InputUnitCode() const { return m_nInputUnit; }
    float InputRangeValue() const { return m_fInputRange; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnCloseUpInputUnit();
    afx_msg void OnSelectInputUnit();
    afx_msg void OnChangeInputRange();

    DECLARE_MESSAGE_MAP()

private:
    bool AutoRange() const { return GetDoc()->m_bAutoRange != 0; }
    // The range ratio; 1 where the former range was 0, so nothing infinite reaches the output
    // page or the device.
    float RangeFactor() const;
    // The input unit's name: the unit box's current item, or the list text of the code while
    // the page has no window.
    CString InputUnitName();
    // Selects a kept code in a filled box while the page has a window.
    void ShowCode(CTokenizedComboBox& box, int code);

    QLM730POOCX* m_pPO;
    CTokenizedComboBox m_cbSensorType;
    CTokenizedComboBox m_cbMeasuringTask;
    int m_nSensorType;
    int m_nMeasuringTask;
    float m_fUpperSensorLimit;
    CString m_strSensorLimitUnit;
    CTokenizedComboBox m_cbInputUnit;
    int m_nInputUnit;
    float m_fInputRange;
    int m_nPreviousUnit;
    float m_fPreviousRange;
    CX730DeviceEgu* m_pEgu;
};
