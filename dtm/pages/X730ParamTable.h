// The parameter-table binder of the table-driven pages (the two sensor pages and the displacer
// page). Each such page class has a static table with one row per device parameter: the
// parameter's name, the dialog control showing it, the kind of control and value, its display
// mode for each sensor type code and, for a combo box, its coded list. A page keeps one
// CDisplayCtrlRecord per row; the record holds the row's value, creates and binds its control
// on the page's first data exchange, settles the control's display mode from the sensor type
// code, and does the row's document read, document write and data exchange.
//
// The shared tables hold the HART kinds and lists. A page never patches a shared table: it
// works on its own copy (CDisplayCtrlTable), patched for its document's protocol before each
// use, so that pages of one class on documents of different protocols never see each other's
// kinds.
//
// Reads and writes of the rows show no error: a failed read keeps the record's value, a failed
// write is ignored.
#pragma once

#include <vector>

#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"
#include "platform/mfc/wnd.h"

namespace OrvFDT {
class FDTXmtrDoc;
}
class CDataExchange;
class CTokenizedComboBox;

// The sensor type codes a table knows; a code of this or more applies to no row.
inline constexpr int kTableSensorCodes = 19;

struct PageDescriptorRow {
    const char* pszParamName;  // null only in the end row
    int nCtrlId;
    int nKind;                         // a CDisplayCtrlRecord::Kind
    int nModes[kTableSensorCodes];     // a CDisplayCtrlRecord::Mode for each sensor type code
    int nListId;                       // coded list of a combo-box row; 0 for edit rows
};

// The shared tables, each ended by a row of zeros.
extern const PageDescriptorRow g_SASensorPageTable[];   // 9 rows
extern const PageDescriptorRow g_SBSensorPageTable[];   // 10 rows
extern const PageDescriptorRow g_DisplacerPageTable[];  // 11 rows

// The rows of a table up to the first row without a parameter name.
int CountTableRows(const PageDescriptorRow* table);
// Sets the kind and list of the protocol-dependent rows (MEATASK, EGUUSL, DENEGU): int codes
// with the fieldbus lists under FOUNDATION Fieldbus H1, byte codes with the HART lists under
// every other protocol. 'rows' is a page's own copy, ended by its end row.
void PatchTableForProtocol(PageDescriptorRow* rows, bool fieldbus);

class CDisplayCtrlRecord {
public:
    enum Kind : int {
        kindByteCode = 1,  // unsigned 8-bit code in a coded combo box
        kindIntCode = 2,   // int code in a coded combo box
        kindFloat = 3,     // float in an edit, "%.3f"
        kindInt = 4,       // int in an edit, "%d"
    };
    enum Mode : int {
        modeNotApplicable = 0,  // disabled, neither read nor written
        modeEditable = 1,
        modeReadOnly = 2,  // shown, neither read back nor written
    };
    // The forced mode that leaves each row its own.
    static constexpr int kNoForcedMode = -1;
    // The extra item of a combo box whose row does not apply, and the text of a kind-2 code
    // below zero (not set).
    static constexpr UINT kNotApplicableText = 27960;
    static constexpr UINT kNotSetText = 27961;

    CDisplayCtrlRecord();
    ~CDisplayCtrlRecord();
    CDisplayCtrlRecord(const CDisplayCtrlRecord&) = delete;
    CDisplayCtrlRecord& operator=(const CDisplayCtrlRecord&) = delete;

    // Points the record at its row (not owned).
    void SetRow(const PageDescriptorRow* row) { m_pRow = row; }
    const PageDescriptorRow* GetRow() const { return m_pRow; }

    // ---- the row's fields
    const char* GetParamName() const;
    int GetCtrlId() const;
    int GetKind() const;
    int GetListId() const;
    // The row's mode for a sensor type code; modeNotApplicable for a code outside the table.
    int GetModeFor(int code) const;
    bool AppliesTo(int code) const { return GetModeFor(code) != modeNotApplicable; }

    // ---- the values and the effective mode
    BYTE GetCode() const { return m_nCode; }
    int GetIntValue() const { return m_nValue; }
    float GetFloatValue() const { return m_fValue; }
    void SetFloatValue(float value) { m_fValue = value; }
    int GetMode() const { return m_nMode; }
    CWnd* GetControl() const { return m_pCtrl; }

    // The mode a control of this row takes: the forced mode where it is not kNoForcedMode and
    // the row applies to the code, otherwise the row's own mode for the code.
    int EffectiveMode(int code, int forcedMode) const;
    // Until the control is set up, makes the effective mode the one SetupControl will give,
    // so that a page whose window was never made writes only its editable rows. Once the
    // control is set up its mode stays.
    void SettleMode(int code, int forcedMode);

    // ---- the operations of the pages
    // Reads the row's parameter into the record, nothing for a row that does not apply to the
    // code; the document's result (a failed read keeps the value).
    bool LoadValue(int code, OrvFDT::FDTXmtrDoc* doc);
    // Writes the record's value into the document, only in modeEditable; the document's
    // result (false when nothing was written).
    bool StoreValue(int code, OrvFDT::FDTXmtrDoc* doc);
    // Fills a combo box (with the not-applicable item selected for a row that does not apply)
    // and sets the effective mode and the control's state.
    void SetupControl(int code, int forcedMode);
    // The row's data exchange: on the first exchange with a window, creates the control,
    // binds it and sets it up; then shows the value, or, when saving in modeEditable, takes the
    // control's value. Answers 1.
    int Exchange(CDataExchange* pDX, int code, int forcedMode);
    // The list position of a combo box (-1 when nothing is selected, for an edit row and
    // before the first exchange).
    int GetCurSel() const;
    // Deletes the control object.
    void DeleteControl();

private:
    bool IsComboRow() const;
    static void ShowCode(CTokenizedComboBox& box, UINT code);

    const PageDescriptorRow* m_pRow;
    BYTE m_nCode;
    int m_nValue;
    float m_fValue;
    CWnd* m_pCtrl;  // owned
    int m_nMode;
};

// A page's own table: a copy of its class's shared table, patched for the page's protocol,
// and one record per row pointing at the copy's rows.
class CDisplayCtrlTable {
public:
    explicit CDisplayCtrlTable(const PageDescriptorRow* sharedTable);
    CDisplayCtrlTable(const CDisplayCtrlTable&) = delete;
    CDisplayCtrlTable& operator=(const CDisplayCtrlTable&) = delete;

    int GetSize() const { return static_cast<int>(m_records.GetSize()); }
    CDisplayCtrlRecord& operator[](int i) { return m_records[i]; }
    const CDisplayCtrlRecord& operator[](int i) const { return m_records[i]; }
    // The record of a parameter, or null.
    CDisplayCtrlRecord* Find(const char* paramName);

    // Patches the copy for the document's protocol (HART kinds without a document).
    void PatchProtocol(OrvFDT::FDTXmtrDoc* doc);

private:
    std::vector<PageDescriptorRow> m_rows;  // the rows and the end row
    CArray<CDisplayCtrlRecord, CDisplayCtrlRecord&> m_records;
};
