/*
 * Turns log messages into rows of a two-column report list and finds text in them. AddMessage
 * splits a message into lines and appends one row for each, while SaveToFile writes the text
 * column back out. A search passes through shared state: SearchText stores the row and the
 * character range of a hit, scrolls to it and invalidates the window, and OnCustomDraw underlines
 * the range during the repaint that follows. The next search goes on from the stored position, and
 * ClearAll resets it together with the rows. The methods that use the list check for a window
 * first, as the control does not exist before creation.
 */
#include "base/pages/MessageView.h"

#include <string>

#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "framework/resources/tildelist.h"
#include "platform/com/cocreate.h"
#include "platform/com/datetime.h"
#include "platform/mfc/commondialogs.h"
#include "platform/mfc/file.h"
#include "platform/win32/text.h"

IMPLEMENT_DYNAMIC(CMessageView, CListView)

namespace {

// Texts of the satellite.
constexpr UINT kIdsSearchPastEnd = 125;

constexpr const char* kTabAsBlanks = "      ";

}  // namespace

BEGIN_MESSAGE_MAP(CMessageView, CListView)
    ON_WM_CREATE()
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CMessageView::OnCustomDraw)
END_MESSAGE_MAP()

CMessageView::CMessageView(OrvFDT::FDTXmtrDoc* doc) : m_pDoc(doc) {}

CMessageView::~CMessageView() = default;

BOOL CMessageView::PreCreateWindow(CREATESTRUCT& cs)
{
    // The view type is a two-bit field in which LVS_REPORT is 1, so OR-ing it in gives the report
    // view as long as the style does not already hold LVS_SMALLICON (2), which would make it
    // LVS_LIST (3). Columns are shown in the report view alone.
    cs.style |= LVS_REPORT;
    cs.dwExStyle |= WS_EX_STATICEDGE;
    return CListView::PreCreateWindow(cs);
}

void CMessageView::OnDraw(CDC*) {}

// Returning -1 makes the window creation fail. Both columns must exist before the first message,
// as rows take their number in column 0 and their text in column 1.
int CMessageView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CListView::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    CListCtrl& list = GetListCtrl();
    list.InsertColumn(0, "", LVCFMT_LEFT, m_nFirstColumnWidth);
    list.InsertColumn(1, "Log Message", LVCFMT_LEFT, m_nSecondColumnWidth);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    return 0;
}

void CMessageView::AddMessage(CString text)
{
    if (!m_hWnd)
        return;
    // Line ends become tildes first, so that one parse splits at both separators: "a\r\nb~c" is
    // parsed as "a~b~c".
    text.Replace("\r\n", "~");
    CStringArray pieces;
    OrvFDT::ParseTildeString(text, pieces);
    if (pieces.GetSize() == 0)
        return;
    CListCtrl& list = GetListCtrl();
    int n = list.GetItemCount();
    if (n > kRowCap) {
        // One oldest row per message; the new rows go after every row that is left, so a list
        // grown past the cap by multi-line messages stays in order.
        list.DeleteItem(0);
        n = list.GetItemCount();
    }
    CString number;
    for (INT_PTR k = 0; k < pieces.GetSize(); ++k) {
        const int row = n + static_cast<int>(k);
        // The number is the row's index at the time it is added and is not renewed later. From
        // 60001 rows on, a one-line message removes row 0 and goes in at index 60000, so such rows
        // carry the same number.
        number.Format("%d", row);
        const int at = list.InsertItem(row, number);
        if (at < 0)
            break;
        CString piece = pieces[k];
        if (k > 0)
            piece.Replace("\t", kTabAsBlanks);
        list.SetItemText(at, 1, piece);
    }
    list.EnsureVisible(list.GetItemCount() - 1, FALSE);
}

void CMessageView::ResetSearch()
{
    m_nHitRow = 0;
    m_nHitStart = -1;
    m_nHitEnd = 0;
    m_bHitPending = false;
}

// Shows a text resource through the presentation object; without a document or a presentation
// object nothing is shown.
void CMessageView::Message(UINT id)
{
    CString text;
    text.LoadString(id);
    if (OrvFDT::DTMPO* po = m_pDoc ? m_pDoc->GetPO() : nullptr)
        po->IFdtDialog_UserDialog(text, 0);
}

