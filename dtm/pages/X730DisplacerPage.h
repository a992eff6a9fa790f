// The configuration page "Displacer" (dialog 1022): the fluids the displacer hangs in (density
// unit, upper and lower density), the displacer body (material, length, volume, weight,
// diameter, suspension length, lower range point, measuring length), a displacer code and the
// local gravity. Its eleven table parameters live in the records of the displacer table; the
// code and the gravity are members of their own.
//
// While the engineer types, the page shows what the data mean (X730DisplacerForces.h): the
// volume, the upper range point on the displacer, the weight force and the two range forces
// coloured against the sensor's weight limits and the minimum span, and a hint for the value
// just edited. In auto-range mode, leaving or applying the page hands the range forces and
// three lengths to the output page through the main presentation object.
#pragma once

#include "base/dialog/coloredit.h"
#include "dtm/pages/X730ConfigPage.h"
#include "dtm/pages/X730ParamTable.h"
#include "framework/po/cisbitmap.h"

namespace OrvFDT {
class DTMPOStyleGuideDlg;
}
class QLM730POOCX;

class CX730DisplacerPage : public CX730ConfigPage {
public:
    static constexpr UINT kDialogId = 1022;
    static constexpr int kRecordCount = 11;

    // Not editable: every row that applies is read-only. The page host is the main
    // presentation object; another host hears nothing of the page.
    CX730DisplacerPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host, bool editable);
    ~CX730DisplacerPage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    // Hands the forces and lengths on; the page can always be left.
    BOOL OnKillActive() override;
    void SetValues() override;
    // Writes also without a window, from the members and records as they stand.
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

    // ---- the calculation's steps; each reads its inputs from the controls' texts (without a
    // window, from the texts the controls would show)
    void UpdateDisplacerVolume();
    void UpdateMeasuringLength();
    void UpdateUpperRangePoint();
    void UpdateWeightForce();
    void UpdateRangeForces();
    // 'which': 0 UPDEN, 1 LOWDEN, 2 DISLEN, 3 DISPDIAM, 4 DISWEI, 5 DISP_LRP, 6 DISPMLEN.
    void ShowPlausibilityHint(int which);
    double ReadControlNumber(int ctrlId);

    // ---- what the last calculation left
    float GetWeightForce() const { return m_fWeightForce; }
    float GetReferenceForce() const { return m_fReferenceForce; }
    float GetLowerRangeForce() const { return m_fLowerRangeForce; }
    float GetUpperRangeForce() const { return m_fUpperRangeForce; }
    BYTE GetLowerOut() const { return m_byLowerOut; }
    BYTE GetUpperOut() const { return m_byUpperOut; }
    COLORREF GetLowerForceColour() const { return m_ctlLowerForce.GetTextColor(); }
    COLORREF GetUpperForceColour() const { return m_ctlUpperForce.GetTextColor(); }
    COLORREF GetUpperRangePointColour() const { return m_ctlUpperRangePoint.GetTextColor(); }
    const CString& GetCodeText() const { return m_strCode; }
    float GetGravity() const { return m_fGravity; }
    CDisplayCtrlRecord& Record(int row) { return m_records[row]; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnSelchangeDensityUnit();
    afx_msg void OnChangeUpperDensity();
    afx_msg void OnChangeLowerDensity();
    afx_msg void OnSelchangeDisplacerMaterial();
    afx_msg void OnChangeDisplacerLength();
    afx_msg void OnChangeDisplacerDiameter();
    afx_msg void OnChangeDisplacerWeight();
    afx_msg void OnChangeLowerRangePoint();
    afx_msg void OnChangeMeasuringLength();
    afx_msg void OnChangeGravity();
    afx_msg void OnChangeSuspensionLength();
    afx_msg void OnChangeDisplacerCode();
    afx_msg void OnChangeDisplacerVolume();
    afx_msg void OnSetfocusLowerRangeForce();
    afx_msg void OnSetfocusUpperRangeForce();
    afx_msg void OnKillfocusLowerRangeForce();
    afx_msg void OnKillfocusUpperRangeForce();
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    bool AutoRange() const { return GetDoc()->m_bAutoRange != 0; }
    int SensorCode() const { return GetDoc()->m_nSensorCode; }
    // The table set for the protocol in use.
    void PatchTable();
    // A table row's entry checked (3 decimals, 0 to 1.0E7) and marked; false when rejected.
    bool CheckEntry(int ctrlId);
    void ShowDensityUnit();
    void NotifyDisplacerValues();
    // The range forces in N, or in kg while a force edit has the focus; "------" when none.
    void ShowRangeForces();
    void SetForceUnits(const char* unit);
    // The text a control would show, for the calculation while the page has no window.
    CString ShownText(int ctrlId);
    int RowOf(int ctrlId) const;

    QLM730POOCX* m_pPO;
    int m_nForcedMode;
    CDisplayCtrlTable m_records;
    CString m_strCode;
    // The code text is the device's or the engineer's (not the placeholder of a failed read).
    bool m_bCodeKnown;
    float m_fGravity;
    float m_fWeightForce;
    float m_fReferenceForce;
    float m_fLowerRangeForce;
    float m_fUpperRangeForce;
    bool m_bRangeForcesComputed;
    float m_fMinSpan;
    // The weight limits as the last range-force calculation read them (0 when unreadable).
    float m_fLowerWeightLimit;
    float m_fUpperWeightLimit;
    BYTE m_byLowerOut;
    BYTE m_byUpperOut;
    bool m_bForcesInKg;
    OrvFDT::CCISBitmap m_bmpDisplacer;
    CColorEdit m_ctlUpperRangePoint;
    CColorEdit m_ctlLowerForce;
    CColorEdit m_ctlUpperForce;
};
