/*
 * Shows tilde-separated messages as rows of a five-column report list. OnCreate sets up the
 * columns from parallel tables of titles, formats and widths, and TextToList then splits each
 * message into fields and appends them as one row. Without a window, adding and clearing do
 * nothing.
 */
#include "base/pages/OutputViewNew.h"

#include "framework/resources/tildelist.h"
#include "platform/mfc/msgmap.h"

IMPLEMENT_DYNAMIC(COutputViewNew, CListView)

namespace {

// The entries are matched by index with kFormats and m_nColumnWidth, and TextToList writes its
// fields by the same index, so a change of order must be made in all of them.
constexpr const char* kTitles[COutputViewNew::kColumns] = {"Date/Time", "Parameter (Key)", "Parameter (Description)",
                                                            "Access", "New Value"};
constexpr int kFormats[COutputViewNew::kColumns] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_CENTER,
                                                     LVCFMT_LEFT};

}  // namespace

BEGIN_MESSAGE_MAP(COutputViewNew, CListView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

COutputViewNew::COutputViewNew() = default;

COutputViewNew::~COutputViewNew() = default;

BOOL COutputViewNew::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= LVS_REPORT;
    cs.dwExStyle |= WS_EX_STATICEDGE;
    return CListView::PreCreateWindow(cs);
}

int COutputViewNew::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CListView::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    CListCtrl& list = GetListCtrl();
    for (int i = 0; i < kColumns; ++i)
        list.InsertColumn(i, kTitles[i], kFormats[i], m_nColumnWidth[i]);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    return 0;
}

void COutputViewNew::TextToList(const char* text)
{
    if (!m_hWnd || !text)
        return;
    CString message(text);
    // Tabs and line ends become tildes, so one parse finds every field: "t\tkey~text" gives "t",
    // "key" and "text".
    message.Replace("\t", "~");
    message.Replace("\r\n", "~");
    CStringArray fields;
    OrvFDT::ParseTildeString(message, fields);
    CListCtrl& list = GetListCtrl();
    if (list.GetItemCount() > kRowCap)
        list.DeleteItem(0);
    // Gives an empty text for an index past the last field, so a short message is never read
    // beyond its end.
    const auto field = [&fields](int i) { return i < fields.GetSize() ? fields[i] : CString(); };
    const int row = list.InsertItem(list.GetItemCount(), field(0));
    if (row < 0)
        return;
    for (int column = 1; column <= 3; ++column)
        list.SetItemText(row, column, field(column));
    if (message.Find("Function Event") < 0)
        list.SetItemText(row, 4, field(4));
    list.EnsureVisible(row, FALSE);
}

void COutputViewNew::ClearList()
{
    if (m_hWnd)
        GetListCtrl().DeleteAllItems();
}
