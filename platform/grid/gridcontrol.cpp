/*
 * Implements the grid as a windowed COM control driven by late-bound calls. Invoke passes a call
 * to Call, which handles the table-wide members and leaves the rest to CellCall; both read
 * arguments through GridArgs and work on m_model, and visible changes go through Changed, which
 * repaints unless the update switch holds it. Callers fetch style and range objects, fill them
 * through their own Invoke and hand them back, where PartOf recognises them. Window messages cover
 * painting and typing, and printing lays the same model out on a printer DC. The functions at the
 * end reach a grid through its window handle.
 */
#include "platform/grid/gridcontrol.h"

#include <algorithm>
#include <map>

#include "platform/com/atlctl.h"
#include "platform/com/atlobject.h"
#include "platform/com/builtincontrol.h"
#include "platform/com/comptr.h"
#include "platform/com/comvariant.h"
#include "platform/com/oleauto.h"
#include "platform/gdi/wingdi.h"
#include "platform/grid/gridargs.h"
#include "platform/grid/griddraw.h"
#include "platform/win32/platlog.h"
#include "platform/win32/useractions.h"
#include "platform/win32/useragent.h"

namespace orvplat::grid {

namespace {

// How the grid recognises its own style and range objects among the dispatch objects it is
// handed.
inline constexpr IID IID_GridPart = {0x7F5520CF, 0x8F5D, 0x417A, {0xB7, 0x64, 0xE0, 0x87, 0xC4, 0x5D, 0x8D, 0x3A}};

// The private side of the style and range objects. Each object answers non-null from one of the
// two methods, which is how the grid tells them apart. The pointers lead into the object itself,
// so they are good only while it is held.
struct GridPart : public IUnknown {
    virtual CellStyle* Style() = 0;
    virtual CellRange* Range() = 0;
};

// Answers the object itself, as every member of the style and range objects does.
HRESULT AnswerSelf(IDispatch* self, VARIANT* result)
{
    // The reference added here belongs to the caller's variant. A caller that wants no result gets
    // S_OK and no reference.
    if (result) {
        VariantInit(result);
        result->vt = VT_DISPATCH;
        result->pdispVal = self;
        self->AddRef();
    }
    return S_OK;
}

// Collects style settings over several calls, each taking one argument and answering the object,
// so calls can be chained. Nothing reaches the table until the grid is asked to apply the style.
class GridStyleObject : public PlainDispatch,
                        public GridPart,
                        public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(GridStyleObject)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY_IID(IID_GridStyle, IDispatch)
    COM_INTERFACE_ENTRY_IID(IID_GridPart, GridPart)
    END_COM_MAP()

    CellStyle* Style() override { return &m_style; }
    CellRange* Range() override { return nullptr; }

    STDMETHOD(Invoke)(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override
    {
        GridArgs args(params);
        HRESULT hr = args.Expect(1);
        if (FAILED(hr))
            return hr;
        switch (dispid) {
        case kStyleHeader: {
            bool header = false;
            if (FAILED(hr = args.Flag(0, header)))
                return hr;
            // The sets flag records that the header value was given at all, which keeps "set to
            // false" apart from "never set". The marker below works the same way.
            m_style.setsHeader = true;
            m_style.header = header;
            break;
        }
        case kStyleMarker: {
            LONG code = 0;
            if (FAILED(hr = args.Integer(0, code)))
                return hr;
            m_style.setsMarker = true;
            m_style.marker = static_cast<UINT>(code);
            break;
        }
        default: return DISP_E_MEMBERNOTFOUND;
        }
        return AnswerSelf(this, result);
    }

private:
    CellStyle m_style;
};

// Holds one cell range, replaced as a whole by each successful call, so the last call decides what
// the grid will work on.
class GridRangeObject : public PlainDispatch,
                        public GridPart,
                        public CComObjectRootEx<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(GridRangeObject)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY_IID(IID_GridRange, IDispatch)
    COM_INTERFACE_ENTRY_IID(IID_GridPart, GridPart)
    END_COM_MAP()

    CellStyle* Style() override { return nullptr; }
    CellRange* Range() override { return &m_range; }

