// The base of the characterization (linearisation curve) pages: a curve-type selector, a
// two-column table of the curve's points as texts, edit fields with spin buttons for the point
// being edited, and Add, Modify, Delete, Load and Save. The base keeps the point texts, the
// enabling rules and the add, modify and delete flow; a deriving page keeps the numeric curve
// and supplies the checks and the file handling through the hooks (FindEntry to ValidModifyValue,
// OnLoad, OnSave). It fills the entered texts with the point to add or modify before it runs
// the base's OnAdd or OnModify.
#pragma once

#include "base/pages/TokenizedComboBox.h"
#include "framework/po/dtmpopropertypage.h"
#include "platform/mfc/controls.h"

class CCharacterizationPage : public OrvFDT::DTMPOPropertyPage {
public:
    // The table holds at most this many points; a point text at most kPointTextSize - 1
    // characters.
    static constexpr int kTablePoints = 64;
    static constexpr int kPointTextSize = 10;
    static constexpr int kEnteredTextSize = 20;

    // The maximum and minimum number of points govern the enabling of Add and Delete; the
    // maximum (at most kTablePoints) is also the add limit until a deriving page sets its own.
    CCharacterizationPage(OrvFDT::FDTXmtrDoc* doc, short maxPoints, short minPoints);
    ~CCharacterizationPage() override;

    BOOL OnInitDialog() override;
    void SetValues() override;
    void UpdateDocument() override;
    // The opening with the code of the custom curve type: the columns, the rows, the spins.
    virtual BOOL OnInitDialog(BYTE customCurveCode);

    // ---- hooks of the deriving page
    // Non-zero when the entered X exists already; sets the action position (the insert
    // position, or the row of the equal X).
    virtual int FindEntry();
    // Puts the entered point into the numeric curve at the action position.
    virtual void InsertEntry();
    // Takes the point at the action position out of the numeric curve.
    virtual void DeleteEntry();
    // Non-zero: the entered point may be added; the selected point may be replaced.
    virtual int ValidAddValue();
    virtual int ValidModifyValue();
    virtual void OnAdd();
    virtual void OnModify();
    virtual void OnDelete();
    virtual void OnLoad();
    virtual void OnSave();

    // Enables the editing controls for a custom curve, disables them for any other.
    void EnableCustomCurveCtrl();
    BOOL GetModified() const { return m_bModified; }
    void SetModified(BOOL modified) { m_bModified = modified; }

    int GetPointCount() const { return m_nPointCount; }
    int GetSelectedRow() const { return m_nSelectedRow; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    afx_msg void EditValues(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnValueChange();
    DECLARE_MESSAGE_MAP()

    CTokenizedComboBox m_cbCurveType;
    int m_nCurveType = 0;
    CListCtrl m_lcPoints;
    CButton m_btnAdd;
    CButton m_btnModify;
    CButton m_btnDelete;
    CButton m_btnLoad;
    CButton m_btnSave;
    int m_nPointCount = 0;
    int m_nAddLimit = 0;
    CSpinButtonCtrl m_spinX;
    CSpinButtonCtrl m_spinY;
    CEdit m_editX;
    CEdit m_editY;
    int m_nMaxPoints;
    int m_nMinPoints;
    char m_szXText[kTablePoints][kPointTextSize] = {};
    char m_szYText[kTablePoints][kPointTextSize] = {};
    char m_szEnteredX[kEnteredTextSize] = {};
    char m_szEnteredY[kEnteredTextSize] = {};
    CString m_strXEdit;
    CString m_strYEdit;
    float m_fXLower = 0.0f;
    float m_fXUpper = 100.0f;
    float m_fYLower = 0.0f;
    float m_fYUpper = 100.0f;
    int m_nSelectedRow = -1;
    int m_nActionPos = -1;
    int m_nCustomCurveCode = 0;
    BOOL m_bCustom = FALSE;
    BOOL m_bModified = FALSE;
    BOOL m_bInitialised = FALSE;

private:
    // The add checks and their messages; true when the add may go on.
    bool AddAllowed();
    // Steps of an add that passed its checks: the curve, the texts, the row.
    void AddAt();
    bool HasValidSelection() const { return m_nSelectedRow >= 0 && m_nSelectedRow < m_nPointCount; }
    void FillTable();
    void ClearSelectionMarks();
    void SelectRow(int row);
    void Message(UINT id, const char* argument = nullptr);
    // Both edit fields and both spins.
    void EnableEdits(bool enable);
};
