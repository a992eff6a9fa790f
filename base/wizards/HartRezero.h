// The rezero wizard: the zero point of the measurement, by one of three methods chosen with a
// radio group: rezero (the device takes the present input as its zero), correction (the zero
// moved by a signed number of hundredths with a spin control) and offset (a special offset
// mode the device may allow). The class lays out and steps the page, reads the zero values
// from the device, turns correction changes into new zero values in the document and provides
// the rezero write; the action button belongs to the derived wizard.
//
// Dialog 261, or 256 (the plain wizard page, without the method controls) when the zero
// values are not to be read; controls the template lacks are left alone.
#pragma once

#include "base/wizards/OrvOperationWizard.h"
#include "platform/gdi/gdiobj.h"

class CHartRezero : public COrvOperationWizard {
    DECLARE_DYNAMIC(CHartRezero)
public:
    explicit CHartRezero(OrvFDT::FDTXmtrDoc* pDoc, int readZero = 1);
    ~CHartRezero() override;

    BOOL OnInitDialog() override;
    int NextStep(int step) override;
    void Abort() override;

    // The rezero write over the bus in use; stepNext or stepError.
    virtual int DoRezero();
    // Nonzero in the factory variant: the factory zero point and the factory-only items.
    virtual int getFactory();

    // 2236, 2225 or 2235 in bold, the other two in the normal font.
    void SetBoldText(int id);
    // Reads the zero values of the device and shows them; always 1.
    int ReadPhysZero(int factory);
    // At firmware revision 5 the correction starts again from 0.
    void DoReset();

    int GetOption() const { return m_nOption; }
    int GetCorrection() const { return m_nCorrection; }
    int GetPreviousCorrection() const { return m_nPrevCorrection; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    afx_msg void OnOptionChanged();
    afx_msg void OnCorrectZeroPoint();
    DECLARE_MESSAGE_MAP()

private:
    int FirmwareRevision() const;
    // Shows, hides, enables or disables the controls of the list the template has.
    void Show(std::initializer_list<int> ids, bool show);
    void Enable(std::initializer_list<int> ids, bool enable);
    void SetText(int id, const CString& text);
    void MethodPage();
    void BuildFonts();

    CString m_strMode;
    int m_nOption = 0;
    int m_bReadZero;
    int m_nCorrection = 0;
    int m_nPrevCorrection = 0;
    CSpinButtonCtrl m_spin;
    int m_bInitialised = 0;
    CFont m_normalFont;
    CFont m_boldFont;
    int m_nBoldLabel = 0;  // the label SetBoldText made bold, 0 for none
};
