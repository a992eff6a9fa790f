// The DTM settings pages in the module's settings presentation object ("DTM Settings") beside
// its main presentation object, driven as a person drives them: a preset applied off line loads
// its bus's default data set and sets SENPLT, the classification and the device type; the
// option bits and the update cycles reach the setting word and nothing else; the settings
// belong to the instance (another presentation object, a saved and reopened data set); the
// main presentation object hears of an Apply once; connecting disables the entries; pictures.
#include <string>

#include "framework/model/devparam.h"
#include "framework/po/dtmpostyleguidedlg.h"
#include "pages_fixture.h"
#include "platform/win32/useractions.h"
#include "tests/dtm/core/mainpo_fixture.h"

namespace {

using mainpo::Bus;

constexpr const char* kSettingsProgId = "Orvfdtqlm730_3l.QLM730PO2OCX";

class SettingsPagesPO : public mainpo::MainPOTest {
protected:
    void TearDown() override
    {
        settings.reset();
        MainPOTest::TearDown();
    }
    // The settings presentation object, as the frame opens it for "DTM Settings".
    void OpenSettings()
    {
        settings = std::make_unique<orvframe::PresentationHost>();
        ASSERT_EQ(settings->Open(kSettingsProgId, session->Dtm(), "po-s" + std::to_string(++m_opened),
                                 docs.FunctionCall(3).GetString()),
                  S_OK)
            << settings->Error();
        spo = dynamic_cast<OrvFDT::DTMPO*>(settings->Control());
        ASSERT_TRUE(spo);
        orvplat::PumpUntilIdle();
    }
    void CloseSettings()
    {
        settings.reset();
        spo = nullptr;
        orvplat::PumpUntilIdle();
    }
    // The page a settings item shows.
    CWnd& Page(int item)
    {
        EXPECT_TRUE(spo->SelectItem(item));
        auto* page = static_cast<CWnd*>(spo->OnGetCurrentPage());
        EXPECT_TRUE(page && page->m_hWnd);
        return *page;
    }
    static HWND Control(CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
    static bool Enabled(CWnd& page, int id) { return ::IsWindowEnabled(Control(page, id)) != FALSE; }
    // A click on Apply; false when the page was not applied (the framework showed why).
    bool Apply()
    {
        const size_t errors = agent.boxes.size();
        const bool clicked = orvplat::user::Click(::GetDlgItem(settings->ControlWindow(), OrvFDT::kDTMPOApplyId));
        orvplat::PumpUntilIdle();
        return clicked && agent.boxes.size() == errors;
    }

    std::string Text(const char* name) const
    {
        CString text("<no value>");
        bo->GetDocument().GetStringVariable(name, text);
        return text.GetString();
    }
    int Number(const char* name) const
    {
        const OrvFDT::DevParam* p = bo->GetParameter(name);
        CComVariant value;
        if (!p || FAILED(VariantChangeType(&value, &p->variantvalue(), 0, VT_I4)))
            return -1;
        return static_cast<int>(value.lVal);
    }
    DWORD Word() const { return bo->GetDTMSetting(); }
    // The sensor byte the business object keeps: a disconnect puts it into SENPLT.
    int StoredSensor()
    {
        OrvFDT::DevParam* senplt = bo->GetParameter("SENPLT");
        const CComVariant kept(senplt->variantvalue());
        EXPECT_TRUE(bo->OnDTMBODisconnectDone());
        const int stored = Number("SENPLT");
        senplt->variantvalue(kept);
        return stored;
    }
    int Issued(OrvFDT::DTMPO* p, int code) const
    {
        int n = 0;
        for (const auto& [c, sub] : p->IssuedRequests())
            n += c == code;
        return n;
    }

    std::unique_ptr<orvframe::PresentationHost> settings;
    OrvFDT::DTMPO* spo = nullptr;
    int m_opened = 0;
};

TEST_F(SettingsPagesPO, APresetAppliedOffLineLoadsItsBusesDefaultDataSetAndTellsTheMainObjectOnce)
{
    struct Case {
        Bus bus;
        const char* modelCode;  // of the default data set the preset loads
    } cases[] = {
        {Bus::Hart, "730-734SB-HART"},
        // Beamlink2 is neither HART nor fieldbus: the file without a suffix.
        {Bus::Beamlink2, "730-734SB-BL2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(mainpo::BusName(c.bus));
        Open(c.bus, false);
        OpenSettings();
        ASSERT_EQ(Number("SENPLT"), 12);
        LONG firstType = 0, secondType = 0;
        ASSERT_TRUE(spo->GetDtmDeviceType(firstType, secondType));
        const int overview = Issued(po, 0);
        CWnd& page = Page(2);
        EXPECT_EQ(spo->OnGetPageType(), 0);
        ASSERT_TRUE(orvplat::user::SelectCombo(Control(page, 3504), 1));
        EXPECT_TRUE(::IsWindowVisible(Control(page, 4063)));
        // The data set the preset loads refills the pages; the box ticked beside it stays.
        ASSERT_EQ(Word() & 1u, 0u);
        ASSERT_TRUE(orvplat::user::Click(Control(page, 4062)));
        ASSERT_TRUE(Apply());
        EXPECT_EQ(Word() & 1u, 1u);
        EXPECT_EQ(::SendMessage(Control(page, 4062), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(Text("MODELCODE"), c.modelCode);
        const OrvFDT::DevParam* usl = bo->GetParameter("USL");
        ASSERT_TRUE(usl);
        EXPECT_FLOAT_EQ(usl->variantvalue().fltVal, 78.4532f);
        EXPECT_EQ(Number("SENPLT"), 18);
        EXPECT_EQ(Text("_DTMClassification"), "Level (734SB)");
        LONG first = -1, second = -1;
        ASSERT_TRUE(spo->GetDtmDeviceType(first, second));
        EXPECT_EQ(first, firstType);
        EXPECT_EQ(second, 18);
        EXPECT_EQ(StoredSensor(), 18);
        EXPECT_EQ(Issued(spo, 7), 1);
        EXPECT_EQ(Issued(po, 0), overview + 1) << "the main object updates once";
        // The mark is gone; the page shows the new preset and nothing is loaded again.
        EXPECT_FALSE(::IsWindowVisible(Control(page, 4063)));
        EXPECT_EQ(::SendMessage(Control(page, 3504), CB_GETCURSEL, 0, 0), 1);
        ASSERT_TRUE(bo->GetParameter("MODELCODE")->variantvalue(CComVariant("EDITED")));
        ASSERT_TRUE(Apply());
        EXPECT_EQ(Text("MODELCODE"), "EDITED");
        EXPECT_EQ(Number("SENPLT"), 18);
        EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();
        CloseSettings();
        host.reset();
        session.reset();
    }
}

TEST_F(SettingsPagesPO, OnTheFieldbusThePresetStaysAndSenpltTakesTheFieldbusPrefix)
{
    Open(Bus::Fieldbus, false);
    OpenSettings();
    agent.boxes.clear();  // what the instance's start showed
    ASSERT_TRUE(bo->GetParameter("MODELCODE")->variantvalue(CComVariant("EDITED")));
    CWnd& page = Page(2);
    EXPECT_FALSE(Enabled(page, 3504));
    EXPECT_FALSE(orvplat::user::SelectCombo(Control(page, 3504), 1));
    EXPECT_TRUE(Enabled(page, 4062));
    ASSERT_TRUE(orvplat::user::Click(Control(page, 4062)));
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Number("SENPLT"), 64 + 12);
    EXPECT_EQ(Text("MODELCODE"), "EDITED") << "no default data set is loaded";
    EXPECT_EQ(Text("_DTMClassification"), "Level (734SA)");
    EXPECT_TRUE(agent.boxes.empty()) << agent.boxes.front();
}

TEST_F(SettingsPagesPO, TheOptionBoxesChangeTheirBitsOnlyAndKeepTheInstancesVariant)
{
    // A 734SB instance whose setting word has every other bit in a pattern.
    Open(Bus::Hart, false);
    ASSERT_TRUE(bo->GetParameter("SENPLT")->variantvalue(CComVariant(static_cast<BYTE>(18))));
    ASSERT_TRUE(bo->GetParameter("_DTMClassification")->variantvalue(CComVariant("Level (734SB)")));
    bo->SetDTMSetting(0xA5A5A5A4u);  // bit 0 clear, bit 4 clear
    OpenSettings();
    CWnd& page = Page(2);
    EXPECT_EQ(::SendMessage(Control(page, 3504), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(::SendMessage(Control(page, 4062), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(::SendMessage(Control(page, 4199), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ASSERT_TRUE(orvplat::user::Click(Control(page, 4199)));
    EXPECT_TRUE(::IsWindowVisible(Control(page, 4200)));
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Word(), 0xA5A5A5B4u);
    EXPECT_EQ(po->GetFromDTMSetting(), 0xA5A5A5B4u) << "the main object's tree reads the same word";
    EXPECT_EQ(Number("SENPLT"), 18);
    EXPECT_EQ(Text("_DTMClassification"), "Level (734SB)");
    LONG first = 0, second = 0;
    ASSERT_TRUE(spo->GetDtmDeviceType(first, second));
    EXPECT_EQ(second, 18);

    // Ticked and cleared again: bit 0 set, bit 4 cleared.
    ASSERT_TRUE(orvplat::user::Click(Control(page, 4062)));
    ASSERT_TRUE(orvplat::user::Click(Control(page, 4199)));
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Word(), 0xA5A5A5A5u);
}

TEST_F(SettingsPagesPO, CyclesFillBitsEightToTwentyThreeAndEntriesTheyCannotHoldChangeNothing)
{
    Open(Bus::Fieldbus, false);
    bo->SetDTMSetting(0x5A0000C3u);
    OpenSettings();
    CWnd& page = Page(3);
    const char* typed[] = {"3", "7", "1", "15"};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(orvplat::user::Paste(Control(page, 4379 + i), typed[i])) << i;
    ASSERT_TRUE(orvplat::user::Paste(Control(page, 4397), "24"));
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Word(), 0x5AF173C3u);
    EXPECT_EQ(bo->GetRequestBlockSize(), 24);

    // 0 and 16 are refused: the Apply, and a write-back the framework makes all the same,
    // change no bit.
    for (const char* entry : {"0", "16"}) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(orvplat::user::Paste(Control(page, 4381), entry));
        EXPECT_TRUE(::IsWindowVisible(Control(page, 4389)));
        EXPECT_FALSE(Apply());
        EXPECT_EQ(Word(), 0x5AF173C3u);
        auto* base = dynamic_cast<OrvFDT::DTMPOPropertyPage*>(&page);
        ASSERT_TRUE(base);
        base->UpdateDocument();
        EXPECT_EQ(Word(), 0x5AF173C3u);
        CString shown;
        page.GetDlgItemText(4381, shown);
        EXPECT_EQ(shown, "1") << "the page shows what the word keeps";
        EXPECT_EQ(base->GetCtrlModified(4381), OrvFDT::elementUnchanged);
        EXPECT_FALSE(::IsWindowVisible(Control(page, 4389)));
    }
    // A block size the framework does not take leaves its own.
    ASSERT_TRUE(orvplat::user::Paste(Control(page, 4397), "0"));
    ASSERT_TRUE(Apply());
    EXPECT_EQ(bo->GetRequestBlockSize(), 24);
}

TEST_F(SettingsPagesPO, OnHartCycleTwoIsHiddenAndWrittenBackAsItWas)
{
    Open(Bus::Hart, false);
    bo->SetDTMSetting(0x00009000u);  // cycle 2 = 9, the others 0
    OpenSettings();
    CWnd& page = Page(3);
    EXPECT_FALSE(::IsWindowVisible(Control(page, 4380)));
    EXPECT_FALSE(orvplat::user::Paste(Control(page, 4380), "2"));
    ASSERT_TRUE(orvplat::user::Paste(Control(page, 4379), "3"));
    ASSERT_TRUE(orvplat::user::Paste(Control(page, 4381), "1"));
    ASSERT_TRUE(orvplat::user::Paste(Control(page, 4382), "15"));
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Word(), 0x00F19300u);
}

TEST_F(SettingsPagesPO, TheSettingsBelongToTheInstanceAndSurviveItsDataSet)
{
    Open(Bus::Hart, false);
    // A new instance: every cycle 1, the block size 10.
    OpenSettings();
    CWnd& fresh = Page(3);
    CString text;
    fresh.GetDlgItemText(4379, text);
    EXPECT_EQ(text, "1");
    fresh.GetDlgItemText(4397, text);
    EXPECT_EQ(text, "10");
    ASSERT_TRUE(orvplat::user::Paste(Control(fresh, 4382), "12"));
    ASSERT_TRUE(orvplat::user::Paste(Control(fresh, 4397), "33"));
    ASSERT_TRUE(Apply());
    CWnd& preset = Page(2);
    EXPECT_EQ(::SendMessage(Control(preset, 4199), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ASSERT_TRUE(orvplat::user::Click(Control(preset, 4199)));
    ASSERT_TRUE(Apply());
    const DWORD word = Word();
    EXPECT_EQ(word, 0x00C11110u);
    CloseSettings();

    // Another presentation object of the instance shows them.
    OpenSettings();
    CWnd& again = Page(3);
    again.GetDlgItemText(4382, text);
    EXPECT_EQ(text, "12");
    again.GetDlgItemText(4397, text);
    EXPECT_EQ(text, "33");
    CloseSettings();

    // So does a new instance opened on the saved data set.
    std::string data;
    ASSERT_EQ(session->Save(data), S_OK) << session->Error();
    host.reset();
    session.reset();
    std::vector<orvframe::DtmClass> classes;
    ASSERT_EQ(orvframe::FindDtmClasses(orvframe::FindBus("hart"), classes), S_OK);
    session = std::make_unique<orvframe::DtmSession>(frame);
    ASSERT_EQ(session->Create(classes.front()), S_OK) << session->Error();
    ASSERT_EQ(session->Open(&data), S_OK) << session->Error();
    ASSERT_EQ(session->Configure("LT-101"), S_OK) << session->Error();
    bo = dynamic_cast<OrvFDT::DTMBO*>(session->Dtm());
    ASSERT_TRUE(bo);
    EXPECT_EQ(Word(), word);
    EXPECT_EQ(bo->GetRequestBlockSize(), 33);
    OpenSettings();
    CWnd& reopened = Page(3);
    reopened.GetDlgItemText(4382, text);
    EXPECT_EQ(text, "12");
    CWnd& reopenedPreset = Page(2);
    EXPECT_EQ(::SendMessage(Control(reopenedPreset, 4199), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(SettingsPagesPO, ConnectingWhileAPageIsShownDisablesItsEntriesButNotTheSpins)
{
    Open(Bus::Hart, false);
    OpenSettings();
    CWnd& preset = Page(2);
    for (int id : {3504, 4062, 4199})
        EXPECT_TRUE(Enabled(preset, id)) << id;
    Connect();
    for (int id : {3504, 4062, 4199})
        EXPECT_FALSE(Enabled(preset, id)) << id;
    CWnd& cycles = Page(3);
    for (int id : {4379, 4381, 4382, 4397})
        EXPECT_FALSE(Enabled(cycles, id)) << id;
    for (int id : {4383, 4384, 4386})
        EXPECT_TRUE(Enabled(cycles, id)) << id;
    ASSERT_TRUE(orvplat::RenderWindowPng(settings->ControlWindow(), pagetest::PicturePath("updatecycle_hart_online.png")));
    Disconnect();
    for (int id : {4379, 4381, 4382, 4397})
        EXPECT_TRUE(Enabled(cycles, id)) << id;
}

TEST_F(SettingsPagesPO, Pictures)
{
    Open(Bus::Hart, false);
    OpenSettings();
    CWnd& preset = Page(2);
    ASSERT_TRUE(orvplat::user::SelectCombo(Control(preset, 3504), 1));
    ASSERT_TRUE(orvplat::RenderWindowPng(settings->ControlWindow(), pagetest::PicturePath("presetting_hart.png")));
    CloseSettings();
    host.reset();
    session.reset();

    Open(Bus::Fieldbus, false);
    OpenSettings();
    Page(2);
    ASSERT_TRUE(orvplat::RenderWindowPng(settings->ControlWindow(), pagetest::PicturePath("presetting_ffh1.png")));
    CWnd& cycles = Page(3);
    EXPECT_TRUE(::IsWindowVisible(Control(cycles, 4380)));
    ASSERT_TRUE(orvplat::user::Paste(Control(cycles, 4380), "16"));
    ASSERT_TRUE(orvplat::RenderWindowPng(settings->ControlWindow(), pagetest::PicturePath("updatecycle_ffh1.png")));
}

}  // namespace
