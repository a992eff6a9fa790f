// The report view base: a read-only document of several pages that the view draws in one
// pass from top to bottom, shown in a scroll view and printed page by page.
//
// The pass draws in the logical units of the draw area (SetDrawSize). It starts with the
// page header of page 1 and calls StartNewPage at each page break, which the base decides
// by the output the pass draws for:
//   - screen: the report runs on as one long page; StartNewPage answers 0 and y stays;
//   - preview and printer: every page on a sheet of its own with its header; StartNewPage
//     answers nonzero and writes the y below the new header. PrintReport prints the whole
//     report in one pass, StartNewPage moving on to the next sheet; OnPrint draws one page,
//     the pass's other pages going nowhere.
// A printed page is as wide as the draw area and 1.6 times as high; it is scaled to fit the
// printable part of the sheet, and what a page draws below its height is cut at the sheet.
#pragma once

#include <memory>

#include "framework/po/dtmposcrollview.h"

namespace OrvFDT {

class DTMPOReportBasicView : public DTMPOScrollView {
    DECLARE_DYNAMIC(DTMPOReportBasicView)
public:
    enum Output { outputScreen, outputPreview, outputPrinter };
    // Pages a report may have; page counts and printing stop there.
    static constexpr int kMaxPages = 50;
    // The largest picture BitmapOut takes, in pixels a side.
    static constexpr int kMaxBitmapSide = 16384;

    explicit DTMPOReportBasicView(FDTXmtrDoc* doc);
    ~DTMPOReportBasicView() override;

    // The draw area in logical units and its margins: the page's left margin, the space
    // above the page header and the indent of titles and pictures from the left margin.
    void SetDrawSize(CSize size, int leftMargin, int topMargin, int indent);
    CSize GetDrawSize() const { return m_drawSize; }
    // The identity texts of the page header.
    void SetReportInfo(const CString& company, const CString& device, const CString& dtm);
    // The report fonts: 1 titles, 2 headings, 3 rows, 4 captions, 5 vertical captions (any
    // other number gives font 3).
    CFont* GetTextFont(int n);

    // Draws the header of a page at the top of that page and writes the y below it.
    void DrawPageHeader(CDC* pDC, int page, int& y);
    // A new page: see above. Nonzero: drawing goes on at the y written.
    int StartNewPage(CDC* pDC, int page, int& y);
    // The pages the pass drew (kept between 1 and kMaxPages).
    void SetNumPages(int pages);
    int GetNumPages() const { return m_nNumPages; }
    // The scale that fits a picture of that size between the indent and the right margin
    // (never enlarged); answers the height it takes, 0 (scale 0) for a picture without
    // area or of more than kMaxBitmapSide pixels a side.
    int ScaleBitmapSize(int width, int height, float& scale);
    // Draws the picture scaled with its top left corner at (x, y); FALSE, drawing nothing,
    // for a missing or oversized picture or a scale that is not a positive number.
    BOOL BitmapOut(CDC* pDC, HBITMAP bitmap, int x, int y, float scale, int flag);

    // Prints the report on the printer the user agent chooses, one sheet per page.
    void PrintReport() override;
    // Draws page 'page' (from 1) of the report onto a sheet: the printer's when pDC prints,
    // else a preview into the bitmap selected in pDC.
    virtual void OnPrint(CDC* pDC, int page);
    Output GetOutput() const { return m_output; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    // The base's own copy of the document.
    FDTXmtrDoc* m_pReportDoc;

    DECLARE_MESSAGE_MAP()

private:
    struct Sheet;
    static constexpr int kEveryPage = -1;  // m_printPage while PrintReport's pass runs
    int PageHeight() const;
    // The sheet geometry of pDC for a pass that shows 'page' (or kEveryPage); false when pDC
    // has nothing to draw on.
    bool BeginSheets(CDC* pDC, int page);
    void DrawSheets(CDC* pDC);
    // Maps the logical page onto the sheet, or, for a page that is not the sheet's, away
    // from it.
    void MapPage(CDC* pDC, bool visible);

    CSize m_drawSize;
    int m_leftMargin = 0;
    int m_topMargin = 0;
    int m_indent = 0;
    CString m_company;
    CString m_device;
    CString m_dtm;
    std::unique_ptr<CFont> m_fonts[5];
    int m_nNumPages = 1;
    int m_pagesSeen = 1;  // the highest page a pass started
    Output m_output = outputScreen;
    int m_printPage = 0;
    int m_sheets = 0;  // sheets started by PrintReport's pass
    bool m_printFailed = false;
    std::unique_ptr<Sheet> m_sheet;
};

}  // namespace OrvFDT