    STDMETHOD(Invoke)(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override
    {
        GridArgs args(params);
        const UINT count = dispid == kRangeCells ? 4 : 2;
        // An unknown member is refused before the arguments are counted, so the caller sees the
        // right error instead of a wrong count.
        if (dispid != kRangeCells && dispid != kRangeRows && dispid != kRangeRowCells)
            return DISP_E_MEMBERNOTFOUND;
        HRESULT hr = args.Expect(count);
        int v[4] = {0, 0, 0, 0};
        // The numbers are gathered in v first; if one fails to convert, m_range keeps its earlier
        // value.
        for (UINT i = 0; SUCCEEDED(hr) && i < count; ++i)
            hr = args.Index(i, v[i]);
        if (FAILED(hr))
            return hr;
        switch (dispid) {
        case kRangeCells: m_range = CellRange{v[0], v[1], v[2], v[3]}; break;
        case kRangeRows: m_range = CellRange{v[0], 0, v[1], GridModel::kMaxColumns}; break;
        // Here the second number is a count of cells: 3 and 5 give row 3, columns 0 to 4.
        default: m_range = CellRange{v[0], 0, v[0], v[1] - 1}; break;
        }
        return AnswerSelf(this, result);
    }

private:
    CellRange m_range;
};

template <class T>
HRESULT NewPart(VARIANT* result)
{
    CComObject<T>* part = nullptr;
    if (HRESULT hr = CComObject<T>::CreateInstance(&part); FAILED(hr))
        return hr;
    // A new CComObject starts with a count of zero, so it is held while the answer is built. After
    // the Release the variant's reference is the one left, or the object is destroyed when there
    // is no result.
    part->AddRef();
    const HRESULT hr = AnswerSelf(part, result);
    part->Release();
    return hr;
}

// Answers the private side of a dispatch object, or null for a null object or one of another kind.
// The pointer is borrowed and must not outlive the caller's hold on the object.
GridPart* PartOf(IDispatch* object)
{
    GridPart* part = nullptr;
    if (object && SUCCEEDED(object->QueryInterface(IID_GridPart, reinterpret_cast<void**>(&part))))
        part->Release();  // the caller holds the object
    return part;
}

class GridControl;

// The control itself. It keeps the table, the cell that typing goes to, and counters of paints,
// layouts and print jobs that State hands out.
class GridControl : public CComControl<GridControl>,
                    public PlainDispatch,
                    public IOleObjectImpl<GridControl>,
                    public IOleInPlaceObjectWindowlessImpl<GridControl>,
                    public IViewObjectExImpl<GridControl>,
                    public IConnectionPointContainerImpl<GridControl>,
                    public IProvideClassInfo2Impl<&CLSID_Grid, &DIID_GridEvents>,
                    public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<GridControl, &CLSID_Grid> {
public:
    GridControl()
    {
        // Asks for a real window even when the container could host the control without one;
        // painting, typing and the lookup by handle all use m_hWnd.
        m_bWindowOnly = true;
        AddConnectionPoint(DIID_GridEvents);
    }

    BEGIN_COM_MAP(GridControl)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IOleObject)
    COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
    COM_INTERFACE_ENTRY(IOleInPlaceObject)
    COM_INTERFACE_ENTRY(IOleWindow)
    COM_INTERFACE_ENTRY(IViewObjectEx)
    COM_INTERFACE_ENTRY(IViewObject2)
    COM_INTERFACE_ENTRY(IViewObject)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    END_COM_MAP()

    using ControlBase = CComControl<GridControl>;
    BEGIN_MSG_MAP(GridControl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnButtonDown)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    CHAIN_MSG_MAP(ControlBase)
    END_MSG_MAP()

    void FinalRelease()
    {
        // Sinks are dropped first and the site last, since deactivation in place may still need
        // the site.
        UnadviseAll();
        IOleInPlaceObject_InPlaceDeactivate();
        m_spClientSite.Release();
    }

