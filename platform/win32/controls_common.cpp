// The common controls: list view (report rows with custom colours), tree view (items,
// expansion, selection with veto), spin, progress, slider, date-and-time picker, tab,
// toolbar, tool tips, and image lists.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>

#include "platform/win32/clock.h"
#include "platform/win32/locale.h"
#include "platform/win32/resources.h"
#include "platform/win32/text.h"
#include "platform/win32/window_internal.h"

namespace orvplat::detail {

namespace {

// Turns the text pointer of a message into something a std::string can be built from. Null and
// LPSTR_TEXTCALLBACK both become "": the second is a marker value and not an address, so reading
// through it would fault.
const char* TextArg(LPCSTR text) { return text && text != LPSTR_TEXTCALLBACK ? text : ""; }

// An estimate and not a measurement: 6 pixels for each character that Utf8Length counts, whatever
// font is selected. "Name" gives 4 * 6 = 24. Column autosizing, tab widths and tree label
// rectangles all build on it, so a changed factor moves them together.
int TextWidth(const std::string& s) { return static_cast<int>(Utf8Length(s)) * 6; }

// NM_SETFOCUS or NM_KILLFOCUS to the parent as the control gains or loses the focus.
void NotifyFocus(HWND hwnd, UINT msg)
{
    NMHDR hdr{};
    NotifyParent(hwnd, hdr, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
}

// ------------------------------------------------------------------ list view

constexpr int kHeaderHeight = 24;
// Painting, PerPage, LVM_SCROLL and the item rectangles all use this one height. It has to stay
// shared, or the rectangles given to callers stop matching the rows on screen.
constexpr int kRowHeight = 17;

struct LvColumn {
    std::string text;
    int fmt = LVCFMT_LEFT;
    int cx = 50;
    // Which text of a row LVM_SETCOLUMNWIDTH measures when it sizes this column. It is the
    // caller's iSubItem when LVCF_SUBITEM is set, and the position the column was inserted at
    // otherwise.
    int subItem = 0;
};

// One row. texts is indexed by sub-item and has at least one element in a stored row:
// LVM_INSERTITEM makes the first and SetCellText only grows the vector. The sorted insert reads
// texts[0] without a check because of this.
struct LvItem {
    std::vector<std::string> texts;
    UINT state = 0;
    LPARAM data = 0;
    int image = 0;
    int indent = 0;
};

// Everything a list view remembers between messages. The parent may change or destroy the list
// while it answers a notification, so code that has notified fetches this state again with StateOf
// and checks its row index once more before going on.
struct ListViewState : ControlState {
    std::vector<LvColumn> columns;
    std::deque<LvItem> items;  // rows come and go at both ends (bounded logs)
    DWORD exStyle = 0;
    COLORREF textColor = RGB(0, 0, 0);
    // CLR_DEFAULT, like CLR_NONE, means that cells have no background colour of their own.
    // PaintListView then hands CLR_INVALID to PaintRows in place of a colour.
    COLORREF textBk = CLR_DEFAULT;
    COLORREF bk = RGB(255, 255, 255);
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
    // Index of the first row on the page. Row i is painted (i - top) rows below the header, and
    // the deleting and scrolling messages keep this within the rows, or at 0 in an empty list.
    int top = 0;
    // The selection mark: a row index, or -1 for none. Inserting and deleting rows moves it so
    // that it goes on naming the same row.
    int mark = -1;
    // The colours each cell ended up with in the latest paint, from (row, sub-item) to (text,
    // background). GetListViewDrawnColors reads it. The values are stored before Resolved is
    // applied, so CLR_DEFAULT can appear here.
    std::map<std::pair<int, int>, std::pair<COLORREF, COLORREF>> drawn;
};

// The fields of a column that LVM_INSERTCOLUMN and LVM_SETCOLUMN take from the caller.
void TakeColumnFields(const LVCOLUMN& c, LvColumn& col)
{
    // Only fields named in the mask are taken. A new column therefore keeps the defaults of
    // LvColumn for the rest, and an existing one keeps its old values.
    if (c.mask & LVCF_TEXT)
        col.text = TextArg(c.pszText);
    if (c.mask & LVCF_FMT)
        col.fmt = c.fmt;
    if (c.mask & LVCF_WIDTH)
        col.cx = c.cx;
}

// A cell's text; empty for a sub-item the row has no text for.
std::string CellText(const LvItem& row, int sub)
{
    return sub >= 0 && sub < static_cast<int>(row.texts.size()) ? row.texts[sub] : "";
}

// Stores a cell's text and lengthens the row when it is too short. Setting sub 3 on a row with one
// text gives four texts, with 1 and 2 empty. The sub-item must not be negative; both callers check
// that before they call.
void SetCellText(LvItem& row, int sub, LPCSTR text)
{
    if (static_cast<int>(row.texts.size()) <= sub)
        row.texts.resize(sub + 1);
    row.texts[sub] = TextArg(text);
}

// How many whole rows fit under the header. A client height of 194 with a header gives (194 - 24)
// / 17 = 10; a row that fits only in part is not counted. A window shorter than its header gives 0
// and not a negative count.
int PerPage(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    const bool header = !(GetWindowLong(hwnd, GWL_STYLE) & LVS_NOCOLUMNHEADER);
    const int h = rc.bottom - (header ? kHeaderHeight : 0);
    return std::max(0, h / kRowHeight);
}

int HeaderHeight(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & LVS_NOCOLUMNHEADER) ? 0 : kHeaderHeight; }

// Fills an NMLISTVIEW and returns the parent's answer, which SetRowState reads as a veto for
// LVN_ITEMCHANGING. The parent's code runs inside this call, so pointers and references into the
// list's state must not be used after it without a new lookup.
LRESULT NotifyListView(HWND hwnd, UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed,
                       LPARAM data)
{
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.lParam = data;
    return NotifyParent(hwnd, nm.hdr, code);
}

// Changes one row's state with LVN_ITEMCHANGING (veto) and LVN_ITEMCHANGED.
bool SetRowState(HWND hwnd, int index, UINT state, UINT mask)
{
    auto* s = StateOf<ListViewState>(hwnd);
    if (!s || index < 0 || index >= static_cast<int>(s->items.size()))
        return false;
    const UINT old = s->items[index].state;
    // Bits outside the mask keep their value and bits inside it come from state. With old =
    // selected (2), state = focused (1) and mask = 3 the result is (2 & ~3) | (1 & 3) = 1: the
    // focus is gained and the selection lost.
    const UINT now = (old & ~mask) | (state & mask);
    // Nothing would change, so the parent hears nothing and the call counts as done.
    if (now == old)
        return true;
    // A non-zero answer is a veto. The row has not been touched yet, so there is nothing to undo.
    if (NotifyListView(hwnd, LVN_ITEMCHANGING, index, 0, now, old, LVIF_STATE, s->items[index].data))
        return false;
    // The parent may have destroyed the list or removed rows while it answered, so both the state
    // and the index are checked again before the write.
    s = StateOf<ListViewState>(hwnd);
    if (!s || index >= static_cast<int>(s->items.size()))
        return false;
    s->items[index].state = now;
    MarkInvalid(Find(hwnd));
    // Sent after the new state is stored, so a parent that asks for the row's state from its
    // handler gets the new value.
    NotifyListView(hwnd, LVN_ITEMCHANGED, index, 0, now, old, LVIF_STATE, s->items[index].data);
    return true;
}

// Applies a state change with the list's rules on top of SetRowState. A negative index means all
// rows. Otherwise the bits that only one row may hold are taken from the other rows first, and
// then the named row gets its change.
void SetItemState(HWND hwnd, int index, UINT state, UINT mask)
{
    auto* s = StateOf<ListViewState>(hwnd);
    if (!s)
        return;
    const bool single = (GetWindowLong(hwnd, GWL_STYLE) & LVS_SINGLESEL) != 0;
    // One focused row, and one selected row in single-selection lists.
    const UINT exclusive = (mask & state & LVIS_FOCUSED) | (single ? (mask & state & LVIS_SELECTED) : 0);
    // With both the selected and the focused bit being set, exclusive holds both in a
    // single-selection list but only the focus in a multiple-selection one, where other rows stay
    // selected. Clearing bits leaves exclusive at 0 and skips this pass.
    if (exclusive && index >= 0) {
        const int n = static_cast<int>(s->items.size());
        // The row count is taken once, yet each SetRowState can run parent code that deletes rows.
        // That is why every round looks the state up again and stops when the index has run past
        // the end.
        for (int i = 0; i < n; ++i) {
            auto* again = StateOf<ListViewState>(hwnd);
            if (!again || i >= static_cast<int>(again->items.size()))
                return;
            // Only rows that hold one of the bits are changed, so the parent gets no notifications
            // about rows that stay as they are.
            if (i != index && (again->items[i].state & exclusive))
                SetRowState(hwnd, i, 0, exclusive);
        }
    }
    // One change and one chance to veto for each row. SetRowState checks the index itself, so a
    // list that shrinks during the loop only makes the later calls return false.
    if (index < 0) {
        const int n = static_cast<int>(s->items.size());
        for (int i = 0; i < n; ++i)
            SetRowState(hwnd, i, state, mask);
    } else {
        SetRowState(hwnd, index, state, mask);
    }
}

bool HasEdge(const Window* w) { return (w->style & WS_BORDER) || (w->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)); }

// Columns of a report view (one column of the whole width otherwise).
std::vector<int> ColumnWidths(const ListViewState& s, int width, bool report)
{
    std::vector<int> widths;
    if (report)
        for (const LvColumn& c : s.columns)
            widths.push_back(c.cx);
    // Also reached by a report view that has no columns yet, so the result has at least one width
    // and the first text of each row has somewhere to go.
    if (widths.empty())
        widths.push_back(width);
    return widths;
}

// Draws one raised cell for each width, left to right, and stops at the right edge of the client
// area. What is left after the last column becomes one more raised cell without text, so the
// header spans the full width.
void PaintListHeader(HDC dc, const ListViewState& s, const std::vector<int>& widths, int top, int right)
{
    int x = 0;
    for (size_t c = 0; c < widths.size() && x < right; ++c) {
        RECT cell{x, top, x + widths[c], top + kHeaderHeight};
        DrawEdge(dc, &cell, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        // widths can hold the single fallback width that ColumnWidths gives when there are no
        // columns. That cell has no LvColumn behind it and stays without text.
        if (c < s.columns.size()) {
            UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
            if (s.columns[c].fmt & LVCFMT_CENTER)
                format |= DT_CENTER;
            else if (s.columns[c].fmt & LVCFMT_RIGHT)
                format |= DT_RIGHT;
            // BF_ADJUST has already shrunk the cell to the inside of its edge. This takes 4 more
            // pixels from the left and right so that the text does not touch it.
            InflateRect(&cell, -4, 0);
            PaintText(dc, s.columns[c].text, cell, format);
        }
        x += widths[c];
    }
    if (x < right) {
        RECT rest{x, top, right, top + kHeaderHeight};
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

COLORREF Resolved(COLORREF c, COLORREF fallback) { return c == CLR_DEFAULT || c == CLR_NONE ? fallback : c; }

// The rows on the page, in the colours custom drawing gave them, under the column header
// of a report view. The parent may draw a row itself (CDRF_SKIPDEFAULT).
void PaintListView(HWND hwnd)
{
    // BeginPaint must be matched by EndPaint on each way out, including the early returns taken
    // when the state is gone.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    auto* s = StateOf<ListViewState>(hwnd);
    Window* w = Find(hwnd);
    if (!s || !w) {
        EndPaint(hwnd, &ps);
        return;
    }
    SelectObject(dc, w->font ? static_cast<HGDIOBJ>(w->font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    RECT client;
    GetClientRect(hwnd, &client);
    {
        HBRUSH bk = CreateSolidBrush(Resolved(s->bk, GetSysColor(COLOR_WINDOW)));
        FillRect(dc, &client, bk);
        DeleteObject(bk);
    }
    const bool report = (w->style & LVS_TYPEMASK) == LVS_REPORT;
    // Taken by value before the parent is notified. The parent may add or remove columns from its
    // handler, so later uses compare the sub-item with widths.size() and not only with the number
    // of columns.
    const std::vector<int> widths = ColumnWidths(*s, client.right, report);
    // Emptied on each paint, so GetListViewDrawnColors reports only rows on the page of the latest
    // paint and nothing from rows since scrolled away.
    s->drawn.clear();
    // Custom drawing goes from coarse to fine. The answer to this first stage decides whether rows
    // are announced, the answer for a row decides whether its cells are, and the answer for a cell
    // decides whether its post-paint stage is sent. A parent that asks for nothing gets only this
    // one call.
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = ps.rcPaint;
    cd.clrText = s->textColor;
    cd.clrTextBk = s->textBk;
    const LRESULT pre = NotifyParent(hwnd, cd.nmcd.hdr, NM_CUSTOMDRAW);
    s = StateOf<ListViewState>(hwnd);
    if (!s) {
        EndPaint(hwnd, &ps);
        return;
    }
    if (report && HeaderHeight(hwnd))
        PaintListHeader(dc, *s, widths, 0, client.right);
    const int n = static_cast<int>(s->items.size());
    // Only whole rows are painted, as counted by PerPage. With 12 rows, top at 5 and 10 rows to a
    // page, last is min(12, 15) = 12 and rows 5 to 11 are drawn.
    const int last = std::min(n, s->top + PerPage(hwnd));
    // At least one round of the cell loop, so that a list without columns still shows the first
    // text of each row.
    const int columns = std::max<int>(1, static_cast<int>(s->columns.size()));
    for (int i = s->top; i < last; ++i) {
        // The parent has been called for the row before this one, so the state is fetched again
        // and the index compared with the present number of rows.
        s = StateOf<ListViewState>(hwnd);
        if (!s || i >= static_cast<int>(s->items.size()))
            break;
        // Row 7 with top at 5 and a header covers y = 24 + 2 * 17 = 58 up to 75.
        const RECT rowRect{0, HeaderHeight(hwnd) + (i - s->top) * kRowHeight, client.right,
                           HeaderHeight(hwnd) + (i - s->top + 1) * kRowHeight};
        COLORREF text = s->textColor, bk = s->textBk;
        LRESULT itemResult = CDRF_DODEFAULT;
        if (pre & CDRF_NOTIFYITEMDRAW) {
            NMLVCUSTOMDRAW item{};
            item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            item.nmcd.hdc = dc;
            item.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
            item.nmcd.uItemState = ((s->items[i].state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
                                   ((s->items[i].state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
            item.nmcd.lItemlParam = s->items[i].data;
            item.nmcd.rc = RECT{0, rowRect.top, ps.rcPaint.right, rowRect.bottom};
            item.clrText = text;
            item.clrTextBk = bk;
            itemResult = NotifyParent(hwnd, item.nmcd.hdr, NM_CUSTOMDRAW);
            // The parent sets a row's colours by writing them into the structure. What it leaves
            // there becomes the starting colour of each cell in the row.
            text = item.clrText;
            bk = item.clrTextBk;
        }
        int x = 0;
        for (int sub = 0; sub < columns; ++sub) {
            // Each cell starts from the row's colours and not from the cell before it, so a colour
            // the parent gives one cell does not run on into the next.
            COLORREF t = text, b = bk;
            LRESULT cellResult = CDRF_DODEFAULT;
            if (itemResult & CDRF_NOTIFYSUBITEMDRAW) {
                NMLVCUSTOMDRAW cell{};
                cell.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                cell.nmcd.hdc = dc;
                cell.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
                cell.iSubItem = sub;
                cell.clrText = t;
                cell.clrTextBk = b;
                // Looked up again because the notification for the previous cell may have removed
                // the row. In that case lItemlParam stays 0.
                if (auto* cur = StateOf<ListViewState>(hwnd); cur && i < static_cast<int>(cur->items.size()))
                    cell.nmcd.lItemlParam = cur->items[i].data;
                cellResult = NotifyParent(hwnd, cell.nmcd.hdr, NM_CUSTOMDRAW);
                t = cell.clrText;
                b = cell.clrTextBk;
            }
            auto* cur = StateOf<ListViewState>(hwnd);
            // Leaves the cell loop only. The row loop makes the same check at its next round and
            // ends there if the list is gone.
            if (!cur || i >= static_cast<int>(cur->items.size()))
                break;
            // Recorded before the skip test below, so the colours are known even for cells that
            // the parent draws itself.
            cur->drawn[{i, sub}] = {t, b};
            if (!(pre & CDRF_SKIPDEFAULT) && !(itemResult & CDRF_SKIPDEFAULT) && static_cast<size_t>(sub) < widths.size()) {
                // Without LVS_EX_FULLROWSELECT only the first cell of a selected row is drawn as
                // selected; with it the whole row is.
                const bool selected = (cur->items[i].state & LVIS_SELECTED) &&
                                      (sub == 0 || (cur->exStyle & LVS_EX_FULLROWSELECT));
                const RECT cellRect{x, rowRect.top, x + widths[sub], rowRect.bottom};
                const std::string& label =
                    static_cast<size_t>(sub) < cur->items[i].texts.size() ? cur->items[i].texts[sub] : std::string();
                PaintRows(dc, cellRect, kRowHeight, {},
                          {PaintRow{{label}, selected, Resolved(t, GetSysColor(COLOR_WINDOWTEXT)),
                                    b == CLR_DEFAULT || b == CLR_NONE ? CLR_INVALID : b, 0}});
                if (cur->exStyle & LVS_EX_GRIDLINES) {
                    RECT grid = cellRect;
                    FrameRect(dc, &grid, GetSysColorBrush(COLOR_3DLIGHT));
                }
            }
            // The parent may draw over a cell once it is painted.
            if ((cellResult & CDRF_NOTIFYPOSTPAINT) && static_cast<size_t>(sub) < widths.size()) {
                NMLVCUSTOMDRAW post{};
                post.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT | CDDS_SUBITEM;
                post.nmcd.hdc = dc;
                post.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
                post.nmcd.rc = RECT{x, rowRect.top, x + widths[sub], rowRect.bottom};
                post.iSubItem = sub;
                NotifyParent(hwnd, post.nmcd.hdr, NM_CUSTOMDRAW);
            }
            // Moves on even when the parent drew the cell itself, so that the next cell still
            // starts at its own column.
            if (static_cast<size_t>(sub) < widths.size())
                x += widths[sub];
        }
        if (itemResult & CDRF_NOTIFYPOSTPAINT) {
            NMLVCUSTOMDRAW post{};
            post.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            post.nmcd.hdc = dc;
            post.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
            NotifyParent(hwnd, post.nmcd.hdr, NM_CUSTOMDRAW);
        }
    }
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        NMLVCUSTOMDRAW post{};
        post.nmcd.dwDrawStage = CDDS_POSTPAINT;
        post.nmcd.hdc = dc;
        NotifyParent(hwnd, post.nmcd.hdr, NM_CUSTOMDRAW);
    }
    // The window is looked up again because the post-paint notification may have destroyed it. The
    // edge is drawn last, over the rows, so that they cannot cover it.
    if ((w = Find(hwnd)) != nullptr && HasEdge(w))
        DrawEdge(dc, &client, (w->exStyle & WS_EX_CLIENTEDGE) ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
    EndPaint(hwnd, &ps);
}

// Handles the messages of a list view. For most of them wParam is a row or column index, and the
// locals below are worked out once for all cases. They describe the list at entry: a case that
// notifies the parent has to fetch the state again and compare with the new size.
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = ControlStateOf<ListViewState>(w, msg);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    const int count = static_cast<int>(s->items.size());
    // Going through LONG keeps the sign on 64-bit builds, so a caller's -1 arrives as -1 and not
    // as a large positive index. LVM_GETNEXTITEM and LVM_SETITEMSTATE give -1 a meaning of its
    // own.
    const int index = static_cast<int>(static_cast<LONG>(wParam));
    const bool isColumn = index >= 0 && index < static_cast<int>(s->columns.size());
    switch (msg) {
    case WM_CREATE:
        return 0;
    case LVM_INSERTCOLUMN: {
        const LVCOLUMN* c = reinterpret_cast<const LVCOLUMN*>(lParam);
        if (!c)
            return -1;
        LvColumn col;
        TakeColumnFields(*c, col);
        // An index outside the list is moved to the nearest end: 10 in a list of three columns
        // inserts at 3, and a negative one at 0. The position really used is returned.
        const int pos = std::clamp(index, 0, static_cast<int>(s->columns.size()));
        col.subItem = (c->mask & LVCF_SUBITEM) ? c->iSubItem : pos;
        s->columns.insert(s->columns.begin() + pos, col);
        MarkInvalid(w);
        return pos;
    }
    case LVM_DELETECOLUMN:
        if (!isColumn)
            return FALSE;
        s->columns.erase(s->columns.begin() + index);
        MarkInvalid(w);
        return TRUE;
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN: {
        LVCOLUMN* c = reinterpret_cast<LVCOLUMN*>(lParam);
        if (!c || !isColumn)
            return FALSE;
        LvColumn& col = s->columns[index];
        if (msg == LVM_GETCOLUMN) {
            if (c->mask & LVCF_TEXT)
                CopyTextOut(col.text, c->pszText, c->cchTextMax);
            if (c->mask & LVCF_FMT)
                c->fmt = col.fmt;
            if (c->mask & LVCF_WIDTH)
                c->cx = col.cx;
            if (c->mask & LVCF_SUBITEM)
                c->iSubItem = col.subItem;
        } else {
            TakeColumnFields(*c, col);
            MarkInvalid(w);
        }
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        return isColumn ? s->columns[index].cx : 0;
    case LVM_SETCOLUMNWIDTH: {
        if (!isColumn)
            return FALSE;
        // The width is read as a signed 16-bit value, because LVSCW_AUTOSIZE (-1) and
        // LVSCW_AUTOSIZE_USEHEADER (-2) are negative and would otherwise look like very large
        // widths.
        int cx = static_cast<int>(static_cast<short>(LOWORD(lParam)));
        if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
            // The widest text wins, plus 12 pixels of room. With header "Name" (24) and longest
            // cell "Example" (7 * 6 = 42) the column becomes 54 wide. Plain LVSCW_AUTOSIZE starts
            // from 0 and leaves the header text out. Rows too short to have this sub-item are
            // skipped.
            int widest = cx == LVSCW_AUTOSIZE_USEHEADER ? TextWidth(s->columns[index].text) : 0;
            const int sub = s->columns[index].subItem;
            for (const LvItem& it : s->items) {
                if (sub < static_cast<int>(it.texts.size()))
                    widest = std::max(widest, TextWidth(it.texts[sub]));
            }
            cx = widest + 12;
        }
        s->columns[index].cx = cx;
        MarkInvalid(w);
        return TRUE;
    }
    case LVM_INSERTITEM: {
        const LVITEM* it = reinterpret_cast<const LVITEM*>(lParam);
        // A row is created through its first text only. Texts for other sub-items are added
        // afterwards with LVM_SETITEM or LVM_SETITEMTEXT.
        if (!it || it->iSubItem != 0)
            return -1;
        LvItem row;
        row.texts.resize(1);
        if (it->mask & LVIF_TEXT)
            row.texts[0] = TextArg(it->pszText);
        if (it->mask & LVIF_STATE)
            row.state = it->state & it->stateMask;
        if (it->mask & LVIF_PARAM)
            row.data = it->lParam;
        if (it->mask & LVIF_IMAGE)
            row.image = it->iImage;
        int pos = std::clamp(it->iItem, 0, count);
        // In a sorted list the caller's iItem is ignored. The scan stops at the first row that
        // belongs after the new one, so rows with equal text keep their order and the new one goes
        // behind them. Inserting "b" between "a" and "c" stops at "c" and gives position 1. It
        // relies on the present rows being in order.
        if (w->style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
            const bool desc = (w->style & LVS_SORTDESCENDING) != 0;
            pos = 0;
            while (pos < count) {
                const int c = CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, s->items[pos].texts[0].c_str(), -1,
                                            row.texts[0].c_str(), -1);
                if (desc ? c == CSTR_LESS_THAN : c == CSTR_GREATER_THAN)
                    break;
                ++pos;
            }
        }
        s->items.insert(s->items.begin() + pos, std::move(row));
        // Keeps the mark on the same row: with the mark at 3, an insertion at 1 moves it to 4. A
        // mark of -1 is below any position and stays.
        if (s->mark >= pos)
            ++s->mark;
        MarkInvalid(w);
        // Sent last, when the row is in place and the list is consistent, because the parent may
        // send messages back from its handler.
        NotifyListView(hwnd, LVN_INSERTITEM, pos, 0, 0, 0, 0, 0);
        return pos;
    }
    case LVM_SETITEM: {
        const LVITEM* it = reinterpret_cast<const LVITEM*>(lParam);
        if (!it || it->iItem < 0 || it->iItem >= count || it->iSubItem < 0)
            return FALSE;
        LvItem& row = s->items[it->iItem];
        if (it->mask & LVIF_TEXT)
            SetCellText(row, it->iSubItem, it->pszText);
        if (it->mask & LVIF_PARAM)
            row.data = it->lParam;
        if (it->mask & LVIF_IMAGE)
            row.image = it->iImage;
        if (it->mask & LVIF_INDENT)
            row.indent = it->iIndent;
        MarkInvalid(w);
        // State comes last because SetItemState notifies the parent, which may delete rows. The
        // reference row must not be used after this call.
        if (it->mask & LVIF_STATE)
            SetItemState(hwnd, it->iItem, it->state, it->stateMask);
        return TRUE;
    }
    case LVM_SETITEMTEXT: {
        const LVITEM* it = reinterpret_cast<const LVITEM*>(lParam);
        // The row comes from wParam here and iItem of the structure is not read; only iSubItem and
        // the text are.
        if (!it || index < 0 || index >= count || it->iSubItem < 0)
            return FALSE;
        SetCellText(s->items[index], it->iSubItem, it->pszText);
        MarkInvalid(w);
        return TRUE;
    }
    case LVM_GETITEMTEXT: {
        LVITEM* it = reinterpret_cast<LVITEM*>(lParam);
        if (!it || index < 0 || index >= count)
            return 0;
        return CopyTextOut(CellText(s->items[index], it->iSubItem), it->pszText, it->cchTextMax);
    }
    case LVM_GETITEM: {
        LVITEM* it = reinterpret_cast<LVITEM*>(lParam);
        if (!it || it->iItem < 0 || it->iItem >= count)
            return FALSE;
        const LvItem& row = s->items[it->iItem];
        if (it->mask & LVIF_TEXT)
            CopyTextOut(CellText(row, it->iSubItem), it->pszText, it->cchTextMax);
        if (it->mask & LVIF_STATE)
            it->state = row.state & it->stateMask;
        if (it->mask & LVIF_PARAM)
            it->lParam = row.data;
        if (it->mask & LVIF_IMAGE)
            it->iImage = row.image;
        if (it->mask & LVIF_INDENT)
            it->iIndent = row.indent;
        return TRUE;
    }
    case LVM_DELETEITEM:
        if (index < 0 || index >= count)
            return FALSE;
        // The parent is told while the row still exists and gets the row's own data value, so it
        // can release whatever that value stands for. Only then is the row erased.
        NotifyListView(hwnd, LVN_DELETEITEM, index, 0, 0, 0, 0, s->items[index].data);
        if ((s = StateOf<ListViewState>(hwnd)) == nullptr || index >= static_cast<int>(s->items.size()))
            return FALSE;
        s->items.erase(s->items.begin() + index);
        s->mark = PositionAfterErase(s->mark, index);
        // Keeps top on an existing row. With 10 rows and top at 9, deleting one leaves 9 rows and
        // top becomes 8; in an emptied list it becomes 0.
        s->top = std::min(s->top, std::max(0, static_cast<int>(s->items.size()) - 1));
        MarkInvalid(w);
        return TRUE;
    case LVM_DELETEALLITEMS:
        // One notification stands for the whole list. No LVN_DELETEITEM follows for the single
        // rows, so a parent that keeps data for each row has to release all of it here.
        NotifyListView(hwnd, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, 0);
        if ((s = StateOf<ListViewState>(hwnd)) == nullptr)
            return FALSE;
        s->items.clear();
        s->top = 0;
        s->mark = -1;
        MarkInvalid(w);
        return TRUE;
    case LVM_GETITEMCOUNT:
        return count;
    case LVM_SETITEMCOUNT:
        return TRUE;
    case LVM_SETITEMSTATE: {
        const LVITEM* it = reinterpret_cast<const LVITEM*>(lParam);
        // Only the upper bound is checked, on purpose for the -1 case: a negative index goes
        // through to SetItemState, which applies the change to all rows.
        if (!it || index >= count)
            return FALSE;
        SetItemState(hwnd, index, it->state, it->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return (index < 0 || index >= count) ? 0 : (s->items[index].state & static_cast<UINT>(lParam));
    case LVM_GETNEXTITEM: {
        const UINT flags = static_cast<UINT>(lParam);
        // The search begins after the given row, and -1 begins at row 0, so a caller walks the
        // selection by passing back each result until it gets -1. When both flags are given a row
        // must be selected and focused to match.
        for (int i = index < 0 ? 0 : index + 1; i < count; ++i) {
            const UINT st = s->items[i].state;
            if ((!(flags & LVNI_SELECTED) || (st & LVIS_SELECTED)) && (!(flags & LVNI_FOCUSED) || (st & LVIS_FOCUSED)))
                return i;
        }
        return -1;
    }
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(s->items.begin(), s->items.end(), [](const LvItem& i) { return i.state & LVIS_SELECTED; });
    case LVM_ENSUREVISIBLE: {
        if (index < 0 || index >= count)
            return FALSE;
        // At least 1, because a window too small for a whole row has a page of 0 and the formula
        // below would then put top one past the wanted row.
        const int per = std::max(1, PerPage(hwnd));
        // Scrolls no further than needed. A row above the page becomes its first row, and one
        // below becomes its last: with 10 rows to a page, row 14 gives top = 14 - 10 + 1 = 5. A
        // row already on the page leaves top alone.
        if (index < s->top)
            s->top = index;
        else if (index >= s->top + per)
            s->top = index - per + 1;
        MarkInvalid(w);
        return TRUE;
    }
    case LVM_SCROLL:
        // lParam is a distance in pixels and is cut to whole rows: 51 / 17 moves three rows, and
        // less than 17 moves none. The result is held between the first and the last row.
        s->top = std::clamp(s->top + static_cast<int>(lParam) / kRowHeight, 0, std::max(0, count - 1));
        MarkInvalid(w);
        return TRUE;
    case LVM_GETTOPINDEX:
        return s->top;
    case LVM_GETCOUNTPERPAGE:
        return PerPage(hwnd);
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        if (!r || index < 0 || index >= count)
            return FALSE;
        // The rectangle is input as well as output: the caller puts the wanted part in left and,
        // for LVM_GETSUBITEMRECT, the sub-item in top. Both have to be read before the result is
        // written over them.
        const int code = r->left;
        const int sub = msg == LVM_GETSUBITEMRECT ? r->top : 0;
        // Worked out from top, so a row above the page gets a y above the first row's place, which
        // can be negative.
        const int y = HeaderHeight(hwnd) + (index - s->top) * kRowHeight;
        int x = 0, total = 0;
        // One pass gives the left edge of the wanted column and the full width of the row. Widths
        // 100, 60 and 40 with sub 2 give x = 160 and total = 200.
        for (size_t c = 0; c < s->columns.size(); ++c) {
            if (static_cast<int>(c) < sub)
                x += s->columns[c].cx;
            total += s->columns[c].cx;
        }
        const int width = sub < static_cast<int>(s->columns.size()) ? s->columns[sub].cx : 0;
        // Sub-item 0 is not handled here but goes on to the part code, as the whole row would. The
        // icon part has no width, since rows are laid out without room for an image.
        if (msg == LVM_GETSUBITEMRECT && sub > 0)
            *r = RECT{x, y, x + width, y + kRowHeight};
        else if (code == LVIR_ICON)
            *r = RECT{0, y, 0, y + kRowHeight};
        else if (code == LVIR_LABEL)
            *r = RECT{0, y, s->columns.empty() ? 0 : s->columns[0].cx, y + kRowHeight};
        else
            *r = RECT{0, y, total, y + kRowHeight};
        return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = s->exStyle;
        // A mask of 0 means that all bits are replaced. Otherwise only the masked bits change:
        // with mask and value both LVS_EX_GRIDLINES the grid is switched on and the other styles
        // stay as they were.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
        s->exStyle = (s->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        MarkInvalid(w);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return s->exStyle;
    case LVM_SETTEXTCOLOR:
        s->textColor = static_cast<COLORREF>(lParam);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return s->textColor;
    case LVM_SETTEXTBKCOLOR:
        s->textBk = static_cast<COLORREF>(lParam);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return s->textBk;
    case LVM_SETBKCOLOR:
        s->bk = static_cast<COLORREF>(lParam);
        return TRUE;
    case LVM_GETBKCOLOR:
        return s->bk;
    case LVM_SETIMAGELIST: {
        // There are three image list slots, 0 to 2, and wParam indexes the array directly, so a
        // larger value has to be turned away before it is used.
        if (wParam > 2)
            return 0;
        HIMAGELIST old = s->images[wParam];
        s->images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        return wParam > 2 ? 0 : reinterpret_cast<LRESULT>(s->images[wParam]);
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        MarkInvalid(w);
        return TRUE;
    case LVM_GETSELECTIONMARK:
        return s->mark;
    case LVM_SETSELECTIONMARK: {
        const int old = s->mark;
        s->mark = static_cast<int>(lParam);
        return old;
    }
    case WM_PAINT:
        PaintListView(hwnd);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        NotifyFocus(hwnd, msg);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ------------------------------------------------------------------ tree view

struct TvNode {
    // Null for an item at the top level, whose handle is then in TreeState::roots and not in
    // another node's children.
    HTREEITEM parent = nullptr;
    // Handles in display order. Each has an entry in TreeState::nodes, and a handle is taken out
    // of this list before its node is erased.
    std::vector<HTREEITEM> children;
    std::string text;
    LPARAM data = 0;
    // TVIS_SELECTED in here goes together with TreeState::selected. Inserting and setting an item
    // both strip that bit, which leaves SelectTreeItem as the one place that writes it.
    UINT state = 0;
    int image = 0;
    int selectedImage = 0;
    int childrenFlag = -1;  // TVIF_CHILDREN as given; -1: from the children
};

// The tree is kept as a map from handle to node, with links between nodes stored as handles and
// not as pointers. A lookup in nodes therefore tells a live handle from a stale one. selected,
// dropHilite and firstVisible are null or name an existing node, which DeleteNode maintains.
struct TreeState : ControlState {
    // An unordered_map keeps references to its elements valid while others are added.
    // TVM_INSERTITEM depends on that when it works on a parent's child list. The index operator
    // creates missing entries, so handles from a caller are checked with count first.
    std::unordered_map<HTREEITEM, TvNode> nodes;
    std::vector<HTREEITEM> roots;
    HTREEITEM selected = nullptr;
    HTREEITEM dropHilite = nullptr;
    HTREEITEM firstVisible = nullptr;
    HIMAGELIST images[2] = {nullptr, nullptr};
    // -1 means that no colour has been set: PaintTreeView then fills with the brush it is given,
    // and takes the text colour from the device context.
    COLORREF bk = static_cast<COLORREF>(-1);
    COLORREF text = static_cast<COLORREF>(-1);
    int indent = 19;
};

uintptr_t g_nextTreeItem = 0x1000;  // never reused, so a stale handle names nothing

// The list that holds the item: its parent's children, or the roots. The item must exist, because
// indexing nodes with an unknown handle would add an empty node to the tree.
std::vector<HTREEITEM>& SiblingList(TreeState& s, HTREEITEM item)
{
    const HTREEITEM parent = s.nodes[item].parent;
    return parent ? s.nodes[parent].children : s.roots;
}

bool IsRootArg(HTREEITEM h) { return !h || h == TVI_ROOT; }

// Builds the TVITEM that goes into a notification. A null or deleted handle gives an all-zero
// structure, so a caller can pass "no old item" or "no new item" without a case of its own.
TVITEM ItemView(TreeState& s, HTREEITEM h)
{
    TVITEM v{};
    if (!h || !s.nodes.count(h))
        return v;
    const TvNode& n = s.nodes[h];
    v.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    v.hItem = h;
    v.state = n.state;
    v.stateMask = 0xFFFF;
    v.lParam = n.data;
    return v;
}

// Both items are copied into the structure before the parent runs, so the parent can delete them
// in its handler without harm to the data it was given. Returns the parent's answer, which callers
// read as a veto for the "changing" and "expanding" codes.
LRESULT NotifyTree(HWND hwnd, UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem)
{
    auto* s = StateOf<TreeState>(hwnd);
    if (!s)
        return 0;
    NMTREEVIEW nm{};
    nm.action = action;
    nm.itemOld = ItemView(*s, oldItem);
    nm.itemNew = ItemView(*s, newItem);
    return NotifyParent(hwnd, nm.hdr, code);
}

// Deletes an item with everything below it, children first. Each node is announced with
// TVN_DELETEITEM while it still exists and then unlinked, so the parent can still read its data.
// Returns quietly for an unknown handle, which matters when the parent deletes items from its own
// handler.
void DeleteNode(HWND hwnd, HTREEITEM h)
{
    auto* s = StateOf<TreeState>(hwnd);
    if (!s || !s->nodes.count(h))
        return;
    // A copy, because each recursive call erases its handle from the very list being walked.
    const std::vector<HTREEITEM> children = s->nodes[h].children;
    for (HTREEITEM c : children)
        DeleteNode(hwnd, c);
    NotifyTree(hwnd, TVN_DELETEITEM, 0, h, nullptr);
    // The notification may have destroyed the tree or deleted this same item, so both are checked
    // before anything is unlinked.
    s = StateOf<TreeState>(hwnd);
    if (!s || !s->nodes.count(h))
        return;
    // SiblingList reads the node's parent, so the unlinking has to come before the node is erased
    // at the end.
    auto& sib = SiblingList(*s, h);
    sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
    // The handles kept in the state must not outlive the node. They are cleared here and no
    // neighbouring item is chosen in their place.
    if (s->selected == h)
        s->selected = nullptr;
    if (s->dropHilite == h)
        s->dropHilite = nullptr;
    if (s->firstVisible == h)
        s->firstVisible = nullptr;
    s->nodes.erase(h);
}

// Items in display order (children of expanded items follow their parent).
void VisibleItems(TreeState& s, const std::vector<HTREEITEM>& level, std::vector<HTREEITEM>& out)
{
    // Walks depth first. With A expanded over A1, followed by B, the order is A, A1, B; with A
    // collapsed it is A, B, and nothing below A is visited even if A1 is expanded itself.
    for (HTREEITEM h : level) {
        out.push_back(h);
        const TvNode& n = s.nodes[h];
        if (n.state & TVIS_EXPANDED)
            VisibleItems(s, n.children, out);
    }
}

// Opens each ancestor up to the top level so that the item appears in VisibleItems. The item
// itself is not opened, and the parent window is not notified. The item must exist.
void ExpandParents(TreeState& s, HTREEITEM h)
{
    for (HTREEITEM p = s.nodes[h].parent; p; p = s.nodes[p].parent)
        s.nodes[p].state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
}

// Selection with TVN_SELCHANGING (a non-zero answer keeps the old selection) and TVN_SELCHANGED.
bool SelectTreeItem(HWND hwnd, HTREEITEM item, UINT action)
{
    auto* s = StateOf<TreeState>(hwnd);
    if (!s || (item && !s->nodes.count(item)))
        return false;
    const HTREEITEM old = s->selected;
    // Selecting the current item again succeeds without any notification. The same goes for
    // clearing a selection that is already empty, since a null item means no selection.
    if (old == item)
        return true;
    if (NotifyTree(hwnd, TVN_SELCHANGING, action, old, item))
        return false;
    // The parent may have deleted the new item while it was asked, so it is looked up again before
    // it becomes the selection. The old item gets the same check before its bit is cleared.
    s = StateOf<TreeState>(hwnd);
    if (!s || (item && !s->nodes.count(item)))
        return false;
    if (old && s->nodes.count(old))
        s->nodes[old].state &= ~TVIS_SELECTED;
    // The handle and the state bits are all updated before TVN_SELCHANGED, so a parent that asks
    // for the selection from its handler gets the new one.
    s->selected = item;
    if (item) {
        s->nodes[item].state |= TVIS_SELECTED;
        // An item inside a collapsed branch would be selected but not shown, so its ancestors are
        // opened.
        ExpandParents(*s, item);
    }
    MarkInvalid(Find(hwnd));
    NotifyTree(hwnd, TVN_SELCHANGED, action, old && s->nodes.count(old) ? old : nullptr, item);
    return true;
}

// Changes the expanded bit only; telling the parent is left to the caller. Returns false for an
// action it does not know, and in that case changed is not written and must not be read. The item
// must exist.
bool ExpandNode(TreeState& s, HTREEITEM item, UINT code, bool& changed)
{
    TvNode& n = s.nodes[item];
    const bool expanded = (n.state & TVIS_EXPANDED) != 0;
    bool want = expanded;
    // The action is in the low four bits. Further flags in the code are ignored.
    switch (code & 0xF) {
    case TVE_EXPAND:
        want = true;
        break;
    case TVE_COLLAPSE:
        want = false;
        break;
    case TVE_TOGGLE:
        want = !expanded;
        break;
    default:
        return false;
    }
    changed = want != expanded;
    // TVIS_EXPANDEDONCE is set on the first expansion and stays through a collapse, so it tells
    // whether the item has ever been open.
    if (want)
        n.state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
        n.state &= ~TVIS_EXPANDED;
    return true;
}

// The expanded items from the first visible one, indented by level, with a "+" or "-"
// before items that have children.
void PaintTreeView(HWND hwnd, HDC dc, const RECT& client, HBRUSH brush)
{
    Window* w = Find(hwnd);
    auto* s = StateOf<TreeState>(hwnd);
    if (!w || !s)
        return;
    if (s->bk != static_cast<COLORREF>(-1)) {
        HBRUSH own = CreateSolidBrush(s->bk);
        FillRect(dc, &client, own);
        DeleteObject(own);
    } else {
        FillRect(dc, &client, brush);
    }
    const COLORREF ink = s->text != static_cast<COLORREF>(-1) ? s->text : GetTextColor(dc);
    std::vector<HTREEITEM> items;
    VisibleItems(*s, s->roots, items);
    // The chosen first item can be null, or hidden inside a collapsed branch. It is then not in
    // the list, and painting starts at the top of the tree.
    auto first = std::find(items.begin(), items.end(), s->firstVisible);
    if (first == items.end())
        first = items.begin();
    const int rowHeight = TextRowHeight(dc);
    int y = client.top + 1;
    // Goes on until a row would start below the client area, so a last row that fits only in part
    // is still painted.
    for (auto it = first; it != items.end() && y < client.bottom; ++it, y += rowHeight) {
        const TvNode& n = s->nodes[*it];
        // The depth is the number of ancestors, counted for each row as it is painted because
        // nodes do not store a level.
        int depth = 0;
        for (HTREEITEM p = n.parent; p && s->nodes.count(p); p = s->nodes[p].parent)
            ++depth;
        if (w->style & TVS_LINESATROOT)
            ++depth;
        // With an indent of 19, a child of a root item in a tree with TVS_LINESATROOT has depth 2
        // and starts at 2 + 38 = 40 pixels from the left. Its button takes the 19 pixels before
        // that, from 21 to 40.
        const int x = client.left + 2 + depth * s->indent;
        // A childrenFlag given by the program wins over the facts: 1 shows a button for an item
        // whose children are not loaded yet, and 0 hides it even if there are some. Only -1 looks
        // at the real list.
        const bool hasChildren = n.childrenFlag > 0 || (n.childrenFlag < 0 && !n.children.empty());
        if (hasChildren && (w->style & TVS_HASBUTTONS)) {
            SetTextColor(dc, ink);
            RECT mark{x - s->indent, y, x, y + rowHeight};
            PaintText(dc, (n.state & TVIS_EXPANDED) ? "-" : "+", mark, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
        RECT area{x, y, client.right, y + rowHeight};
        // The drop target is painted just like the selection, so during a drag two rows can appear
        // selected.
        const bool selected = *it == s->selected || *it == s->dropHilite;
        PaintRows(dc, area, rowHeight, {}, {PaintRow{{n.text}, selected, ink, CLR_INVALID, 0}});
    }
    if (HasEdge(w)) {
        RECT edge = client;
        DrawEdge(dc, &edge, (w->exStyle & WS_EX_CLIENTEDGE) ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
    }
}

// Handles the messages of a tree view. Item handles come from callers and may be stale, so each
// case looks a handle up in nodes before it indexes the map. Cases that end in SelectTreeItem or
// DeleteNode run parent code and must not rely on s or w afterwards.
LRESULT CALLBACK TreeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = ControlStateOf<TreeState>(w, msg);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        return 0;
    case TVM_INSERTITEM: {
        const TVINSERTSTRUCT* is = reinterpret_cast<const TVINSERTSTRUCT*>(lParam);
        if (!is)
            return 0;
        const HTREEITEM parent = IsRootArg(is->hParent) ? nullptr : is->hParent;
        // An unknown parent fails the insertion. Without the check the index operator would make
        // an empty node for it that hangs nowhere in the tree.
        if (parent && !s->nodes.count(parent))
            return 0;
        TvNode node;
        node.parent = parent;
        const TVITEM& it = is->item;
        if (it.mask & TVIF_TEXT)
            node.text = TextArg(it.pszText);
        if (it.mask & TVIF_PARAM)
            node.data = it.lParam;
        // An item cannot be born selected, because the bit alone would disagree with
        // TreeState::selected. The program selects it afterwards with TVM_SELECTITEM.
        if (it.mask & TVIF_STATE)
            node.state = it.state & it.stateMask & ~TVIS_SELECTED;
        if (it.mask & TVIF_IMAGE)
            node.image = it.iImage;
        if (it.mask & TVIF_SELECTEDIMAGE)
            node.selectedImage = it.iSelectedImage;
        if (it.mask & TVIF_CHILDREN)
            node.childrenFlag = it.cChildren;
        // A handle is a running number and not an address, so it must not be dereferenced; it is
        // only a key into nodes.
        const HTREEITEM h = reinterpret_cast<HTREEITEM>(g_nextTreeItem++);
        std::vector<HTREEITEM>& sib = parent ? s->nodes[parent].children : s->roots;
        // The end is the default place. It serves TVI_LAST, a null hInsertAfter, and a handle that
        // is not among these siblings.
        auto pos = sib.end();
        if (is->hInsertAfter == TVI_FIRST) {
            pos = sib.begin();
        } else if (is->hInsertAfter == TVI_SORT) {
            // Stops at the first sibling whose text is greater, ignoring case, so the new item
            // goes behind equal ones. Siblings "a", "c" and a new "b" give the place before "c".
            // It gives a sorted list only if the siblings are in order already.
            pos = std::find_if(sib.begin(), sib.end(), [&](HTREEITEM o) {
                return CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, s->nodes[o].text.c_str(), -1,
                                     node.text.c_str(), -1) == CSTR_GREATER_THAN;
            });
        } else if (is->hInsertAfter && is->hInsertAfter != TVI_LAST) {
            auto after = std::find(sib.begin(), sib.end(), is->hInsertAfter);
            pos = after == sib.end() ? sib.end() : after + 1;
        }
        sib.insert(pos, h);
        s->nodes[h] = std::move(node);
        MarkInvalid(w);
        return reinterpret_cast<LRESULT>(h);
    }
    case TVM_DELETEITEM: {
        const HTREEITEM h = reinterpret_cast<HTREEITEM>(lParam);
        if (IsRootArg(h)) {
            // Deleting the root means deleting the whole tree. The list of roots is copied because
            // DeleteNode removes each handle from the original.
            const std::vector<HTREEITEM> roots = s->roots;
            for (HTREEITEM r : roots)
                DeleteNode(hwnd, r);
        } else {
            if (!s->nodes.count(h))
                return FALSE;
            DeleteNode(hwnd, h);
        }
        MarkInvalid(Find(hwnd));
        return TRUE;
    }
    case TVM_EXPAND: {
        // Expanding from the program sends no notifications (as on the platform).
        const HTREEITEM h = reinterpret_cast<HTREEITEM>(lParam);
        // Has to come before ExpandNode, which indexes nodes without a check.
        if (!s->nodes.count(h))
            return FALSE;
        bool changed;
        if (!ExpandNode(*s, h, static_cast<UINT>(wParam), changed))
            return FALSE;
        MarkInvalid(w);
        return TRUE;
    }
    case TVM_SELECTITEM: {
        const HTREEITEM h = reinterpret_cast<HTREEITEM>(lParam);
        // Null is allowed and clears the selection, the drop target or the first visible item. Any
        // other handle must exist.
        if (h && !s->nodes.count(h))
            return FALSE;
        switch (wParam & 0xFF) {
        case TVGN_CARET:
            return SelectTreeItem(hwnd, h, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_DROPHILITE:
            s->dropHilite = h;
            MarkInvalid(w);
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            s->firstVisible = h;
            return TRUE;
        default:
            return FALSE;
        }
    }
    case TVM_GETNEXTITEM: {
        const HTREEITEM h = reinterpret_cast<HTREEITEM>(lParam);
        const bool known = h && s->nodes.count(h);
        switch (wParam) {
        case TVGN_ROOT:
            return s->roots.empty() ? 0 : reinterpret_cast<LRESULT>(s->roots.front());
        case TVGN_CARET:
            return reinterpret_cast<LRESULT>(s->selected);
        case TVGN_DROPHILITE:
            return reinterpret_cast<LRESULT>(s->dropHilite);
        case TVGN_CHILD: {
            // Asking for the child of null or TVI_ROOT gives the first top-level item, which lets
            // a caller walk the whole tree with one recursive routine.
            if (IsRootArg(h))
                return s->roots.empty() ? 0 : reinterpret_cast<LRESULT>(s->roots.front());
            if (!known)
                return 0;
            const auto& c = s->nodes[h].children;
            return c.empty() ? 0 : reinterpret_cast<LRESULT>(c.front());
        }
        case TVGN_PARENT:
            return known ? reinterpret_cast<LRESULT>(s->nodes[h].parent) : 0;
        case TVGN_NEXT:
        case TVGN_PREVIOUS: {
            if (!known)
                return 0;
            const auto& sib = SiblingList(*s, h);
            // The search cannot fail here, since a known item is in its own sibling list. That
            // makes it + 1 valid to compare with the end.
            auto it = std::find(sib.begin(), sib.end(), h);
            if (wParam == TVGN_NEXT)
                return it + 1 == sib.end() ? 0 : reinterpret_cast<LRESULT>(*(it + 1));
            return it == sib.begin() ? 0 : reinterpret_cast<LRESULT>(*(it - 1));
        }
        case TVGN_FIRSTVISIBLE:
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE:
        case TVGN_LASTVISIBLE: {
            std::vector<HTREEITEM> order;
            VisibleItems(*s, s->roots, order);
            if (order.empty())
                return 0;
            // Null or an unknown handle in firstVisible falls back to the first item in display
            // order.
            if (wParam == TVGN_FIRSTVISIBLE)
                return reinterpret_cast<LRESULT>(s->firstVisible && s->nodes.count(s->firstVisible) ? s->firstVisible
                                                                                                    : order.front());
            if (wParam == TVGN_LASTVISIBLE)
                return reinterpret_cast<LRESULT>(order.back());
            // An item inside a collapsed branch is not in the display order, so it has no visible
            // neighbours and the answer is 0.
            auto it = std::find(order.begin(), order.end(), h);
            if (it == order.end())
                return 0;
            if (wParam == TVGN_NEXTVISIBLE)
                return it + 1 == order.end() ? 0 : reinterpret_cast<LRESULT>(*(it + 1));
            return it == order.begin() ? 0 : reinterpret_cast<LRESULT>(*(it - 1));
        }
        default:
            return 0;
        }
    }
    case TVM_GETITEM:
    case TVM_SETITEM: {
        TVITEM* it = reinterpret_cast<TVITEM*>(lParam);
        if (!it || !s->nodes.count(it->hItem))
            return FALSE;
        TvNode& n = s->nodes[it->hItem];
        if (msg == TVM_GETITEM) {
            if (it->mask & TVIF_TEXT)
                CopyTextOut(n.text, it->pszText, it->cchTextMax);
            if (it->mask & TVIF_PARAM)
                it->lParam = n.data;
            // A stateMask of 0 is taken as "all state bits" and reads the low 16 bits, so a caller
            // that forgot the mask still gets the state.
            if (it->mask & TVIF_STATE)
                it->state = n.state & (it->stateMask ? it->stateMask : 0xFFFF);
            if (it->mask & TVIF_IMAGE)
                it->iImage = n.image;
            if (it->mask & TVIF_SELECTEDIMAGE)
                it->iSelectedImage = n.selectedImage;
            // Reports the program's own flag when there is one, and otherwise 1 or 0 by whether
            // the item has children now. The internal -1 is not handed out.
            if (it->mask & TVIF_CHILDREN)
                it->cChildren = n.childrenFlag >= 0 ? n.childrenFlag : (n.children.empty() ? 0 : 1);
        } else {
            if (it->mask & TVIF_TEXT)
                n.text = TextArg(it->pszText);
            if (it->mask & TVIF_PARAM)
                n.data = it->lParam;
            if (it->mask & TVIF_STATE) {
                // TVIS_SELECTED is taken out of the mask, so this message can neither set nor
                // clear the selection. That goes through SelectTreeItem, which also asks the
                // parent.
                const UINT mask = it->stateMask & ~TVIS_SELECTED;
                n.state = (n.state & ~mask) | (it->state & mask);
            }
            if (it->mask & TVIF_IMAGE)
                n.image = it->iImage;
            if (it->mask & TVIF_SELECTEDIMAGE)
                n.selectedImage = it->iSelectedImage;
            if (it->mask & TVIF_CHILDREN)
                n.childrenFlag = it->cChildren;
            MarkInvalid(w);
        }
        return TRUE;
    }
    case TVM_GETITEMSTATE: {
        const HTREEITEM h = reinterpret_cast<HTREEITEM>(wParam);
        return s->nodes.count(h) ? (s->nodes[h].state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(s->nodes.size());
    case TVM_ENSUREVISIBLE: {
        const HTREEITEM h = reinterpret_cast<HTREEITEM>(lParam);
        if (!s->nodes.count(h))
            return FALSE;
        ExpandParents(*s, h);
        MarkInvalid(w);
        return TRUE;
    }
    case TVM_GETVISIBLECOUNT: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        return rc.bottom / 16;
    }
    case TVM_GETITEMRECT: {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return FALSE;
        // The caller places the item's handle in the first bytes of the rectangle that will
        // receive the answer. It has to be read before the rectangle is written.
        const HTREEITEM h = *reinterpret_cast<HTREEITEM*>(r);
        std::vector<HTREEITEM> order;
        VisibleItems(*s, s->roots, order);
        auto it = std::find(order.begin(), order.end(), h);
        if (it == order.end())
            return FALSE;
        int depth = 0;
        for (HTREEITEM p = s->nodes[h].parent; p; p = s->nodes[p].parent)
            ++depth;
        const int row = static_cast<int>(it - order.begin());
        RECT client;
        GetClientRect(hwnd, &client);
        const int x = depth * s->indent + ((w->style & TVS_LINESATROOT) ? s->indent : 0);
        *r = wParam ? RECT{x, row * 16, x + TextWidth(s->nodes[h].text) + 4, (row + 1) * 16}
                    : RECT{0, row * 16, client.right, (row + 1) * 16};
        return TRUE;
    }
    case TVM_SORTCHILDREN: {
        const HTREEITEM h = reinterpret_cast<HTREEITEM>(lParam);
        // Null or TVI_ROOT sorts the top level, a known handle sorts its direct children, and an
        // unknown one gives no list and fails. Deeper levels are not touched.
        std::vector<HTREEITEM>* list = IsRootArg(h) ? &s->roots : (s->nodes.count(h) ? &s->nodes[h].children : nullptr);
        if (!list)
            return FALSE;
        // Compares without regard to case. Items whose texts are equal that way stay in their
        // present order because the sort is stable.
        std::stable_sort(list->begin(), list->end(), [&](HTREEITEM a, HTREEITEM b) {
            return CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, s->nodes[a].text.c_str(), -1,
                                 s->nodes[b].text.c_str(), -1) == CSTR_LESS_THAN;
        });
        MarkInvalid(w);
        return TRUE;
    }
    case TVM_GETINDENT:
        return s->indent;
    case TVM_SETINDENT:
        s->indent = static_cast<int>(wParam);
        return 0;
    case TVM_SETIMAGELIST: {
        // Two slots: the state images in the second, and any other kind in the first.
        const size_t i = wParam == 2 ? 1 : 0;  // TVSIL_STATE is 2
        HIMAGELIST old = s->images[i];
        s->images[i] = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->images[wParam == 2 ? 1 : 0]);
    case TVM_SETBKCOLOR: {
        const COLORREF old = s->bk;
        s->bk = static_cast<COLORREF>(lParam);
        return old;
    }
    case TVM_GETBKCOLOR:
        return s->bk;
    case TVM_SETTEXTCOLOR: {
        const COLORREF old = s->text;
        s->text = static_cast<COLORREF>(lParam);
        return old;
    }
    case TVM_GETTEXTCOLOR:
        return s->text;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        NotifyFocus(hwnd, msg);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT:
        // The callback takes only the window handle, and PaintTreeView looks the window and its
        // state up for itself, so it does not lean on the s and w of this call.
        PaintControl(hwnd, WM_CTLCOLOREDIT,
                     [hwnd](HDC dc, const RECT& client, HBRUSH brush) { PaintTreeView(hwnd, dc, client, brush); });
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ------------------------------------------------------------------ spin (up-down)

struct UpDownState : ControlState {
    int lower = 100;  // the platform's default range runs from 100 down to 0
    int upper = 0;
    int pos = 0;
    HWND buddy = nullptr;
    int base = 10;
    std::vector<UDACCEL> accel{{0, 1}};
};

// The range may be given either way round, and the default is 100 down to 0. Clamping and range
// checks go through these two, since std::clamp needs its lower bound first: the default gives Lo
// = 0 and Hi = 100.
int Lo(const UpDownState& s) { return std::min(s.lower, s.upper); }
int Hi(const UpDownState& s) { return std::max(s.lower, s.upper); }

// The text shown in the buddy window. ReadBuddy has to be able to read back what this writes, so a
// change of format here needs the matching change there.
std::string FormatSpinPos(HWND hwnd, const UpDownState& s, int pos)
{
    char buf[32];
    if (s.base == 16) {
        // Only the low 16 bits are shown, in at least four digits: 255 gives 0x00FF and -1 gives
        // 0xFFFF.
        std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(pos) & 0xFFFF);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%d", pos);
    std::string digits = buf;
    if (GetWindowLong(hwnd, GWL_STYLE) & UDS_NOTHOUSANDS)
        return digits;
    const std::string sep = GetLocaleSettings().thousand;
    const size_t start = digits[0] == '-' ? 1 : 0;
    // Works from the right, so an insertion does not move the places still to come. -1234567 has 8
    // characters: a separator goes in at 5 and then at 2, giving -1,234,567 when the separator is
    // a comma. start keeps one from landing right after the sign, as it would in -123.
    for (int i = static_cast<int>(digits.size()) - 3; i > static_cast<int>(start); i -= 3)
        digits.insert(static_cast<size_t>(i), sep);
    return digits;
}

// Reads an integer buddy's text; false when it holds no number in range.
bool ReadBuddy(HWND hwnd, UpDownState& s, int& value)
{
    if (!s.buddy || !IsWindow(s.buddy))
        return false;
    char buf[64];
    GetWindowText(s.buddy, buf, sizeof buf);
    std::string t;
    const std::string sep = GetLocaleSettings().thousand;
    for (size_t i = 0; buf[i]; ++i) {
        // Drops each thousands separator, which can be longer than one byte; the loop's own
        // increment covers its last byte. The test for an empty separator is needed because an
        // empty string matches everywhere and the index would then stand still.
        if (!sep.empty() && std::string(buf + i).compare(0, sep.size(), sep) == 0) {
            i += sep.size() - 1;
            continue;
        }
        t += buf[i];
    }
    char* end = nullptr;
    // In base 16 strtol also accepts the 0x prefix that FormatSpinPos writes.
    const long v = std::strtol(t.c_str(), &end, s.base == 16 ? 16 : 10);
    // Trailing characters, an empty text and numbers outside the range all fail. The empty text
    // needs its own test, because strtol gives 0 for it with nothing left over. On failure value
    // is left as it was.
    if (t.empty() || *end || v < Lo(s) || v > Hi(s))
        return false;
    (void)hwnd;
    value = static_cast<int>(v);
    return true;
}

// Writes the position only under UDS_SETBUDDYINT and only while the buddy exists. Setting its text
// can make other windows run code, so a caller that goes on afterwards should look the spin window
// up again, as UpDownUserStep does.
void WriteBuddy(HWND hwnd, UpDownState& s)
{
    if (s.buddy && IsWindow(s.buddy) && (GetWindowLong(hwnd, GWL_STYLE) & UDS_SETBUDDYINT))
        SetWindowText(s.buddy, FormatSpinPos(hwnd, s, s.pos).c_str());
}

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    // With UDS_AUTOBUDDY the buddy is the previous window in Z order at this moment, so the buddy
    // has to be created just before the spin control.
    auto* s = ControlStateOf<UpDownState>(w, msg, [&](UpDownState& made) {
        if (w->style & UDS_AUTOBUDDY)
            made.buddy = GetWindow(hwnd, GW_HWNDPREV);
    });
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        return 0;
    case UDM_SETRANGE:
        // The upper limit is in the low word and the lower one in the high word, both signed
        // 16-bit values. The position is pulled into the new range at once, but the buddy's text
        // is not rewritten here.
        s->upper = static_cast<short>(LOWORD(lParam));
        s->lower = static_cast<short>(HIWORD(lParam));
        s->pos = std::clamp(s->pos, Lo(*s), Hi(*s));
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(static_cast<WORD>(s->upper), static_cast<WORD>(s->lower));
    case UDM_SETRANGE32:
        s->lower = static_cast<int>(static_cast<LONG>(wParam));
        s->upper = static_cast<int>(static_cast<LONG>(lParam));
        s->pos = std::clamp(s->pos, Lo(*s), Hi(*s));
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = s->lower;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = s->upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int old = s->pos;
        // The older message carries a signed 16-bit position and the newer one 32 bits. Both are
        // clamped to the range and written to the buddy, and both return the position held before.
        const int v = msg == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(static_cast<LONG>(lParam));
        s->pos = std::clamp(v, Lo(*s), Hi(*s));
        WriteBuddy(hwnd, *s);
        return msg == UDM_SETPOS ? static_cast<LRESULT>(static_cast<short>(old)) : old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        bool error = false;
        // The user may have typed into the buddy, so its text is read first and becomes the
        // position when it is a number in range. Otherwise the stored position stands and the
        // caller gets the error mark.
        if (s->buddy && (w->style & UDS_SETBUDDYINT)) {
            int v;
            if (ReadBuddy(hwnd, *s, v))
                s->pos = v;
            else
                error = true;
        }
        if (msg == UDM_GETPOS32) {
            if (lParam)
                *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
            return s->pos;
        }
        // The 16-bit form packs the answer: the position in the low word, and 1 in the high word
        // when the buddy's text could not be used.
        return MAKELONG(static_cast<WORD>(s->pos), error ? 1 : 0);
    }
    case UDM_SETBUDDY: {
        HWND old = s->buddy;
        s->buddy = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16)
            return 0;
        const int old = s->base;
        s->base = static_cast<int>(wParam);
        return old;
    }
    case UDM_GETBASE:
        return s->base;
    case UDM_SETACCEL: {
        const UDACCEL* a = reinterpret_cast<const UDACCEL*>(lParam);
        if (!a || wParam == 0)
            return FALSE;
        s->accel.assign(a, a + wParam);
        return TRUE;
    }
    case UDM_GETACCEL: {
        UDACCEL* a = reinterpret_cast<UDACCEL*>(lParam);
        // Copies no more entries than the caller has room for but returns the number stored, so a
        // call with a count of 0 tells how large the array should be.
        const size_t n = std::min<size_t>(wParam, s->accel.size());
        for (size_t i = 0; a && i < n; ++i)
            a[i] = s->accel[i];
        return static_cast<LRESULT>(s->accel.size());
    }
    case WM_PAINT:
        PaintControl(hwnd, WM_CTLCOLORBTN, [hwnd](HDC dc, const RECT& client, HBRUSH) {
            const bool horz = (GetWindowLong(hwnd, GWL_STYLE) & UDS_HORZ) != 0;
            RECT first = client, second = client;
            // The two buttons share the middle line, so an odd pixel goes to the second one and no
            // gap is left between them.
            if (horz)
                first.right = second.left = (client.left + client.right) / 2;
            else
                first.bottom = second.top = (client.top + client.bottom) / 2;
            DrawFrameControl(dc, &first, DFC_SCROLL, horz ? DFCS_SCROLLLEFT : DFCS_SCROLLUP);
            DrawFrameControl(dc, &second, DFC_SCROLL, horz ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN);
        });
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ------------------------------------------------------------------ progress

struct ProgressState : ControlState {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
    COLORREF bar = CLR_DEFAULT;
};

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = ControlStateOf<ProgressState>(w, msg);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Shared by the messages that set, move or re-range the bar: clamps to the limits, asks for a
    // repaint and returns the old position, which PBM_SETPOS and PBM_DELTAPOS hand to the caller.
    auto set = [&](int v) {
        const int old = s->pos;
        s->pos = std::clamp(v, s->low, s->high);
        MarkInvalid(w);
        return old;
    };
    switch (msg) {
    case WM_CREATE:
        return 0;
    case PBM_SETRANGE: {
        const LRESULT old = MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
        s->low = static_cast<short>(LOWORD(lParam));
        s->high = static_cast<short>(HIWORD(lParam));
        set(s->pos);
        return old;
    }
    case PBM_SETRANGE32: {
        // The old limits are returned as two 16-bit words even by the 32-bit message, so limits
        // beyond that size come back cut off.
        const LRESULT old = MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
        s->low = static_cast<int>(static_cast<LONG>(wParam));
        s->high = static_cast<int>(static_cast<LONG>(lParam));
        set(s->pos);
        return old;
    }
    case PBM_GETRANGE:
        if (lParam) {
            reinterpret_cast<PBRANGE*>(lParam)->iLow = s->low;
            reinterpret_cast<PBRANGE*>(lParam)->iHigh = s->high;
        }
        // A non-zero wParam asks for the low limit and zero for the high one. The structure, when
        // given, receives both.
        return wParam ? s->low : s->high;
    case PBM_SETPOS:
        return set(static_cast<int>(static_cast<LONG>(wParam)));
    case PBM_DELTAPOS:
        return set(s->pos + static_cast<int>(static_cast<LONG>(wParam)));
    case PBM_GETPOS:
        return s->pos;
    case PBM_SETSTEP: {
        const int old = s->step;
        s->step = static_cast<int>(static_cast<LONG>(wParam));
        return old;
    }
    case PBM_STEPIT: {
        const int old = s->pos;
        int v = s->pos + s->step;
        // A step past the end starts again from the low limit with the rest of the step: on 0 to
        // 100, position 95 plus 10 is 105 and becomes 5. The clamp after it catches steps larger
        // than the range: 95 plus 250 gives 245 and ends at 100.
        if (v > s->high)
            v = s->low + (v - s->high);  // the bar starts over
        s->pos = std::clamp(v, s->low, s->high);
        MarkInvalid(w);
        return old;
    }
    case PBM_SETBARCOLOR: {
        const COLORREF old = s->bar;
        s->bar = static_cast<COLORREF>(lParam);
        return old;
    }
    case WM_PAINT:
        PaintControl(hwnd, WM_CTLCOLORSTATIC, [hwnd](HDC dc, const RECT& client, HBRUSH brush) {
            auto* st = StateOf<ProgressState>(hwnd);
            if (!st)
                return;
            RECT inner = client;
            FillRect(dc, &inner, brush);
            DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
            const int span = st->high - st->low;
            // An empty or reversed range has no fraction to show. Only the frame is drawn, and the
            // division below is not reached with zero.
            if (span <= 0)
                return;
            // A long long, so that the pixel count times done does not overflow an int when the
            // range is wide.
            const long long done = std::clamp(st->pos - st->low, 0, span);
            RECT bar = inner;
            // A vertical bar grows upwards from the bottom and a horizontal one from the left.
            // With 200 pixels inside, a range of 0 to 100 and position 25, the bar is 200 * 25 /
            // 100 = 50 pixels long.
            if (GetWindowLong(hwnd, GWL_STYLE) & PBS_VERTICAL)
                bar.top = bar.bottom - static_cast<int>((bar.bottom - bar.top) * done / span);
            else
                bar.right = bar.left + static_cast<int>((bar.right - bar.left) * done / span);
            HBRUSH fill = CreateSolidBrush(st->bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : st->bar);
            FillRect(dc, &bar, fill);
            DeleteObject(fill);
        });
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ------------------------------------------------------------------ slider

struct TrackBarState : ControlState {
    int min = 0;
    int max = 100;
    int pos = 0;
    int page = 20;
    int line = 1;
    int ticFreq = 1;
};

LRESULT CALLBACK TrackBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = ControlStateOf<TrackBarState>(w, msg);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        return 0;
    case TBM_GETPOS:
        return s->pos;
    case TBM_SETPOS:
        // The upper bound is never allowed below the lower one, since std::clamp is undefined for
        // reversed bounds. With min 10 and max 5 the position simply becomes 10. TBM_SETRANGE and
        // TrackBarUserSet do the same.
        s->pos = std::clamp(static_cast<int>(lParam), s->min, std::max(s->min, s->max));
        MarkInvalid(w);
        return 0;
    case TBM_SETRANGE:
        s->min = static_cast<short>(LOWORD(lParam));
        s->max = static_cast<short>(HIWORD(lParam));
        s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max));
        return 0;
    case TBM_SETRANGEMIN:
        s->min = static_cast<int>(lParam);
        s->pos = std::max(s->pos, s->min);
        return 0;
    case TBM_SETRANGEMAX:
        s->max = static_cast<int>(lParam);
        s->pos = std::min(s->pos, s->max);
        return 0;
    case TBM_GETRANGEMIN:
        return s->min;
    case TBM_GETRANGEMAX:
        return s->max;
    case TBM_SETTICFREQ:
        s->ticFreq = static_cast<int>(wParam);
        return 0;
    case TBM_SETPAGESIZE: {
        const int old = s->page;
        s->page = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE:
        return s->page;
    case TBM_SETLINESIZE: {
        const int old = s->line;
        s->line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE:
        return s->line;
    case WM_PAINT:
        PaintControl(hwnd, WM_CTLCOLORSTATIC, [hwnd](HDC dc, const RECT& client, HBRUSH brush) {
            auto* st = StateOf<TrackBarState>(hwnd);
            if (!st)
                return;
            FillRect(dc, &client, brush);
            const bool vert = (GetWindowLong(hwnd, GWL_STYLE) & TBS_VERT) != 0;
            constexpr int kThumbLength = 10, kMargin = 8;
            const int length = vert ? client.bottom - client.top : client.right - client.left;
            const int across = vert ? client.right - client.left : client.bottom - client.top;
            const int mid = across / 2;
            RECT channel = vert ? RECT{mid - 2, kMargin, mid + 2, length - kMargin}
                                : RECT{kMargin, mid - 2, length - kMargin, mid + 2};
            DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
            // At least 1, because the thumb's place is found by dividing by it and a range with
            // equal limits would give zero.
            const int span = std::max(st->max - st->min, 1);
            const int travel = std::max(length - 2 * kMargin - kThumbLength, 0);
            // The thumb's leading edge. On a control 200 pixels long the travel is 200 - 16 - 10 =
            // 174, so position 50 of 0 to 100 gives 8 + 87 = 95 and the highest position gives
            // 182, where the thumb ends 8 pixels before the edge.
            const int at = kMargin + travel * std::clamp(st->pos - st->min, 0, span) / span;
            // Half the thumb's breadth: 10 pixels at most, and less in a narrow control so that a
            // pixel stays free on each side. 16 pixels across give 7.
            const int half = std::min(across / 2 - 1, 10);
            RECT thumb = vert ? RECT{mid - half, at, mid + half, at + kThumbLength}
                              : RECT{at, mid - half, at + kThumbLength, mid + half};
            DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        });
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ------------------------------------------------------------------ date and time picker

struct DateTimeState : ControlState {
    SYSTEMTIME time{};
    // False means that no date is chosen. time then keeps the last date, so readers have to look
    // at this flag first.
    bool valid = true;
    std::string format;
    SYSTEMTIME range[2]{};
    DWORD rangeFlags = 0;
};

// The local date with the time of day set to zero, so that a fresh picker holds a plain date.
SYSTEMTIME Today()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
    return st;
}

// Tells the parent about the present state, so it must be called after time and valid are updated.
// With no date chosen the flag says GDT_NONE and st still carries the last date.
LRESULT NotifyDateChange(HWND hwnd, const DateTimeState& s)
{
    NMDATETIMECHANGE nm{};
    nm.dwFlags = s.valid ? GDT_VALID : GDT_NONE;
    nm.st = s.time;
    return NotifyParent(hwnd, nm.nmhdr, DTN_DATETIMECHANGE);
}

LRESULT CALLBACK DateTimeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    // The window text is assigned directly. Going through WM_SETTEXT would run the case below and
    // notify the parent of a change that nobody made.
    auto* s = ControlStateOf<DateTimeState>(w, msg, [&](DateTimeState& made) {
        made.time = Today();
        w->text = FormatShortDate(made.time.wYear, made.time.wMonth, made.time.wDay);
    });
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        return 0;
    case DTM_GETSYSTEMTIME:
        if (!lParam)
            return GDT_ERROR;
        *reinterpret_cast<SYSTEMTIME*>(lParam) = s->time;
        return s->valid ? GDT_VALID : GDT_NONE;
    case DTM_SETSYSTEMTIME:
        // "No date" is accepted only by a picker with DTS_SHOWNONE. The text and the last date are
        // left as they are, and only the flag changes.
        if (wParam == GDT_NONE) {
            if (!(w->style & DTS_SHOWNONE))
                return FALSE;
            s->valid = false;
        } else {
            if (!lParam)
                return FALSE;
            const SYSTEMTIME& st = *reinterpret_cast<const SYSTEMTIME*>(lParam);
            WORD y, m, d;
            // The date is checked by writing it out as text and reading it back; one that does not
            // survive the round trip is refused before anything is stored. The parsed parts are
            // not used further.
            if (!ParseShortDate(FormatShortDate(st.wYear, st.wMonth, st.wDay), y, m, d))
                return FALSE;
            s->time = st;
            s->valid = true;
            w->text = FormatShortDate(st.wYear, st.wMonth, st.wDay);
        }
        MarkInvalid(w);
        return TRUE;
    case DTM_SETFORMAT:
        s->format = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return TRUE;
    case DTM_GETRANGE:
        if (lParam) {
            reinterpret_cast<SYSTEMTIME*>(lParam)[0] = s->range[0];
            reinterpret_cast<SYSTEMTIME*>(lParam)[1] = s->range[1];
        }
        return s->rangeFlags;
    case DTM_SETRANGE:
        s->rangeFlags = static_cast<DWORD>(wParam);
        if (lParam) {
            s->range[0] = reinterpret_cast<const SYSTEMTIME*>(lParam)[0];
            s->range[1] = reinterpret_cast<const SYSTEMTIME*>(lParam)[1];
        }
        return TRUE;
    case WM_SETTEXT: {
        // The picker is exchanged as text: the text is kept as given, the date follows
        // when the text is one, and the parent hears DTN_DATETIMECHANGE at once.
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        WORD y, m, d;
        if (ParseShortDate(w->text, y, m, d)) {
            // The third member of SYSTEMTIME is the day of the week, which is why the day of the
            // month is the fourth value here.
            s->time = SYSTEMTIME{y, m, 0, d, 0, 0, 0, 0};
            s->valid = true;
        } else {
            s->valid = false;
        }
        MarkInvalid(w);
        // Unlike DTM_SETSYSTEMTIME, setting the text does notify the parent, both for a text that
        // is a date and for one that is not.
        NotifyDateChange(hwnd, *s);
        return TRUE;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT:
        PaintControl(hwnd, WM_CTLCOLOREDIT, [hwnd](HDC dc, const RECT& client, HBRUSH brush) {
            Window* win = Find(hwnd);
            if (!win)
                return;
            RECT inner = PaintField(dc, client, brush, true);
            // The drop-down button takes the last 15 pixels. In a field narrower than that it
            // starts at the field's left edge and does not reach beyond it.
            RECT button{std::max(inner.left, inner.right - 15), inner.top, inner.right, inner.bottom};
            DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
            RECT text{inner.left + 2, inner.top, button.left - 1, inner.bottom};
            PaintText(dc, win->text, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        });
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ------------------------------------------------------------------ tab

struct TabItem {
    std::string text;
    int image = -1;
    LPARAM data = 0;
};

struct TabState : ControlState {
    std::vector<TabItem> items;
    // The current tab, or -1 for none. The first tab inserted becomes the current one.
    int cur = -1;
    HIMAGELIST images = nullptr;
};

// The fields of a tab that TCM_INSERTITEM and TCM_SETITEM take from the caller.
void TakeTabFields(const TCITEM& it, TabItem& item)
{
    if (it.mask & TCIF_TEXT)
        item.text = TextArg(it.pszText);
    if (it.mask & TCIF_IMAGE)
        item.image = it.iImage;
    if (it.mask & TCIF_PARAM)
        item.data = it.lParam;
}

// The tabs in a row at the top, the current one raised onto the page below them.
void PaintTab(HWND hwnd, HDC dc, const RECT& client, HBRUSH brush)
{
    auto* s = StateOf<TabState>(hwnd);
    if (!s)
        return;
    FillRect(dc, &client, brush);
    RECT page{client.left, client.top + 23, client.right, client.bottom};
    DrawEdge(dc, &page, EDGE_RAISED, BF_RECT);
    int x = 2;
    for (size_t i = 0; i < s->items.size(); ++i) {
        // The same sum, text width plus 12 starting at x = 2, is used by TCM_GETITEMRECT. The two
        // must change together, or the rectangles given to callers drift away from the painted
        // tabs.
        const int width = TextWidth(s->items[i].text) + 12;
        const bool current = static_cast<int>(i) == s->cur;
        // The current tab is 2 pixels larger at the left, top and right. For "File" the width is
        // 24 + 12 = 36, so as first tab it covers 2 to 38 normally and 0 to 40 when current. The
        // bottom at 24 reaches over the page's upper edge at 23.
        RECT tab{x - (current ? 2 : 0), current ? 0 : 2, x + width + (current ? 2 : 0), 24};
        FillRect(dc, &tab, brush);
        DrawEdge(dc, &tab, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        RECT text{x, tab.top + 2, x + width, 23};
        PaintText(dc, s->items[i].text, text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        x += width;
    }
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = ControlStateOf<TabState>(w, msg);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    const int count = static_cast<int>(s->items.size());
    const int index = static_cast<int>(static_cast<LONG>(wParam));
    switch (msg) {
    case WM_CREATE:
        return 0;
    case TCM_INSERTITEM: {
        const TCITEM* it = reinterpret_cast<const TCITEM*>(lParam);
        if (!it || index < 0)
            return -1;
        TabItem item;
        TakeTabFields(*it, item);
        const int pos = std::min(index, count);
        s->items.insert(s->items.begin() + pos, item);
        // An insertion at or before the current tab moves the index up, so the same tab stays
        // current: with cur at 1, inserting at 0 gives 2. No notification is sent.
        if (s->cur < 0)
            s->cur = 0;
        else if (s->cur >= pos && count > 0)
            ++s->cur;
        MarkInvalid(w);
        return pos;
    }
    case TCM_DELETEITEM:
        if (index < 0 || index >= count)
            return FALSE;
        s->items.erase(s->items.begin() + index);
        s->cur = PositionAfterErase(s->cur, index);
        MarkInvalid(w);
        return TRUE;
    case TCM_DELETEALLITEMS:
        s->items.clear();
        s->cur = -1;
        MarkInvalid(w);
        return TRUE;
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_GETITEM:
    case TCM_SETITEM: {
        TCITEM* it = reinterpret_cast<TCITEM*>(lParam);
        if (!it || index < 0 || index >= count)
            return FALSE;
        TabItem& item = s->items[index];
        if (msg == TCM_GETITEM) {
            if (it->mask & TCIF_TEXT)
                CopyTextOut(item.text, it->pszText, it->cchTextMax);
            if (it->mask & TCIF_IMAGE)
                it->iImage = item.image;
            if (it->mask & TCIF_PARAM)
                it->lParam = item.data;
        } else {
            TakeTabFields(*it, item);
            MarkInvalid(w);
        }
        return TRUE;
    }
    case TCM_GETCURSEL:
        return s->cur;
    case TCM_SETCURSEL: {
        // A bad index leaves the selection alone. Setting it from the program returns the previous
        // tab and does not notify the parent; TabUserSelect is the path that does.
        if (index < 0 || index >= count)
            return -1;
        const int old = s->cur;
        s->cur = index;
        MarkInvalid(w);
        return old;
    }
    case TCM_GETITEMRECT: {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        if (!r || index < 0 || index >= count)
            return FALSE;
        int x = 2;
        // Adds up the tabs to the left. With "File" and "Edit", each 36 wide, the second one runs
        // from 38 to 74. The rectangle is that of a tab that is not current, without the 2 extra
        // pixels.
        for (int i = 0; i < index; ++i)
            x += TextWidth(s->items[i].text) + 12;
        *r = RECT{x, 2, x + TextWidth(s->items[index].text) + 12, 23};
        return TRUE;
    }
    case TCM_SETIMAGELIST: {
        HIMAGELIST old = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->images);
    case WM_PAINT:
        PaintControl(hwnd, WM_CTLCOLORSTATIC, [hwnd](HDC dc, const RECT& client, HBRUSH brush) { PaintTab(hwnd, dc, client, brush); });
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ------------------------------------------------------------------ toolbar

struct ToolBarState : ControlState {
    std::vector<TBBUTTON> buttons;
    std::vector<std::string> strings;
    DWORD exStyle = 0;
    HIMAGELIST images = nullptr;
    SIZE buttonSize{23, 22};
    SIZE bitmapSize{16, 15};
    HWND toolTips = nullptr;
};

// Position of the first button with this command, or -1. Separators are passed over, so one whose
// idCommand happens to equal a real command is not found in its place.
int CommandIndex(const ToolBarState& s, int id)
{
    for (size_t i = 0; i < s.buttons.size(); ++i) {
        if (s.buttons[i].idCommand == id && !(s.buttons[i].fsStyle & BTNS_SEP))
            return static_cast<int>(i);
    }
    return -1;
}

// Finds a button's place by adding up the widths before it, so it depends on the state and style
// of each earlier button. With the default size of 23 by 22, a button, a plain separator (8) and a
// second button, the last one covers x 31 to 54 and y 2 to 24. False only for an index outside the
// toolbar.
bool ButtonRect(HWND hwnd, const ToolBarState& s, int index, RECT& r)
{
    if (index < 0 || index >= static_cast<int>(s.buttons.size()))
        return false;
    int x = 0;
    const int top = (GetWindowLong(hwnd, GWL_STYLE) & CCS_NODIVIDER) ? 0 : 2;
    for (int i = 0; i <= index; ++i) {
        const TBBUTTON& b = s.buttons[i];
        // A hidden button takes no room, so those after it move left. Asked for itself it gives an
        // empty rectangle at the place where it would be, and still succeeds.
        if (b.fsState & TBSTATE_HIDDEN) {
            if (i == index) {
                r = RECT{x, top, x, top};
                return true;
            }
            continue;
        }
        int width;
        // For a separator iBitmap is a width and not an image index; zero or less means 8 pixels.
        if (b.fsStyle & BTNS_SEP)
            width = b.iBitmap > 0 ? b.iBitmap : 8;
        else
            width = s.buttonSize.cx + (((b.fsStyle & BTNS_DROPDOWN) && (s.exStyle & TBSTYLE_EX_DRAWDDARROWS)) ? 14 : 0);
        if (i == index) {
            r = RECT{x, top, x + width, top + s.buttonSize.cy};
            return true;
        }
        x += width;
    }
    return false;
}

// Buttons as flat faces with their strings (images are not drawn), pressed or checked
// ones sunken; separators as etched lines.
void PaintToolBar(HWND hwnd, HDC dc, const RECT& client, HBRUSH brush)
{
    auto* s = StateOf<ToolBarState>(hwnd);
    if (!s)
        return;
    if (!(GetWindowLong(hwnd, GWL_STYLE) & TBSTYLE_TRANSPARENT))
        FillRect(dc, &client, brush);
    for (size_t i = 0; i < s->buttons.size(); ++i) {
        const TBBUTTON& b = s->buttons[i];
        RECT r;
        if ((b.fsState & TBSTATE_HIDDEN) || !ButtonRect(hwnd, *s, static_cast<int>(i), r))
            continue;
        if (b.fsStyle & BTNS_SEP) {
            RECT line{(r.left + r.right) / 2 - 1, r.top + 2, (r.left + r.right) / 2 + 1, r.bottom - 2};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
            continue;
        }
        const bool down = (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
        DrawEdge(dc, &r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        SetTextColor(dc, GetSysColor((b.fsState & TBSTATE_ENABLED) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        // A button without a string, or with an index outside the list, is drawn as an empty face.
        if (b.iString >= 0 && static_cast<size_t>(b.iString) < s->strings.size())
            PaintText(dc, s->strings[static_cast<size_t>(b.iString)], r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    }
}

LRESULT CALLBACK ToolBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = ControlStateOf<ToolBarState>(w, msg);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Looked up for each message before its kind is known. It means something only in the cases
    // where wParam is a command; those that pass a position or a count in wParam must not use it.
    const int byId = CommandIndex(*s, static_cast<int>(wParam));
    // Sets or clears one state bit of the button found above and asks for a repaint. An unknown
    // command gives FALSE and changes nothing.
    auto setState = [&](BYTE bit, bool on) {
        if (byId < 0)
            return FALSE;
        BYTE& st = s->buttons[byId].fsState;
        st = on ? (st | bit) : (st & ~bit);
        MarkInvalid(w);
        return TRUE;
    };
    switch (msg) {
    case WM_CREATE:
        return 0;
    case TB_BUTTONSTRUCTSIZE:
    case TB_AUTOSIZE:
        return 0;
    case TB_ADDBUTTONS:
    case TB_INSERTBUTTON: {
        const TBBUTTON* b = reinterpret_cast<const TBBUTTON*>(lParam);
        if (!b)
            return FALSE;
        // wParam is the number of buttons for TB_ADDBUTTONS and the place for TB_INSERTBUTTON,
        // where a place past the end means the end.
        if (msg == TB_ADDBUTTONS) {
            s->buttons.insert(s->buttons.end(), b, b + wParam);
        } else {
            const size_t pos = std::min<size_t>(wParam, s->buttons.size());
            s->buttons.insert(s->buttons.begin() + static_cast<long>(pos), *b);
        }
        MarkInvalid(w);
        return TRUE;
    }
    case TB_DELETEBUTTON:
        if (wParam >= s->buttons.size())
            return FALSE;
        s->buttons.erase(s->buttons.begin() + static_cast<long>(wParam));
        MarkInvalid(w);
        return TRUE;
    case TB_BUTTONCOUNT:
        return static_cast<LRESULT>(s->buttons.size());
    case TB_GETBUTTON:
        if (wParam >= s->buttons.size() || !lParam)
            return FALSE;
        *reinterpret_cast<TBBUTTON*>(lParam) = s->buttons[wParam];
        return TRUE;
    case TB_COMMANDTOINDEX:
        return byId;
    case TB_ADDSTRING: {
        // The index of the first string about to be added is the answer. Callers store it, or the
        // numbers following it, in iString of their buttons.
        const int first = static_cast<int>(s->strings.size());
        if (wParam) {
            char buf[512];
            if (!LoadString(reinterpret_cast<HINSTANCE>(wParam), static_cast<UINT>(lParam), buf, sizeof buf))
                return -1;
            s->strings.emplace_back(buf);
        } else if (lParam) {
            // Strings one after another, each ended by '\0', the list by an empty one.
            for (const char* p = reinterpret_cast<const char*>(lParam); *p; p += std::strlen(p) + 1)
                s->strings.emplace_back(p);
        }
        return first;
    }
    case TB_GETBUTTONTEXT: {
        // The text of the button with that command: its length, copied when a buffer is given.
        if (byId < 0)
            return -1;
        const INT_PTR string = s->buttons[static_cast<size_t>(byId)].iString;
        if (string < 0 || string >= static_cast<INT_PTR>(s->strings.size()))
            return -1;
        const std::string& text = s->strings[static_cast<size_t>(string)];
        // The text is copied with its terminator and without a size, so the caller must provide at
        // least the returned length plus one. A first call with no buffer gives that length.
        if (lParam)
            std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case TB_GETITEMRECT: {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        return r && ButtonRect(hwnd, *s, static_cast<int>(wParam), *r) ? TRUE : FALSE;
    }
    case TB_SETSTATE:
        if (byId < 0)
            return FALSE;
        // Replaces the whole state byte, unlike the single-bit messages below: a caller that
        // leaves out TBSTATE_ENABLED disables the button.
        s->buttons[byId].fsState = static_cast<BYTE>(LOWORD(lParam));
        MarkInvalid(w);
        return TRUE;
    case TB_GETSTATE:
        return byId < 0 ? -1 : s->buttons[byId].fsState;
    case TB_ENABLEBUTTON:
        return setState(TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
        return setState(TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
        return setState(TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
        return setState(TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
        return byId >= 0 && (s->buttons[byId].fsState & TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED:
        return byId >= 0 && (s->buttons[byId].fsState & TBSTATE_CHECKED);
    case TB_ISBUTTONPRESSED:
        return byId >= 0 && (s->buttons[byId].fsState & TBSTATE_PRESSED);
    case TB_ISBUTTONHIDDEN:
        return byId >= 0 && (s->buttons[byId].fsState & TBSTATE_HIDDEN);
    case TB_SETIMAGELIST: {
        HIMAGELIST old = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->images);
    case TB_SETEXTENDEDSTYLE: {
        const DWORD old = s->exStyle;
        s->exStyle = static_cast<DWORD>(lParam);
        return old;
    }
    case TB_GETEXTENDEDSTYLE:
        return s->exStyle;
    case TB_SETBUTTONSIZE:
        s->buttonSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
        return TRUE;
    case TB_SETBITMAPSIZE:
        s->bitmapSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
        return TRUE;
    case TB_SETTOOLTIPS:
        s->toolTips = reinterpret_cast<HWND>(wParam);
        return 0;
    case TB_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(s->toolTips);
    case WM_PAINT:
        PaintControl(hwnd, WM_CTLCOLORBTN, [hwnd](HDC dc, const RECT& client, HBRUSH brush) { PaintToolBar(hwnd, dc, client, brush); });
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ------------------------------------------------------------------ tool tips

struct ToolTipState : ControlState {
    std::vector<ToolTipTool> tools;
    bool active = true;
    std::vector<UINT> relayed;
    int maxWidth = -1;
};

// The text of a tool in one of its three forms. The callback marker has to be ruled out before the
// pointer is used. A small integer in place of a pointer is a string resource, looked up in the
// given module first and then through LoadChainString. Anything else is plain text, with null read
// as empty.
std::string ToolText(const TOOLINFO& ti)
{
    if (ti.lpszText == LPSTR_TEXTCALLBACK)
        return "";
    if (ti.lpszText && IS_INTRESOURCE(ti.lpszText)) {
        char buf[512];
        const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(ti.lpszText));
        if (LoadString(ti.hinst, id, buf, sizeof buf))
            return buf;
        std::string text;
        return LoadChainString(id, text) ? text : std::string();
    }
    return ti.lpszText ? ti.lpszText : "";
}

// A tool is known by its window together with its id; either alone can occur more than once. The
// pointer is good only until the list of tools changes.
ToolTipTool* FindTool(ToolTipState& s, const TOOLINFO& ti)
{
    for (ToolTipTool& t : s.tools) {
        if (t.hwnd == ti.hwnd && t.id == ti.uId)
            return &t;
    }
    return nullptr;
}

LRESULT CALLBACK ToolTipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    auto* s = ControlStateOf<ToolTipState>(w, msg);
    if (!s)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Cast ahead of the switch for convenience, and read only in the cases whose message carries a
    // TOOLINFO. TTM_RELAYEVENT passes an MSG in the same parameter and casts it anew.
    TOOLINFO* ti = reinterpret_cast<TOOLINFO*>(lParam);
    switch (msg) {
    case WM_CREATE:
        return 0;
    case TTM_ADDTOOL: {
        if (!ti)
            return FALSE;
        ToolTipTool t;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.flags = ti->uFlags;
        t.rect = ti->rect;
        t.text = ToolText(*ti);
        // Adding a tool that exists already replaces it, so a window and id pair stays unique and
        // the tool count does not grow.
        if (ToolTipTool* old = FindTool(*s, *ti))
            *old = t;
        else
            s->tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOL:
        if (ti) {
            s->tools.erase(std::remove_if(s->tools.begin(), s->tools.end(),
                                          [&](const ToolTipTool& t) { return t.hwnd == ti->hwnd && t.id == ti->uId; }),
                           s->tools.end());
        }
        return 0;
    case TTM_NEWTOOLRECT:
        if (ti) {
            if (ToolTipTool* t = FindTool(*s, *ti))
                t->rect = ti->rect;
        }
        return 0;
    case TTM_UPDATETIPTEXT:
        if (ti) {
            if (ToolTipTool* t = FindTool(*s, *ti))
                t->text = ToolText(*ti);
        }
        return 0;
    case TTM_GETTEXT:
        if (ti) {
            ToolTipTool* t = FindTool(*s, *ti);
            // wParam is the size of the caller's buffer, and 0 stands for 80 characters. An
            // unknown tool gives an empty text.
            CopyTextOut(t ? t->text : std::string(), ti->lpszText, wParam ? static_cast<int>(wParam) : 80);
        }
        return 0;
    case TTM_GETTOOLINFO:
        if (ti) {
            if (ToolTipTool* t = FindTool(*s, *ti)) {
                ti->uFlags = t->flags;
                ti->rect = t->rect;
                return TRUE;
            }
        }
        return FALSE;
    case TTM_SETTOOLINFO:
        if (ti) {
            if (ToolTipTool* t = FindTool(*s, *ti)) {
                t->flags = ti->uFlags;
                t->rect = ti->rect;
                t->text = ToolText(*ti);
            }
        }
        return 0;
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(s->tools.size());
    case TTM_ACTIVATE:
        s->active = wParam != 0;
        return 0;
    case TTM_RELAYEVENT:
        if (lParam) {
            s->relayed.push_back(reinterpret_cast<const MSG*>(lParam)->message);
            // Keeps the latest 256 messages and drops the oldest, so a tool tip that is fed every
            // mouse move does not grow without limit.
            if (s->relayed.size() > 256)
                s->relayed.erase(s->relayed.begin());
        }
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        const int old = s->maxWidth;
        s->maxWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_SETDELAYTIME:
    case TTM_POP:
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ------------------------------------------------------------------ image lists

struct ImageList {
    int cx = 16;
    int cy = 16;
    UINT flags = 0;
    std::vector<ImageListEntry> images;
};

// Made on first use and never deleted, so the map is there however early a list is created and
// stays usable while other static objects are destroyed at exit.
std::map<uintptr_t, ImageList>& ImageLists()
{
    static auto* lists = new std::map<uintptr_t, ImageList>();
    return *lists;
}

// Handles are running numbers, not addresses, and are not given out twice. A destroyed list's
// handle therefore finds nothing and does not reach a newer list.
uintptr_t g_nextImageList = 0x60000;

// Null for an unknown or destroyed handle; the ImageList functions turn that into their failure
// value. The pointer stays good until that list is destroyed, because adding other entries to a
// std::map does not move it.
ImageList* FindList(HIMAGELIST h)
{
    auto it = ImageLists().find(reinterpret_cast<uintptr_t>(h));
    return it == ImageLists().end() ? nullptr : &it->second;
}

}  // namespace

// Ties each class name to its window procedure. The procedures are local to this source, so this
// table is the only way they are reached; a new control needs a line here.
void RegisterCommonControlClasses()
{
    RegisterBuiltInClass(WC_LISTVIEW, ListViewProc, ControlKind::ListView);
    RegisterBuiltInClass(WC_TREEVIEW, TreeProc, ControlKind::TreeView);
    RegisterBuiltInClass(UPDOWN_CLASS, UpDownProc, ControlKind::UpDown);
    RegisterBuiltInClass(PROGRESS_CLASS, ProgressProc, ControlKind::Progress);
    RegisterBuiltInClass(TRACKBAR_CLASS, TrackBarProc, ControlKind::TrackBar);
    RegisterBuiltInClass(DATETIMEPICK_CLASS, DateTimeProc, ControlKind::DateTime);
    RegisterBuiltInClass(WC_TABCONTROL, TabProc, ControlKind::Tab);
    RegisterBuiltInClass(TOOLBARCLASSNAME, ToolBarProc, ControlKind::ToolBar);
    RegisterBuiltInClass(TOOLTIPS_CLASS, ToolTipProc, ControlKind::ToolTip);
}

// --- What the user's clicks do ---

bool ListViewUserSelect(HWND list, int index)
{
    auto* s = StateOf<ListViewState>(list);
    if (!s || !IsWindowEnabled(list) || !IsWindowVisible(list) || index < 0 ||
        index >= static_cast<int>(s->items.size()))
        return false;
    // The focus moves first, as in a real click, so the focus notifications come before those
    // about the selection.
    if (GetFocus() != list)
        SetFocus(list);
    // A click selects this row alone and gives it the focus.
    const int n = static_cast<int>(s->items.size());
    // Unlike SetItemState, which leaves other rows alone in a multiple-selection list, a plain
    // click takes the selection from all other rows. Each of them can run parent code, hence the
    // new lookup in every round.
    for (int i = 0; i < n; ++i) {
        auto* cur = StateOf<ListViewState>(list);
        if (!cur || i >= static_cast<int>(cur->items.size()))
            return false;
        if (i != index && (cur->items[i].state & LVIS_SELECTED))
            SetRowState(list, i, 0, LVIS_SELECTED);
    }
    // Selects the row and gives it the focus in one change, so the parent gets one pair of
    // notifications for the two bits.
    SetItemState(list, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (auto* cur = StateOf<ListViewState>(list))
        cur->mark = index;
    NMHDR hdr{};
    // NM_CLICK comes last, when the selection and the mark are in place. The result tells that the
    // click was delivered; a veto of the selection by the parent does not show in it.
    NotifyParent(list, hdr, NM_CLICK);
    return true;
}

bool TreeUserSelect(HWND tree, HTREEITEM item)
{
    auto* s = StateOf<TreeState>(tree);
    if (!s || !IsWindowEnabled(tree) || !IsWindowVisible(tree) || !s->nodes.count(item))
        return false;
    if (GetFocus() != tree)
        SetFocus(tree);
    // The same path as TVM_SELECTITEM, with TVC_BYMOUSE as the action so that the parent can tell
    // a user's choice from the program's. False when the parent refuses.
    return SelectTreeItem(tree, item, TVC_BYMOUSE);
}

// The user's way to open or close an item. Unlike TVM_EXPAND it asks the parent first and tells it
// afterwards.
bool TreeUserExpand(HWND tree, HTREEITEM item, UINT code)
{
    auto* s = StateOf<TreeState>(tree);
    if (!s || !IsWindowEnabled(tree) || !IsWindowVisible(tree) || !s->nodes.count(item))
        return false;
    TvNode& n = s->nodes[item];
    const bool expanded = (n.state & TVIS_EXPANDED) != 0;
    // A toggle is turned into the action it amounts to, so the parent sees TVE_EXPAND or
    // TVE_COLLAPSE and need not know the present state.
    const UINT action = code == TVE_TOGGLE ? (expanded ? TVE_COLLAPSE : TVE_EXPAND) : code;
    // The item is already as wanted: opening an open one or closing a closed one succeeds without
    // notifying the parent.
    if ((action == TVE_EXPAND) == expanded)
        return true;
    if (NotifyTree(tree, TVN_ITEMEXPANDING, action, nullptr, item))
        return false;
    // Parents often add children while they answer TVN_ITEMEXPANDING, and may delete items as
    // well. The node is therefore looked up again, and the reference taken above is not used any
    // more.
    s = StateOf<TreeState>(tree);
    if (!s || !s->nodes.count(item))
        return false;
    bool changed;
    ExpandNode(*s, item, action, changed);
    MarkInvalid(Find(tree));
    NotifyTree(tree, TVN_ITEMEXPANDED, action, nullptr, item);
    return true;
}

// One click on an arrow. The position is first brought up to date from the buddy, the parent may
// change or refuse the step, and then the position, the buddy's text and the scroll messages
// follow in that order. False when the control is disabled or hidden, the parent refuses, or the
// control goes away before the scroll messages.
bool UpDownUserStep(HWND spin, int delta)
{
    Window* w = Find(spin);
    auto* s = StateOf<UpDownState>(spin);
    if (!s || !IsWindowEnabled(spin) || !IsWindowVisible(spin))
        return false;
    int fromBuddy;
    if ((w->style & UDS_SETBUDDYINT) && ReadBuddy(spin, *s, fromBuddy))
        s->pos = fromBuddy;
    NMUPDOWN nm{};
    nm.iPos = s->pos;
    nm.iDelta = delta;
    if (NotifyParent(spin, nm.hdr, UDN_DELTAPOS))
        return false;
    if ((s = StateOf<UpDownState>(spin)) == nullptr || (w = Find(spin)) == nullptr)
        return false;
    // The step is read from the structure and not from delta, because the parent may have changed
    // it there.
    int pos = s->pos + nm.iDelta;
    const int lo = Lo(*s), hi = Hi(*s);
    // On a range of 0 to 100, position 99 plus 5 is 104: with UDS_WRAP it becomes 0, and without
    // it 100. A wrapped value is one of the limits, not the limit plus the rest, so the second
    // test cannot undo the first.
    if (pos > hi)
        pos = (w->style & UDS_WRAP) ? lo : hi;
    if (pos < lo)
        pos = (w->style & UDS_WRAP) ? hi : lo;
    s->pos = pos;
    WriteBuddy(spin, *s);
    if ((w = Find(spin)) == nullptr)
        return false;
    const UINT msg = (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    // The parent hears the new position and then the end of the scroll, as with a scroll bar. The
    // position travels in 16 bits; a parent with a larger range has to ask with UDM_GETPOS32. The
    // window is looked up between the two because the first message may destroy it.
    SendMessage(w->parent, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(spin));
    if ((w = Find(spin)) != nullptr)
        SendMessage(w->parent, msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(spin));
    return true;
}

// Moves the thumb as the user would and reports it like a scroll bar. The position is clamped
// first, so the parent gets the value in use and not the one asked for.
bool TrackBarUserSet(HWND slider, int pos)
{
    Window* w = Find(slider);
    auto* s = StateOf<TrackBarState>(slider);
    if (!s || !IsWindowEnabled(slider) || !IsWindowVisible(slider))
        return false;
    s->pos = std::clamp(pos, s->min, std::max(s->min, s->max));
    MarkInvalid(w);
    const UINT msg = (w->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    // Taken before the messages are sent, since the second one needs it and the state may be gone
    // by then.
    const WORD p = static_cast<WORD>(s->pos);
    SendMessage(w->parent, msg, MAKEWPARAM(TB_THUMBPOSITION, p), reinterpret_cast<LPARAM>(slider));
    if ((w = Find(slider)) != nullptr)
        SendMessage(w->parent, msg, MAKEWPARAM(TB_ENDTRACK, p), reinterpret_cast<LPARAM>(slider));
    return true;
}

// A date picked by the user. It differs from DTM_SETSYSTEMTIME in refusing a disabled or hidden
// picker and in notifying the parent once the new date and text are stored.
bool DateTimeUserSet(HWND picker, const SYSTEMTIME& time)
{
    Window* w = Find(picker);
    auto* s = StateOf<DateTimeState>(picker);
    if (!s || !IsWindowEnabled(picker) || !IsWindowVisible(picker))
        return false;
    WORD y, m, d;
    if (!ParseShortDate(FormatShortDate(time.wYear, time.wMonth, time.wDay), y, m, d))
        return false;
    s->time = time;
    s->valid = true;
    w->text = FormatShortDate(time.wYear, time.wMonth, time.wDay);
    MarkInvalid(w);
    NotifyDateChange(picker, *s);
    return true;
}

bool TabUserSelect(HWND tab, int index)
{
    auto* s = StateOf<TabState>(tab);
    if (!s || !IsWindowEnabled(tab) || !IsWindowVisible(tab) || index < 0 ||
        index >= static_cast<int>(s->items.size()))
        return false;
    // A click on the current tab is accepted but is no change, so neither notification is sent.
    if (s->cur == index)
        return true;
    NMHDR hdr{};
    // The parent is asked while the old tab is still current, which lets it check or save that
    // page and refuse with a non-zero answer. TCN_SELCHANGE follows once cur holds the new tab.
    if (NotifyParent(tab, hdr, TCN_SELCHANGING))
        return false;
    if ((s = StateOf<TabState>(tab)) == nullptr || index >= static_cast<int>(s->items.size()))
        return false;
    s->cur = index;
    MarkInvalid(Find(tab));
    NMHDR done{};
    NotifyParent(tab, done, TCN_SELCHANGE);
    return true;
}

bool ToolBarUserClick(HWND toolbar, int commandId, bool dropDownArrow)
{
    Window* w = Find(toolbar);
    auto* s = StateOf<ToolBarState>(toolbar);
    if (!s || !IsWindowEnabled(toolbar) || !IsWindowVisible(toolbar))
        return false;
    const int i = CommandIndex(*s, commandId);
    if (i < 0)
        return false;
    // A copy, so the tests below and the drop-down notification work on the button as it was when
    // clicked.
    TBBUTTON b = s->buttons[i];
    if (!(b.fsState & TBSTATE_ENABLED) || (b.fsState & TBSTATE_HIDDEN))
        return false;
    // When the toolbar draws separate arrows, only a click on the arrow opens the menu and the
    // rest of the button sends its command. Without separate arrows, or with BTNS_WHOLEDROPDOWN,
    // the whole button opens it.
    const bool arrow = (b.fsStyle & BTNS_DROPDOWN) &&
                       (dropDownArrow || (b.fsStyle & BTNS_WHOLEDROPDOWN) || !(s->exStyle & TBSTYLE_EX_DRAWDDARROWS));
    if (arrow) {
        NMTOOLBAR nm{};
        nm.iItem = commandId;
        nm.tbButton = b;
        ButtonRect(toolbar, *s, i, nm.rcButton);
        NotifyParent(toolbar, nm.hdr, TBN_DROPDOWN);
        // The drop-down notification takes the place of the command: no WM_COMMAND is sent and the
        // check state is not changed.
        return true;
    }
    if (b.fsStyle & BTNS_CHECK) {
        // A button in a check group clears the others of that kind and sets itself, so clicking
        // the one that is down leaves it down. A check button outside a group just flips.
        if ((b.fsStyle & BTNS_GROUP) == BTNS_GROUP) {
            for (size_t k = 0; k < s->buttons.size(); ++k) {
                if (static_cast<int>(k) != i && (s->buttons[k].fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP)
                    s->buttons[k].fsState &= ~TBSTATE_CHECKED;
            }
            s->buttons[i].fsState |= TBSTATE_CHECKED;
        } else {
            s->buttons[i].fsState ^= TBSTATE_CHECKED;
        }
    }
    MarkInvalid(w);
    // Sent after the check state is updated, so a handler that asks with TB_ISBUTTONCHECKED gets
    // the new state.
    SendMessage(w->parent, WM_COMMAND, MAKEWPARAM(commandId, BN_CLICKED), reinterpret_cast<LPARAM>(toolbar));
    return true;
}

}  // namespace orvplat::detail

// Nothing to do: the classes are set up by RegisterCommonControlClasses. This and the extended
// form exist so that programs can make the usual call.
void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int)
{
    using namespace orvplat::detail;
    if (cx <= 0 || cy <= 0)
        return nullptr;
    ImageList list;
    list.cx = cx;
    list.cy = cy;
    list.flags = flags;
    // The initial count only reserves room; the new list is empty. A negative count is raised to
    // 0, because as a size_t it would ask for an enormous block.
    list.images.reserve(static_cast<size_t>(std::max(initial, 0)));
    const uintptr_t id = g_nextImageList++;
    ImageLists()[id] = std::move(list);
    return reinterpret_cast<HIMAGELIST>(id);
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    // FALSE for a handle that is unknown or already destroyed, so a second call on the same handle
    // does nothing.
    return orvplat::detail::ImageLists().erase(reinterpret_cast<uintptr_t>(list)) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    auto* l = orvplat::detail::FindList(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    auto* l = orvplat::detail::FindList(list);
    if (!l || !icon)
        return -1;
    orvplat::ImageListEntry e;
    e.icon = icon;
    // A negative index appends and returns the new position. Any other index must name an existing
    // image, which is replaced; an index equal to the count fails and does not append.
    if (index < 0) {
        l->images.push_back(e);
        return static_cast<int>(l->images.size()) - 1;
    }
    if (index >= static_cast<int>(l->images.size()))
        return -1;
    l->images[index] = e;
    return index;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    auto* l = orvplat::detail::FindList(list);
    if (!l || !image)
        return -1;
    orvplat::ImageListEntry e;
    e.bitmap = image;
    e.mask = mask;
    l->images.push_back(e);
    return static_cast<int>(l->images.size()) - 1;
}

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    auto* l = orvplat::detail::FindList(list);
    if (!l)
        return FALSE;
    // -1 empties the list but keeps the list itself and its handle. Removing a single image moves
    // the later ones down by one, so indexes that callers have stored past it no longer fit.
    if (index == -1) {
        l->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    l->images.erase(l->images.begin() + index);
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    auto* l = orvplat::detail::FindList(list);
    if (!l)
        return FALSE;
    // Either pointer may be null when the caller wants only one of the sizes.
    if (cx)
        *cx = l->cx;
    if (cy)
        *cy = l->cy;
    return TRUE;
}

namespace orvplat {

// Gives a copy of the entry, which stays as it is when the list changes later. On false entry is
// left untouched.
bool GetImageListEntry(HIMAGELIST list, int index, ImageListEntry& entry)
{
    auto* l = detail::FindList(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size()))
        return false;
    entry = l->images[index];
    return true;
}

// Reports the colours custom drawing left for a cell in the latest paint, as given, so they can be
// CLR_DEFAULT. False, with both outputs untouched, for a cell that was not on the page then or a
// list that has not been painted.
bool GetListViewDrawnColors(HWND listView, int item, int subItem, COLORREF& text, COLORREF& background)
{
    auto* s = detail::StateOf<detail::ListViewState>(listView);
    if (!s)
        return false;
    auto it = s->drawn.find({item, subItem});
    if (it == s->drawn.end())
        return false;
    text = it->second.first;
    background = it->second.second;
    return true;
}

// A copy of the tools, which later messages to the tool tip do not change. Empty when the window
// has no tool tip state, so that case looks the same as a tool tip without tools.
std::vector<ToolTipTool> GetToolTipTools(HWND toolTip)
{
    auto* s = detail::StateOf<detail::ToolTipState>(toolTip);
    return s ? s->tools : std::vector<ToolTipTool>();
}

bool IsToolTipActive(HWND toolTip)
{
    auto* s = detail::StateOf<detail::ToolTipState>(toolTip);
    return s && s->active;
}

// The numbers of the messages passed on with TTM_RELAYEVENT, oldest first and at most 256 of them.
std::vector<UINT> GetToolTipRelayedMessages(HWND toolTip)
{
    auto* s = detail::StateOf<detail::ToolTipState>(toolTip);
    return s ? s->relayed : std::vector<UINT>();
}

}  // namespace orvplat
