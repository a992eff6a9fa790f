// A parameter page on the framework's page base that exchanges its upper range value with
// the library's float exchange and range check and marks a rejected entry in a colour edit:
// on a document connected to the simulated transmitter, a refused entry is shown in the
// frame's user dialog, coloured, and never reaches the document or the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/dialog/coloredit.h"
#include "base/dialog/orvelleddx.h"
#include "ddx_fixture.h"
#include "platform/gdi/wingdi.h"
#include "platform/win32/window.h"
#include "tests/po/po_fixture.h"

namespace {

constexpr int idcUrv = 1001;
constexpr COLORREF kRejected = RGB(255, 0, 0);
constexpr COLORREF kAccepted = RGB(255, 255, 255);

orvplat::DialogTemplate RangeTemplate()
{
    orvplat::DialogTemplate t;
    t.id = 9101;
    t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
    t.cx = 200;
    t.cy = 40;
    t.items = {
        potest::Item("static", -1, "Upper range value", SS_LEFT, 8, 10, 80, 8),
        potest::Item("edit", idcUrv, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 92, 8, 60, 12),
    };
    return t;
}

// The upper range value between 0 and 100 with three decimals; a rejected entry is shown
// white on red until an entry is accepted.
class CRangePage : public OrvFDT::DTMPOPropertyPage {
public:
    explicit CRangePage(OrvFDT::FDTXmtrDoc* doc) : DTMPOPropertyPage(doc, 9101, 0) {}

    void SetValues() override
    {
        if (!GetXmtrDoc()->GetVariable("URV", &m_urv))
            GetAppInfo()->GetErrorInstance()->_DisplayError();
        if (m_hWnd)
            UpdateData(FALSE);
    }
    void UpdateDocument() override
    {
        if (m_hWnd && !Verify())
            return;
        GetXmtrDoc()->SetVariable("URV", m_urv);
    }
    BOOL OnKillActive() override
    {
        const BOOL valid = DTMPOPropertyPage::OnKillActive();
        m_urvEdit.SetTextColor(valid ? RGB(0, 0, 0) : kAccepted);
        m_urvEdit.SetBkColor(valid ? kAccepted : kRejected);
        return valid;
    }

    float m_urv = 0.0f;
    CColorEdit m_urvEdit;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DTMPOPropertyPage::DoDataExchange(pDX);
        DDX_Control(pDX, idcUrv, m_urvEdit);
        DDX_OrvelleFloat(pDX, idcUrv, m_urv, 3, 0, GetXmtrDoc());
        DDV_OrvelleMinMaxFloat(pDX, m_urv, 0.0f, 100.0f, GetXmtrDoc());
    }
};

class RangePageTest : public basetest::SatelliteTest {
protected:
    void SetUp() override
    {
        basetest::SatelliteTest::SetUp();
        ASSERT_TRUE(dev.connected);
        ASSERT_TRUE(dev.sim->Set("URV", 12.5));
        CStringArray names;
        names.Add("URV");
        ASSERT_TRUE(dev.doc.LoadDeviceParameters(names));
        dev.doc.ConnectDTMPO(&po);
        tmpl = RangeTemplate();
        ASSERT_TRUE(page.CreateIndirect(tmpl, &host.window));
        page.SetValues();
        page.ShowWindow(SW_SHOW);
    }

    std::string Shown() const { return agent.shown.empty() ? std::string() : agent.shown.back(); }
    int ShownCount() const { return static_cast<int>(agent.shown.size()); }

    float DocumentUrv()
    {
        float v = -1;
        EXPECT_TRUE(dev.doc.GetVariable("URV", &v));
        return v;
    }

    COLORREF EditPixel() { return dialogtest::EditPixel(page, page.m_urvEdit); }

    ddxtest::DialogAgent agent;
    orvplat::ScopedUserAgent agentScope{agent};
    commtest::Connected dev{devsim::Bus::Hart};
    ddxtest::CEmptyFrameDialog po;
    orvplat::DialogTemplate tmpl;
    potest::PageHost host;
    CRangePage page{&dev.doc};
};

TEST_F(RangePageTest, ARejectedEntryIsColouredAndToldAndNeverWritten)
{
    CString shown;
    page.GetDlgItemText(idcUrv, shown);
    EXPECT_EQ(shown, "12.500");
    struct Case {
        const char* typed;
        std::string message;
    } cases[] = {
        {"abc", dialogtest::Msg(34742)},
        {"nan", dialogtest::Msg(34742)},
        {"1e39", dialogtest::Msg(34742)},
        {"150", dialogtest::Msg(34739, "0.000000", "100.000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int before = ShownCount();
        page.SetDlgItemText(idcUrv, c.typed);
        page.UpdateDocument();
        EXPECT_EQ(ShownCount(), before + 1);
        EXPECT_EQ(Shown(), c.message);
        EXPECT_EQ(page.m_urvEdit.GetBkColor(), kRejected);
        EXPECT_EQ(EditPixel(), kRejected);
        EXPECT_FLOAT_EQ(DocumentUrv(), 12.5f);
        EXPECT_FALSE(dev.doc.IsVariableModified("URV"));
    }
    std::string error;
    ASSERT_TRUE(orvplat::RenderWindowPng(page.m_hWnd, potest::PicturePath("base_rangepage_rejected.png"), &error))
        << error;

    // Nothing reaches the device either: a save sends the value the document kept.
    CStringArray names;
    names.Add("URV");
    ASSERT_TRUE(dev.doc.SaveDeviceParameters(names));
    EXPECT_DOUBLE_EQ(std::get<double>(*dev.sim->Get("URV")), 12.5);

    // An accepted entry clears the mark and goes to the document and on to the device.
    page.SetDlgItemText(idcUrv, " 14.25 ");
    const int before = ShownCount();
    page.UpdateDocument();
    EXPECT_EQ(ShownCount(), before);
    EXPECT_EQ(EditPixel(), kAccepted);
    EXPECT_FLOAT_EQ(DocumentUrv(), 14.25f);
    EXPECT_TRUE(dev.doc.IsVariableModified("URV"));
    ASSERT_TRUE(dev.doc.SaveDeviceParameters(names));
    EXPECT_NEAR(std::get<double>(*dev.sim->Get("URV")), 14.25, 1e-6);
}

}  // namespace
