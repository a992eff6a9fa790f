// The configuration page "Characterization" (dialog 281): the curve type and, for the custom
// curve type only, the table of up to 32 points (X, Y) of the custom curve, with the curve file
// that keeps one curve (.chr). C730CharacterizationPage serves HART and Beamlink2 (X in steps
// of 1/256 as the device holds it, Y a signed byte), C730CharacterizationFFPage FOUNDATION
// Fieldbus H1 (X and Y floats, the curve type editable only with the transducer block out of
// service).
//
// The base keeps the point texts and runs add, modify and delete; the pages keep the numeric
// curve, ordered by X with Y strictly ascending as well.
#pragma once

#include "base/pages/CharacterizationPage.h"

class C730CharacterizationPage : public CCharacterizationPage {
public:
    static constexpr UINT kDialogId = 281;
    static constexpr int kSlots = 32;
    static constexpr BYTE kCustomCurve = 253;

    explicit C730CharacterizationPage(OrvFDT::FDTXmtrDoc* doc);
    ~C730CharacterizationPage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

    int FindEntry() override;
    void InsertEntry() override;
    void DeleteEntry() override;
    int ValidAddValue() override;
    int ValidModifyValue() override;
    void OnAdd() override;
    void OnModify() override;
    void OnDelete() override;
    void OnLoad() override;
    void OnSave() override;

    // The curve as the page holds it (for the curve file and the tests).
    BYTE GetCurveType() const { return static_cast<BYTE>(m_nCurveType); }
    float GetX(int i) const { return m_fX[i]; }
    signed char GetY(int i) const { return m_cY[i]; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSelchangeCurveType();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateCurveIcons();
    // The pending point as the base's entered texts.
    void FormatPending();

    BYTE m_nTypeAtActivation = 0;
    float m_fX[kSlots] = {};
    signed char m_cY[kSlots] = {};
    float m_fPendingX = 0.0f;
    int m_nPendingY = 0;
    // A modify that the base turns back puts the point it took out in again.
    bool m_bModifying = false;
    float m_fTakenX = 0.0f;
    signed char m_cTakenY = 0;
    char m_szPendingX[kEnteredTextSize] = {};
    char m_szPendingY[kEnteredTextSize] = {};
};

class C730CharacterizationFFPage : public CCharacterizationPage {
public:
    static constexpr UINT kDialogId = 281;
    static constexpr int kSlots = 32;
    static constexpr BYTE kCustomCurve = 4;

    explicit C730CharacterizationFFPage(OrvFDT::FDTXmtrDoc* doc);
    ~C730CharacterizationFFPage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

    int FindEntry() override;
    void InsertEntry() override;
    void DeleteEntry() override;
    int ValidAddValue() override;
    int ValidModifyValue() override;
    void OnAdd() override;
    void OnModify() override;
    void OnDelete() override;
    void OnLoad() override;
    void OnSave() override;

    BYTE GetCurveType() const { return static_cast<BYTE>(m_nCurveType); }
    float GetX(int i) const { return m_fX[i]; }
    float GetY(int i) const { return m_fY[i]; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSelchangeCurveType();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateCurveIcons();
    void FormatPending();

    BYTE m_nTypeAtActivation = 0;
    float m_fX[kSlots] = {};
    float m_fY[kSlots] = {};
    float m_fPendingX = 0.0f;
    float m_fPendingY = 0.0f;
    bool m_bModifying = false;
    float m_fTakenX = 0.0f;
    float m_fTakenY = 0.0f;
    char m_szPendingX[kEnteredTextSize] = {};
    char m_szPendingY[kEnteredTextSize] = {};
};