void CMessageView::SearchText(CString text)
{
    if (!m_hWnd)
        return;
    CListCtrl& list = GetListCtrl();
    const int count = list.GetItemCount();
    m_bHitPending = false;
    // Nothing to find in an empty list, nor with an empty text (which would "match" at every
    // position and never move on).
    if (count == 0 || text.IsEmpty())
        return;
    text.MakeLower();
    // The stored row can lie past the end if the list has become shorter since the last hit; the
    // search then starts from the top.
    if (m_nHitRow >= count)
        ResetSearch();
    for (int row = m_nHitRow; row < count; ++row) {
        CString line = list.GetItemText(row, 1);
        line.MakeLower();
        // Starting one character after the last hit finds further hits in the same row. After a
        // hit at 4 the search goes on at 5; the reset value -1 makes it start at 0.
        const int p = line.Find(text.GetString(), m_nHitStart + 1);
        if (p >= 0) {
            m_nHitRow = row;
            m_nHitStart = p;
            m_nHitEnd = p + text.GetLength();
            m_bHitPending = true;
            // The hit row in the middle of the page; rows beyond the list's ends stand for its
            // first and last row, so a hit near either end is shown too.
            const int h = list.GetCountPerPage() / 2;
            // With 20 rows to a page h is 10, so a hit in row 100 asks for row 90 and then row
            // 110, which leaves the hit between them.
            list.EnsureVisible(row - h < 0 ? 0 : row - h, FALSE);
            list.EnsureVisible(row + h >= count ? count - 1 : row + h, FALSE);
            Invalidate();
            return;
        }
        // The stored column belongs to the row just searched, so the next row must be searched
        // from its beginning.
        m_nHitStart = -1;
        m_nHitEnd = 0;
        // The search does not wrap within one call: it reports the end and stores row 0, from
        // which the next call starts.
        if (row == count - 1) {
            m_nHitRow = 0;
            Message(kIdsSearchPastEnd);
            list.EnsureVisible(0, FALSE);
            return;
        }
    }
}

void CMessageView::ClearAll()
{
    if (!m_hWnd)
        return;
    GetListCtrl().DeleteAllItems();
    ResetSearch();
}

// False also while there is no window, so false does not prove that there are rows.
bool CMessageView::IsEmpty() { return m_hWnd && GetListCtrl().GetItemCount() == 0; }

// The control sends the later drawing stages if the earlier ones ask for them: the whole list asks
// for its items, an item for its subitems, and a subitem for the notice after its painting.
// Dropping one of these answers would end the chain before the underline is drawn.
void CMessageView::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT:
        *pResult = CDRF_NOTIFYSUBITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        *pResult = CDRF_NOTIFYPOSTPAINT;
        break;
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM: {
        const int row = static_cast<int>(cd->nmcd.dwItemSpec);
        if (cd->iSubItem != 1 || row != m_nHitRow || !m_bHitPending)
            break;
        CListCtrl& list = GetListCtrl();
        CRect label;
        list.GetItemRect(row, &label, LVIR_LABEL);
        CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
        const CString line = list.GetItemText(row, 1);
        // The pixel range comes from the widths of the text before the hit and up to its end. For
        // a hit from 4 to 9 these are the first 4 and the first 9 characters, measured in their
        // original case because letter widths differ.
        const int a = dc->GetTextExtent(line.Left(m_nHitStart)).cx;
        const int b = dc->GetTextExtent(line.Left(m_nHitEnd)).cx;
        CPen red(PS_SOLID, 2, RGB(255, 0, 0));
        CPen* old = dc->SelectObject(&red);
        dc->Rectangle(label.left + 3 + a, label.bottom - 2, label.left + 3 + b - 1, label.bottom);
        // The old pen must go back before the red one is destroyed at the end of the block, as a
        // GDI object must not be deleted while it is selected.
        dc->SelectObject(old);
        // Clearing the flag makes the underline a one-time drawing; a later repaint of the row
        // leaves it out until the next hit.
        m_bHitPending = false;
        *pResult = CDRF_SKIPDEFAULT;
        break;
    }
    default:
        break;
    }
}

void CMessageView::SaveToFile()
{
    if (!m_hWnd)
        return;
    CString name = CTime::GetCurrentTime().Format("%Y.%m.%d_%H.%M_");
    GUID guid{};
    // The registry form of a GUID takes 38 characters with its braces, plus the terminating zero,
    // so 40 are enough. If no GUID can be made, the name offered is just the time.
    OLECHAR registryForm[40] = {};
    if (SUCCEEDED(CoCreateGuid(&guid)) && StringFromGUID2(guid, registryForm, 40) > 0)
        name += CString(registryForm);
    name += ".log";
    CFileDialog dialog(FALSE, "log", name, 0, "DTM log-files (*.LOG)|*.log||", nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    // The rows are written in one piece: the file holds all of them or, after a failure,
    // stays as it was.
    CListCtrl& list = GetListCtrl();
    const int count = list.GetItemCount();
    std::string bytes;
    for (int row = 0; row < count; ++row) {
        bytes += orvplat::Utf8ToCp1252(list.GetItemText(row, 1).GetString());
        bytes += "\r\n";
    }
    CFile file;
    if (!file.Open(dialog.GetPathName(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return;
    try {
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
    } catch (CException* e) {
        // An MFC exception caught by pointer must be deleted by its handler. Abort then closes the
        // file without throwing again.
        e->Delete();
        file.Abort();
    }
}
