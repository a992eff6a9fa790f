// The configuration page "Output" (dialog 1010): how the transmitter turns its input into its
// output. The range values in the input unit, the damping, the output scaling (unit, free unit
// description, values at 100 % and 0 %, decimal places) and, in the HART set, the polling
// address and the loop current mode, the only values the page writes to the device itself (at
// once, on line).
//
// In auto-range mode the range values are not entered: the displacer page's range forces set
// them, and the page shows the displacer values they came from. The page tells the main
// presentation object when its output scaling changes.
#pragma once

#include "base/pages/TokenizedComboBox.h"
#include "dtm/pages/X730ConfigPage.h"
#include "platform/mfc/controls.h"

namespace OrvFDT {
class DTMPOStyleGuideDlg;
}
class QLM730POOCX;
class CX730DeviceEgu;

class CX730OutputPage : public CX730ConfigPage {
public:
    static constexpr UINT kDialogId = 1010;

    // The page host is the main presentation object; another host hears nothing of the page.
    CX730OutputPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host);
    ~CX730OutputPage() override;

    // ---- setters of the main presentation object; they work without a window as well
    // Auto-range mode: the input values from the sensor limits, in the input unit.
    void SetSensorLimits(float upperLimit, float lowerLimit);
    // Auto-range mode: one displacer text, 'which' 0 length, 1 lower range point, 2 measuring
    // length.
    void SetDisplacerValueText(float value, int which);
    // Auto-range mode: the range values from the displacer's range forces (N), written to the
    // document without change marks.
    void SetRangeFromForces(float upperForce, float lowerForce);
    // The input page's new unit or range: the range values start again from its range value
    // when the unit moved into or out of the pressure class, else they are scaled by its range
    // ratio and converted from its previous unit to its current one.
    void ConvertRangeUnit(CX730DeviceEgu* units);

    // ---- the page's operations
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg LRESULT OnPageVScroll(WPARAM wParam, LPARAM lParam);
    afx_msg void OnChangeUpperRange();
    afx_msg void OnChangeLowerRange();
    afx_msg void OnChangeDamping();
    afx_msg void OnClickLoopCurrentMode();
    afx_msg void OnChangePollingAddress();
    afx_msg void OnSelectOutputUnit();
    afx_msg void OnChangeOutputUnitDescription();
    afx_msg void OnChangeOutput100();
    afx_msg void OnChangeOutput0();
    afx_msg void OnChangeDecimals();

    DECLARE_MESSAGE_MAP()

private:
    bool AutoRange() const { return GetDoc()->m_bAutoRange != 0; }
    CString RangeModeText() const;
    // The displacer texts, the range, the input unit and the input values from the document.
    void ReadRangeValues();
    // Fills a page without a window from the document once before a hand-over.
    void PrepareHandOver();
    // The unit text of the output unit code: the description for the special unit, else the
    // unit box's item text.
    CString OutputUnitText();
    void ShowOutputUnitName(const CString& text);
    void NotifyOutputScaling(const CString& unitText);
    // The polling address and loop current mode that must reach the device at once; false when
    // any step of the chain failed (its error shown).
    bool WritePollingAndLoopCurrent();
    // After a failed chain: the former values back into the document, unmarked, and the page.
    void RestorePollingAndLoopCurrent(BYTE address, BYTE loopCurrentMode);

    QLM730POOCX* m_pPO;
    float m_fLowerInputValue;
    float m_fUpperInputValue;
    // Set when the main presentation object handed values over before the window existed:
    // the range, input and displacer values are not the document's until the pages are
    // applied, so the window's first fill keeps them.
    bool m_bHandedOver = false;
    CString m_strRangeMode;
    CString m_strInputUnit;
    CString m_strDisplacerLength;
    CString m_strDisplacerMeasuringLength;
    CString m_strDisplacerLowerRangePoint;
    CSpinButtonCtrl m_spinPollingAddress;
    int m_nLoopCurrentMode;
    BYTE m_byPollingAddress;
    float m_fDamping;
    float m_fLowerRange;
    float m_fUpperRange;
    CTokenizedComboBox m_cbOutputUnit;
    int m_nOutputUnit;
    CString m_strOutputUnitDescription;
    float m_fOutput100;
    float m_fOutput0;
    BYTE m_byOutputDecimals;
};