    HRESULT OnDraw(ATL_DRAWINFO& di) override
    {
        if (!di.prcBounds)
            return S_OK;
        // The bounds arrive as a RECTL, a separate type from the RECT that DrawGrid takes, so they
        // are copied field by field.
        const RECT bounds{di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
        DrawGrid(di.hdcDraw, m_model, bounds);
        return S_OK;
    }

    STDMETHOD(Invoke)(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override
    {
        // The result is made empty first, so members that answer nothing, and calls that fail,
        // still leave a valid variant.
        if (result)
            VariantInit(result);
        // Methods and property reads are accepted alike; a call flagged purely as a property write
        // is refused.
        if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
            return DISP_E_MEMBERNOTFOUND;
        return Call(dispid, GridArgs(params), result);
    }

    void State(GridState& out) const
    {
        // The model is copied, so the snapshot does not follow later changes to the grid.
        // TypeIntoCell relies on this to compare before and after.
        out.model = m_model;
        out.updateSwitch = m_updateSwitch;
        out.paints = m_paints;
        out.suppressedPaints = m_suppressedPaints;
        out.finishLayouts = m_finishLayouts;
        out.setupOptions = m_setupOptions;
        std::copy(std::begin(m_viewArea), std::end(m_viewArea), std::begin(out.viewArea));
        out.printJobs = m_printJobs;
        out.printOutcomes = m_printOutcomes;
    }

    bool CellRectOf(int row, int column, RECT& out)
    {
        // Without a window there is neither a client area nor a DC to measure with, so no cell has
        // a place.
        if (!m_hWnd)
            return false;
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        HDC dc = ::GetDC(m_hWnd);
        const bool found = CellRect(dc, m_model, client, row, column, out);
        ::ReleaseDC(m_hWnd, dc);
        return found;
    }
    bool IsEditing(int row, int column) const { return m_editRow == row && m_editColumn == column; }

private:
    HRESULT Call(DISPID dispid, const GridArgs& args, VARIANT* result);
    HRESULT CellCall(DISPID dispid, const GridArgs& args, VARIANT* result);
    // The table changed: it is painted again unless the update switch holds the paint.
    void Changed()
    {
        // Nothing is queued while the switch is on. Turning it off calls Changed as well, and that
        // one repaint shows everything changed in the meantime.
        if (!m_updateSwitch)
            FireViewChange();
    }
    LONG Print();
    bool PrintPages(HDC dc);
    void FitRows(const CellRange& range);

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        // The entry from window to grid lasts until OnDestroy erases it, so the table keeps no
        // pointer for a destroyed window.
        ControlWindows<GridControl>()[m_hWnd] = this;
        // Left unhandled so that the message goes on to the base class through the chained map.
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        ControlWindows<GridControl>().erase(m_hWnd);
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        if (!m_updateSwitch) {
            ++m_paints;
            return ControlBase::OnPaint(msg, wParam, lParam, bHandled);
        }
        ++m_suppressedPaints;
        PAINTSTRUCT ps{};
        // Even a suppressed paint must validate the window, or the system would keep sending
        // WM_PAINT. A non-zero wParam means that the sender supplied a DC, so there is no update
        // region to settle here.
        if (!wParam) {
            ::BeginPaint(m_hWnd, &ps);
            ::EndPaint(m_hWnd, &ps);
        }
        return 0;
    }
    // A click picks the cell that typing goes to.
    LRESULT OnButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
    {
        // The cast to short keeps the sign of coordinates left of or above the window: 0xFFFF
        // becomes -1, not 65535.
        const int x = static_cast<short>(LOWORD(lParam));
        const int y = static_cast<short>(HIWORD(lParam));
        // Cleared before the search, so a click outside the cells leaves none picked and later
        // typing goes nowhere.
        m_editRow = m_editColumn = -1;
        // Row 0 is the header and the data rows run from 1 to RowCount, hence the inclusive end.
        // The second condition ends the outer loop once the inner one has found a cell.
        for (int r = 0; r <= m_model.RowCount() && m_editRow < 0; ++r) {
            for (int c = 0; c < m_model.ColumnCount(); ++c) {
                RECT cell{};
                // Left and top edges belong to the cell, right and bottom edges do not, so a point
                // on a shared border picks one cell.
                if (CellRectOf(r, c, cell) && x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom) {
                    m_editRow = r;
                    m_editColumn = c;
                    break;
                }
            }
        }
        return 0;
    }
    LRESULT OnChar(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        // With no cell picked both indices are -1, and the null test below drops the character.
        Cell* cell = m_model.At(m_editRow, m_editColumn);
        if (!cell || cell->locked)
            return 0;
        if (wParam == VK_BACK) {
            if (!cell->text.empty()) {
                // Erase one character, not one byte of it.
                size_t end = cell->text.size() - 1;
                // UTF-8 continuation bytes have the form 10xxxxxx. For the bytes C3 A9 the loop
                // starts on A9, steps back to C3 and stops, and both are erased.
                while (end > 0 && (static_cast<unsigned char>(cell->text[end]) & 0xC0) == 0x80)
                    --end;
                cell->text.erase(end);
            }
        } else if (wParam >= 0x20) {
            // Text arrives one byte per message, so a character of several bytes is complete only
            // after its last one. Control codes other than backspace add nothing.
            cell->text += static_cast<char>(wParam);
        }
        Changed();
        return 0;
    }

    GridModel m_model;
    bool m_updateSwitch = false;
    int m_paints = 0;
    int m_suppressedPaints = 0;
    int m_finishLayouts = 0;
    // One entry of four numbers per set call: the pair that serves as key, then two flags as 1.0
    // or 0.0. Entries are appended and never replaced, so a pair can occur more than once.
    std::vector<std::vector<double>> m_setupOptions;
    LONG m_viewArea[4] = {0, 0, 0, 0};
    int m_printJobs = 0;
    std::vector<LONG> m_printOutcomes;
    // The cell that typing goes to; -1 in both means none.
    int m_editRow = -1;
    int m_editColumn = -1;
};

HRESULT GridControl::Call(DISPID dispid, const GridArgs& args, VARIANT* result)
{
    HRESULT hr = S_OK;
    switch (dispid) {
    case kGridReset:
        if (FAILED(hr = args.Expect(0)))
            return hr;
        m_model.Reset();
        // The picked cell is forgotten along with the old table, so typing needs a new click.
        m_editRow = m_editColumn = -1;
        Changed();
        return S_OK;
    case kGridSetUpdateSwitch: {
        bool on = false;
        if (FAILED(hr = args.Expect(1)) || FAILED(hr = args.Flag(0, on)))
            return hr;
        // The old state is answered so that a caller can put it back afterwards, which lets nested
        // updates work.
        const bool previous = m_updateSwitch;
        m_updateSwitch = on;
        if (result) {
            result->vt = VT_BOOL;
            result->boolVal = previous ? VARIANT_TRUE : VARIANT_FALSE;
        }
        Changed();
        return S_OK;
    }
    case kGridSetRowCount:
    case kGridSetColumnCount: {
        int n = 0;
        if (FAILED(hr = args.Expect(1)) || FAILED(hr = args.Index(0, n)))
            return hr;
        // The model decides whether the size is acceptable; a refusal is reported as an overflow
        // and triggers no repaint.
        const bool done = dispid == kGridSetRowCount ? m_model.SetRowCount(n) : m_model.SetColumnCount(n);
        if (!done)
            return DISP_E_OVERFLOW;
        Changed();
        return S_OK;
    }
    case kGridGetRowCount:
    case kGridGetColumnCount:
        if (FAILED(hr = args.Expect(0)))
            return hr;
        if (result) {
            // Counts are answered as doubles, though the model keeps whole numbers.
            result->vt = VT_R8;
            result->dblVal = dispid == kGridGetRowCount ? m_model.RowCount() : m_model.ColumnCount();
        }
        return S_OK;
    case kGridColumnWidth: {
        int first = 0, last = 0;
        bool get = false;
        // The fourth argument chooses between reading and writing. It is read before the third,
        // which is a by-reference target when reading and a plain number when writing.
        if (FAILED(hr = args.Expect(4)) || FAILED(hr = args.Index(0, first)) || FAILED(hr = args.Index(1, last)) ||
            FAILED(hr = args.Flag(3, get)))
            return hr;
        // A read answers the width of the first column alone; the last column counts only when
        // setting.
        if (get)
            return args.PutInteger(2, m_model.Width(first));
        LONG width = 0;
        if (FAILED(hr = args.Integer(2, width)))
            return hr;
        m_model.SetWidth(first, last, width);
        Changed();
        return S_OK;
    }
    case kGridSetViewArea:
        if (FAILED(hr = args.Expect(4)))
            return hr;
        for (UINT i = 0; i < 4; ++i)
            if (FAILED(hr = args.Integer(i, m_viewArea[i])))
                return hr;
        return S_OK;
    case kGridSetupOption: {
        double a = 0, b = 0;
        bool c = false, d = false, get = false;
        if (FAILED(hr = args.Expect(5)) || FAILED(hr = args.Number(0, a)) || FAILED(hr = args.Number(1, b)) ||
            FAILED(hr = args.Flag(4, get)))
            return hr;
        if (get) {
            // The last options set for that pair of numbers.
            for (auto it = m_setupOptions.rbegin(); it != m_setupOptions.rend(); ++it) {
                // Searching from the newest entry makes the latest setting win. A pair that was
                // never set answers false for both flags.
                if ((*it)[0] == a && (*it)[1] == b) {
                    c = (*it)[2] != 0;
                    d = (*it)[3] != 0;
                    break;
                }
            }
            if (FAILED(hr = args.PutFlag(2, c)))
                return hr;
            return args.PutFlag(3, d);
        }
        if (FAILED(hr = args.Flag(2, c)) || FAILED(hr = args.Flag(3, d)))
            return hr;
        m_setupOptions.push_back({a, b, c ? 1.0 : 0.0, d ? 1.0 : 0.0});
        return S_OK;
    }
    case kGridFinishLayout: {
        double mode = 0;
        if (FAILED(hr = args.Expect(1)) || FAILED(hr = args.Number(0, mode)))
            return hr;
        ++m_finishLayouts;
        Changed();
        return S_OK;
    }
    case kGridGetStyleObject:
    case kGridGetRangeObject:
        if (FAILED(hr = args.Expect(0)))
            return hr;
        return dispid == kGridGetStyleObject ? NewPart<GridStyleObject>(result) : NewPart<GridRangeObject>(result);
    case kGridApplyStyle:
    case kGridRangeOperation: {
        IDispatch* rangeObject = nullptr;
        // Applying a style takes range, style and mode, while the range operation takes the range
        // alone; both have the range first.
        if (FAILED(hr = args.Expect(dispid == kGridApplyStyle ? 3 : 1)) || FAILED(hr = args.Object(0, rangeObject)))
            return hr;
        GridPart* range = PartOf(rangeObject);
        // An object that is not a range of this grid's kind is no error: the call succeeds and
        // answers VARIANT_FALSE. The same goes for the style below.
        bool done = range && range->Range();
        if (done && dispid == kGridApplyStyle) {
            IDispatch* styleObject = nullptr;
            LONG mode = 0;
            if (FAILED(hr = args.Object(1, styleObject)) || FAILED(hr = args.Integer(2, mode)))
                return hr;
            GridPart* style = PartOf(styleObject);
            done = style && style->Style();
            if (done)
                m_model.Apply(*range->Range(), *style->Style());
        } else if (done) {
            // The range operation sets the height of the range's rows to fit their texts.
            FitRows(*range->Range());
        }
        if (result) {
            result->vt = VT_BOOL;
            result->boolVal = done ? VARIANT_TRUE : VARIANT_FALSE;
        }
        Changed();
        return S_OK;
    }
    case kGridPrintGrid: {
        if (FAILED(hr = args.Expect(0)))
            return hr;
        const LONG outcome = Print();
        // Recorded before the event fires, so a handler that reads the grid's state already finds
        // this job's outcome.
        m_printOutcomes.push_back(outcome);
        // The grid may go while its holder handles the event.
        AddRef();
        FireEvent(DIID_GridEvents, kGridEventPrintDone,
                  {CComVariant(static_cast<int>(outcome)), CComVariant(static_cast<IDispatch*>(this))});
        Release();
        return S_OK;
    }
    default: return CellCall(dispid, args, result);
    }
}

HRESULT GridControl::CellCall(DISPID dispid, const GridArgs& args, VARIANT* result)
{
    // The switch serves as a table of argument counts and also refuses unknown members, so the
    // code below deals with five known ones.
    UINT count = 0;
    switch (dispid) {
    case kGridGetCellText: count = 2; break;
    case kGridSetCellText: count = 3; break;
    case kGridCellBackColour:
    case kGridCellTextColour:
    case kGridCellLocked: count = 4; break;
    default: return DISP_E_MEMBERNOTFOUND;
    }
    int row = 0, column = 0;
    HRESULT hr = args.Expect(count);
    if (SUCCEEDED(hr))
        hr = args.Index(0, row);
    if (SUCCEEDED(hr))
        hr = args.Index(1, column);
    if (FAILED(hr))
        return hr;
    // Null for a position outside the table. Reads then answer empty text, false or 0, and writes
    // do nothing, in each case with S_OK.
    Cell* cell = m_model.At(row, column);
    if (dispid == kGridGetCellText) {
        if (result) {
            result->vt = VT_BSTR;
            // The string is newly allocated and passes to the caller with the variant.
            result->bstrVal = BstrFromUtf8(cell ? cell->text : std::string());
        }
        return S_OK;
    }
    if (dispid == kGridSetCellText) {
        std::string text;
        if (FAILED(hr = args.Text(2, text)))
            return hr;
        // The lock is not consulted here: it stops typing in OnChar, not text set by a call.
        if (cell) {
            cell->text = text;
            Changed();
        }
        return S_OK;
    }
    bool get = false;
    if (FAILED(hr = args.Flag(3, get)))
        return hr;
    if (dispid == kGridCellLocked) {
        if (get)
            return args.PutFlag(2, cell && cell->locked);
        bool locked = false;
        if (FAILED(hr = args.Flag(2, locked)))
            return hr;
        if (cell)
            cell->locked = locked;
        return S_OK;
    }
    // A pointer to member lets both colours share the code below for reading and writing.
    COLORREF Cell::*colour = dispid == kGridCellBackColour ? &Cell::back : &Cell::textColour;
    if (get)
        return args.PutInteger(2, cell ? static_cast<LONG>(cell->*colour) : 0);
    LONG value = 0;
    if (FAILED(hr = args.Integer(2, value)))
        return hr;
    if (cell) {
        // Keeps the three colour bytes and drops the top one, so -1 is stored as 0x00FFFFFF, which
        // is white.
        cell->*colour = static_cast<COLORREF>(value) & 0x00FFFFFF;
        Changed();
    }
    return S_OK;
}

void GridControl::FitRows(const CellRange& range)
{
    // Before the window exists, a memory DC serves for measuring; the two kinds must be given back
    // differently, as below.
    HDC dc = m_hWnd ? ::GetDC(m_hWnd) : CreateCompatibleDC(nullptr);
    {
        // The painter lives in its own scope so that it is gone before its DC is released.
        GridPainter painter(dc, 1.0);
        // The range is clipped to the table: a first row of -5 starts at the header row 0, and a
        // last row past the end stops at RowCount.
        for (int r = std::max(range.firstRow, 0); r <= range.lastRow && r <= m_model.RowCount(); ++r)
            m_model.SetLines(r, painter.FitLines(m_model, r));
    }
    if (m_hWnd)
        ::ReleaseDC(m_hWnd, dc);
    else
        DeleteDC(dc);
}

LONG GridControl::Print()
{
    // Counts attempts, including those cancelled or failed.
    ++m_printJobs;
    PrintDialogRequest request;
    request.owner = m_hWnd;
    const PrinterChoice printer = PrintDialog(request);
    // A refused dialog is reported apart from a failure, so the event's receiver can tell the two
    // outcomes apart.
    if (!printer.accepted)
        return gridPrintCancelled;
    HDC dc = CreatePrinterDC(printer);
    if (!dc)
        return gridPrintFailed;
    const bool printed = PrintPages(dc);
    DeleteDC(dc);
    return printed ? gridPrinted : gridPrintFailed;
}

// Every row, the header row on top of each page, the columns scaled down to the page's width
// when they do not fit; a row's texts wrap within their columns.
bool GridControl::PrintPages(HDC dc)
{
    DOCINFO doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "Grid";
    // No document is open if this fails, so there is nothing to abort.
    if (StartDoc(dc, &doc) <= 0)
        return false;
    const int dpi = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    // Half an inch on each side: at 600 dpi, 300 device units.
    const int margin = dpi / 2;
    const int right = GetDeviceCaps(dc, HORZRES) - margin;
    const int bottom = GetDeviceCaps(dc, VERTRES) - margin;
    // A column is never narrower than its longest word, so no text is cut on paper.
    double scale = dpi / 96.0;
    std::vector<int> widths;
    // The first pass measures at natural size, which is 6.25 at 600 dpi. If the columns are too
    // wide, the scale shrinks in proportion and the second pass measures again: 8400 units against
    // 4200 usable halve it to 3.125.
    for (int pass = 0; pass < 2; ++pass) {
        GridPainter probe(dc, scale);
        widths.clear();
        int total = 0;
        for (int c = 0; c < m_model.ColumnCount(); ++c) {
            // A hidden column must stay at 0, or its longest word would bring it back on paper.
            const int width = m_model.Width(c) > 0 ? std::max(probe.ColumnWidth(m_model, c), probe.WidestWord(m_model, c)) : 0;
            widths.push_back(width);
            total += width;
        }
        // A total of zero, as when all columns are hidden, must also end here, because the total
        // is the divisor below.
        if (total <= right - margin || total <= 0)
            break;
        scale *= static_cast<double>(right - margin) / total;
    }
    GridPainter painter(dc, scale);
    // Set before any row is measured, so that line counts and drawing use the same column widths.
    painter.SetColumnWidths(widths);
    const int headerLines = painter.FitLines(m_model, 0);
    bool ok = true;
    bool open = false;
    int y = bottom;
    // The test on open gives an empty table one turn: with RowCount 0, row 1 has no lines, yet it
    // opens a page and prints the header.
    for (int row = 1; ok && (row <= m_model.RowCount() || !open); ++row) {
        const int lines = row <= m_model.RowCount() ? painter.FitLines(m_model, row) : 0;
        const int height = lines ? painter.RowHeight(lines) : 0;
        // The first row always opens a page; a later one does so when it would cross the bottom
        // margin.
        if (!open || y + height > bottom) {
            if (open && EndPage(dc) <= 0)
                ok = false;
            if (ok && StartPage(dc) <= 0)
                ok = false;
            // After a failure the page counts as closed, which keeps the EndPage after the loop
            // from running.
            open = ok;
            y = margin;
            if (ok) {
                painter.DrawRow(m_model, 0, headerLines, margin, y);
                y += painter.RowHeight(headerLines);
            }
        }
        if (ok && lines) {
            painter.DrawRow(m_model, row, lines, margin, y);
            y += height;
        }
    }
    if (open && EndPage(dc) <= 0)
        ok = false;
    if (!ok) {
        // Once the document has started, a failed page drops the whole job instead of ending it
        // normally.
        AbortDoc(dc);
        return false;
    }
    return EndDoc(dc) > 0;
}

GridControl* GridOfWindow(HWND window) { return ControlOfWindow<GridControl>(window); }

}  // namespace

bool GetGridState(HWND window, GridState& out)
{
    const GridControl* grid = GridOfWindow(window);
    if (!grid)
        return false;
    grid->State(out);
    return true;
}

bool TypeIntoCell(HWND window, int row, int column, const std::string& text)
{
    GridControl* grid = GridOfWindow(window);
    RECT cell{};
    // Refuses a window that is not a grid, a cell with no place on screen, and a window that user
    // input could not reach.
    if (!grid || !grid->CellRectOf(row, column, cell) || !user::CanReach(grid->m_hWnd))
        return false;
    // Aims at the middle of the cell: edges 10 and 50 give 30.
    const int x = (cell.left + cell.right) / 2;
    const int y = (cell.top + cell.bottom) / 2;
    ::SendMessage(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessage(grid->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    // Checks that the click picked the wanted cell, so that text never goes into another one.
    if (!grid->IsEditing(row, column))
        return false;
    GridState before;
    grid->State(before);
    // Read as unsigned, so a byte such as C3 is sent as 195 and not sign-extended to a negative
    // value.
    for (unsigned char c : text)
        ::SendMessage(grid->m_hWnd, WM_CHAR, c, 0);
    GridState after;
    grid->State(after);
    const Cell* was = before.model.At(row, column);
    const Cell* now = after.model.At(row, column);
    // Success is judged by the text having changed, so a locked cell answers false. Empty text
    // succeeds once the cell has been picked.
    return text.empty() || (was && now && was->text != now->text);
}

// Supplies the class object through which COM creates grids.
HRESULT GridClassObject(REFIID riid, void** ppv) { return BuiltInClassObject<GridControl>(riid, ppv); }

}  // namespace orvplat::grid
