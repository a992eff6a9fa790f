// Views of the tests' own on the framework's view bases: one drawing view that calls every
// primitive once over live values of a HART document, and a two-page report.
#pragma once

#include <list>

#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpobasicview.h"
#include "framework/po/dtmporeportbasicview.h"

namespace potest {

// Live values with their units and tool-tip ids, as the test view shows them.
struct ShownValue {
    const char* name;
    const char* unit;
    int tip;
};
inline constexpr ShownValue kShownValues[] = {
    {"MEAS1", "%", 1001},
    {"PV_MA", "mA", 1002},
    {"RAWINP", "%", 1003},
    {"FORCE_EQ", "N", 1004},
};

class CPrimitivesView : public OrvFDT::DTMPOBasicView {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;

    explicit CPrimitivesView(OrvFDT::FDTXmtrDoc* doc) : DTMPOBasicView(doc), m_pDoc(doc)
    {
        for (CString& text : m_values)
            text = "****";
        SetHelpID(0x20500);
    }

    // As a block view takes its block's names here, this view takes the device's tag for its
    // title: asked before the first drawing, the title shows it from the start.
    std::list<CString> GetCyclicParameters() override
    {
        CString tag;
        if (m_pDoc->GetStringVariable("TAGNMB", tag))
            m_tag = tag.Trim();
        std::list<CString> names;
        for (const ShownValue& v : kShownValues)
            names.push_back(v.name);
        return names;
    }
    std::list<CString> GetConfiguredParameters() override { return {"OUT_EU100", "OUT_EU0"}; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        m_canvasSize = CSize(kWidth, kHeight);
        SetScrollSizes(MM_TEXT, m_canvasSize);
        return DTMPOBasicView::PreCreateWindow(cs);
    }

    CString m_values[4];
    CString m_tag;
    CDC* m_pMemDC = nullptr;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        m_pMemDC = CreateMemoryDC(m_canvasSize);
        return DTMPOBasicView::OnCreate(lpcs);
    }

    void OnDraw(CDC* pDC) override;

    DECLARE_MESSAGE_MAP()

private:
    OrvFDT::FDTXmtrDoc* m_pDoc;
    CSize m_canvasSize;
};

// A report of two pages ("FIRST PAGE" and "SECOND PAGE", each with its rows), or of as many
// pages as asked for.
class CTwoPageReport : public OrvFDT::DTMPOReportBasicView {
public:
    explicit CTwoPageReport(OrvFDT::FDTXmtrDoc* doc, int pages = 2, int rows = 12)
        : DTMPOReportBasicView(doc), m_pages(pages), m_rows(rows)
    {
        SetDrawSize(CSize(960, 4700), 15, 30, 5);
        SetReportInfo("Test Company", "Test Transmitter", "Test DTM");
    }

    void OnDraw(CDC* pDC) override;

    int m_pages;
    int m_rows;
    int m_breaks = 0;
    int m_lastY = 0;
};

}  // namespace potest
