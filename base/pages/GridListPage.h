// What the three grid list pages share (the device status list, the parameter list and the
// link-object list): a status page of the framework holding the grid control 1003 of its
// template, the two cell writers with their colour rules, the update switch around a fill,
// the business object reached through the document's presentation object, the re-layout on
// WM_SIZE and printing through the grid.
#pragma once

#include "OrvFdt2.h"
#include "base/pages/GridCtrl.h"
#include "framework/po/dtmpostatusdlg.h"
#include "platform/com/combstr.h"
#include "platform/com/comptr.h"

// Background colours the cell writers know (the Windows layout: red in the low byte); each
// implies a text colour (SetCellValue).
enum ENM_BACK_COLOR : DWORD {
    BACK_LIGHT_GREY = RGB(229, 229, 229),    // editable value cells
    BACK_IVORY = RGB(244, 243, 234),         // ordinary data cells
    BACK_BUTTON_FACE = RGB(236, 233, 216),   // the header row and key cells
    BACK_LIGHT_YELLOW = RGB(250, 247, 131),  // a value missing or differing
    BACK_RED = RGB(255, 0, 0),
    BACK_LIGHT_PINK = RGB(255, 193, 255),
    BACK_PINK = RGB(255, 117, 255),
    BACK_GREY = RGB(214, 214, 214),
    BACK_ORANGE = RGB(255, 126, 64),
};

// The text colour that goes with a background: black on the first five, light grey on the
// others and on any colour not in the list.
COLORREF GridTextColour(DWORD background);

class CGridListPage : public OrvFDT::DTMPOStatusDlg {
public:
    ~CGridListPage() override;

    BOOL OnInitDialog() override;
    // Prints the table through the grid, or refuses with text 119 while the frame does not
    // allow private dialogs; the arguments are not used.
    void PrintWnd(HWND window, SIZE size) override;

    // The general cell writer: the cell is unlocked before its text changes, gets the colour
    // and its text colour, and is locked unless editable.
    void SetCellValue(double row, double column, CString& text, ENM_BACK_COLOR colour, int editable);
    // The value-cell writer: light grey when editable, ivory when not, black text; the status
    // is not used.
    void SetCellParamValue(double row, double column, CString& text, paramStatus status, int editable);

    bool IsGridReady() const { return m_bGridReady; }

protected:
    CGridListPage(OrvFDT::FDTXmtrDoc* doc, UINT dlgId);

    // The business object of the document's presentation object, held for one operation, with
    // the presentation object's OCX id that goes first in every call.
    class BOAccess {
    public:
        explicit BOAccess(OrvFDT::FDTXmtrDoc* doc);
        explicit operator bool() const { return m_bo != nullptr; }
        IDtmOrvBO* operator->() const { return m_bo; }
        BSTR Ocx() const { return m_ocx; }

    private:
        CComPtr<IDtmOrvBO> m_bo;
        CComBSTR m_ocx;
    };

    // The update switch on for a fill; Restore (or the end of the scope, whichever comes
    // first) passes the kept state back and finishes the layout, so every way out of a fill
    // leaves the switch as it was.
    class UpdateSwitch {
    public:
        explicit UpdateSwitch(CGridCtrl& grid) : m_grid(grid), m_kept(grid.SetUpdateSwitch(TRUE)) {}
        ~UpdateSwitch() { Restore(); }
        UpdateSwitch(const UpdateSwitch&) = delete;
        UpdateSwitch& operator=(const UpdateSwitch&) = delete;
        void Restore();

    private:
        CGridCtrl& m_grid;
        BOOL m_kept;
        bool m_restored = false;
    };

    // The opening of every InitGrid, for its duration: ResetGrid, the update switch on, the
    // business object and GetNParameters; false when there is no business object or the count
    // fails (InitGrid ends then, the switch given back).
    class Opening {
    public:
        explicit Opening(CGridListPage& page);
        explicit operator bool() const { return m_ok; }

    private:
        struct Reset {
            explicit Reset(CGridCtrl& grid) { grid.ResetGrid(); }
        } m_reset;

    public:
        UpdateSwitch fill;
        BOAccess bo;
        short count = 0;

    private:
        bool m_ok;
    };

    // Sets the grid up and fills it for the first time; the grid is ready when it completes.
    virtual void InitGrid() = 0;
    // The page's column widths for a grid of that width (after the grid moved), before the
    // layout is finished.
    virtual void LayoutColumns(int width) = 0;
    // Before PrintGrid: the widths of the printout.
    virtual void SetPrintWidths() {}

    void DoDataExchange(CDataExchange* pDX) override;

    // Titles in BACK_BUTTON_FACE, not editable, from column 'first' on.
    void WriteTitles(const char* const* titles, int count, int first);
    // Weighted columns from 'first' on: each gets its weight times the width less the reserve
    // over the sum of the weights, truncated toward zero. With recount, only while the
    // column's number is below the grid's column count, read again after each column.
    void SetWeightedWidths(int first, const double* weights, int count, int width, int reserve, bool recount);
    void SetWidth(int firstColumn, int lastColumn, LONG width);
    // The style and range objects of the grid when they answer their interfaces, else null
    // (the formatting that needs them is skipped).
    CComPtr<IDispatch> StyleObject();
    CComPtr<IDispatch> RangeObject();
    // One cell: unlocked first when it reads locked, then its text, background and text colour,
    // then locked or not.
    void WriteCell(double row, double column, LPCTSTR text, COLORREF back, COLORREF fore, bool lock);

    afx_msg void OnSize(UINT nType, int cx, int cy);
    // Event 46 of the grid: printing ended.
    virtual void OnPrintDone(UINT code, IDispatch* grid);

    CGridCtrl m_grid;
    bool m_bGridReady = false;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};
