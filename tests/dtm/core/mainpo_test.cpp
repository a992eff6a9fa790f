// The main presentation object of the module as the frame hosts it: its control window from
// dialog 1000, the header, the tree-group tables and status items, the tree icons from the
// document's diagnosis levels, the requests, the trend channels it registers and the empty page
// area of items whose pages do not exist.
#include "mainpo_fixture.h"

#include <map>
#include <set>

#include "platform/com/atlctl.h"
#include "platform/gdi/orvgdi.h"
#include "tests/support/modulecall.h"

namespace {

using mainpo::Bus;
using mainpo::MainPOTest;

// Reads through a fixed buffer, so a caption longer than 255 characters comes back cut. The buffer
// starts zeroed, so a call that writes nothing yields an empty string.
std::string Text(HWND window)
{
    char text[256] = {};
    ::GetWindowText(window, text, sizeof text);
    return text;
}

// A map's entries as "key=value" in key order.
std::string Entries(const OrvFDT::DTMPOItemMap& map)
{
    // The position walk gives the entries in no order a test could rely on. Sorting them first
    // lets the tests compare the whole map with one literal string, so a missing entry and an
    // extra one both show.
    std::map<int, int> sorted;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        int key = 0, value = 0;
        map.GetNextAssoc(pos, key, value);
        sorted[key] = value;
    }
    std::string text;
    for (const auto& [key, value] : sorted)
        text += (text.empty() ? "" : " ") + std::to_string(key) + "=" + std::to_string(value);
    return text;
}

// Off line is enough here, since the dialog's controls and its extent do not depend on a connected
// device.
TEST_F(MainPOTest, TheControlWindowIsDialog1000OfTheModuleWithTheTree)
{
    Open(Bus::Hart, false);
    // A failed ASSERT inside Open only returns from Open, not from the test. Without this check
    // the test would go on with host, po or dlg unset. The other tests check after their opening
    // for the same reason.
    ASSERT_FALSE(HasFatalFailure());
    HWND window = host->ControlWindow();
    const struct {
        int id;
        const char* text;
    } controls[] = {{2802, "Cancel"}, {2801, "OK"}, {2800, "Apply"}, {2503, ""}};
    for (const auto& c : controls) {
        HWND w = ::GetDlgItem(window, c.id);
        ASSERT_TRUE(w) << c.id;
        EXPECT_EQ(Text(w), c.text);
    }
    EXPECT_TRUE(::GetDlgItem(window, OrvFDT::kDTMPOTreeId));
    // The natural extent is the dialog's 557 by 363 dialog units.
    CComPtr<IOleObject> ole = host->As<IOleObject>();
    ASSERT_TRUE(ole);
    SIZEL extent{};
    ASSERT_EQ(ole->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    // The expected extent takes the way from dialog units to pixels to HIMETRIC (hundredths of a
    // millimetre) through the platform's own conversions. Rounding and font measures are then
    // those of the platform, and no pixel number is fixed in the test.
    orvplat::DialogTemplate dialog;
    dialog.cx = 557;
    dialog.cy = 363;
    const SIZE pixels = orvplat::DialogTemplateSizePixels(dialog);
    SIZEL expected{};
    AtlPixelToHiMetric(&pixels, &expected);
    EXPECT_EQ(extent.cx, expected.cx);
    EXPECT_EQ(extent.cy, expected.cy);
    // The module stays while its presentation object lives.
    EXPECT_EQ(orvtest::CallEntry(DTM_MODULE, "DllCanUnloadNow"), S_FALSE);
}

TEST_F(MainPOTest, TheHeaderShowsTheSensorVariantsPictureModelAndTagOfTheBus)
{
    // SENPLT carries the sensor code in its low six bits: 18 is code 18, and 82 = 64 + 18 is the
    // same code with electronics 1, so both expect the 734SB picture and title. The fieldbus case
    // sets no model code, so its model line still reads 734SA. Trailing blanks are cut from the
    // model and the fieldbus tag but kept in the HART long tag.
    struct Case {
        const char* name;
        Bus bus;
        std::vector<std::pair<const char*, devsim::Value>> values;
        const char* picture;  // the satellite's file, or null for none
        const char* title;
        const char* model;
        const char* tag;
    } cases[] = {
        {"HART",
         Bus::Hart,
         {{"TAGNMB", std::string("LT 7")}, {"TAGNMBL", std::string("Tank 7 level  ")}},
         "sensor734sa.png",
         "Sondrix 730 Intelligent Level Transmitter 734SA",
         "Model:  730-734SA-HART",
         "Tag Number:  LT 7  Long Tag Number:  Tank 7 level  "},
        {"HART second sensor",
         Bus::Hart,
         {{"SENPLT", int64_t{18}}, {"MODELCODE", std::string("730-734SB-HART  ")}},
         "sensor734sb.png",
         "Sondrix 730 Intelligent Level Transmitter 734SB",
         "Model:  730-734SB-HART",
         "Tag Number:  SDRX730  Long Tag Number:  SDRX730 displacer level"},
        {"Beamlink2", Bus::Beamlink2, {}, "sensor734sa.png", "Sondrix 730 Intelligent Level Transmitter 734SA",
         "Model:  730-734SA-BL2", "Tag Number:  SDRX730"},
        {"fieldbus",
         Bus::Fieldbus,
         {{"PdTag", std::string("FF-LT-7  ")}, {"SENPLT", int64_t{82}}},
         "sensor734sb.png",
         "Sondrix 730 Intelligent Level Transmitter 734SB",
         "Model:  730-734SA-FF",
         "Device Tag:  FF-LT-7"},
        {"unknown sensor code", Bus::Hart, {{"SENPLT", int64_t{20}}}, nullptr,
         "Sondrix 730 Intelligent Level Transmitter ", "Model:  730-734SA-HART",
         "Tag Number:  SDRX730  Long Tag Number:  SDRX730 displacer level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The values go into the simulated device before the session is created, so the connection
        // made by Open reads them like any device data. A case without values shows what the
        // simulator holds by itself.
        Open(c.bus, true, [&c](devsim::Devsim& sim) {
            for (const auto& [name, value] : c.values)
                EXPECT_TRUE(sim.Set(name, value)) << name;
        });
        ASSERT_FALSE(HasFatalFailure());
        // The handle starts null so that the unknown sensor code can be told apart: there the
        // header call still answers true but leaves no bitmap.
        HBITMAP bitmap = nullptr;
        CString title, model, tag;
        EXPECT_TRUE(dlg->OnDTMPOGetHeader(bitmap, title, model, tag));
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(model, c.model);
        EXPECT_EQ(tag, c.tag);
        if (c.picture) {
            // Two loads of one file give two different handles, so the pictures are compared by
            // content, each encoded as PNG.
            std::string shown, file;
            HBITMAP expected = orvplat::LoadBitmapFile(std::string(ORV_PRODUCT_DIR) + "/bitmaps/" + c.picture);
            ASSERT_TRUE(bitmap && expected);
            EXPECT_TRUE(orvplat::EncodePng(bitmap, shown) && orvplat::EncodePng(expected, file));
            EXPECT_EQ(shown, file);
            ::DeleteObject(expected);
        } else {
            EXPECT_EQ(bitmap, nullptr);
        }
        if (bitmap)
            ::DeleteObject(bitmap);  // the caller's
        // The header the framework shows is the same.
        EXPECT_EQ(Text(::GetDlgItem(host->ControlWindow(), OrvFDT::kDTMPOHeaderTagId)), c.tag);
        // The presentation object sits on the session's DTM, so the host goes first, in the order
        // TearDown uses. Without this the next Open would replace the session while the old host
        // is still alive. From here until that Open, bo, po and dlg must not be used.
        host.reset();
        session.reset();
    }
}

TEST_F(MainPOTest, GroupTablesStatusItemsAndRequestsAnswerTheirValues)
{
    Open(Bus::Hart, true);
    ASSERT_FALSE(HasFatalFailure());
    OrvFDT::DTMPOItemMap map;
    // This foreign entry must vanish, because the calls replace the map's content and do not add
    // to it. The second round shows the same for the ranges when the map still holds the defaults.
    map.SetAt(99, 1);
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(dlg->OnDTMPOGetGroupRanges(map));
        EXPECT_EQ(Entries(map), "1=13 40=57 170=182");
        EXPECT_TRUE(dlg->OnDTMPOGetGroupDefaults(map));
        EXPECT_EQ(Entries(map), "1=2 40=41 45=46 130=131 140=141 160=161 170=171");
    }
    EXPECT_TRUE(dlg->OnDTMPOGetStatusItems(map));
    EXPECT_EQ(Entries(map), "56=4 57=4");
    // The levels are written straight into the document, without any page. The next call has to
    // return them, which shows that status items are read from the document each time and not kept
    // from the first call.
    Doc().m_nStatusLevel = 8;
    Doc().m_nExtStatusLevel = 5;
    dlg->OnDTMPOGetStatusItems(map);
    EXPECT_EQ(Entries(map), "56=8 57=5");

    // The value is both input and output of a request: it goes in as the sub-code and may come
    // back as the answer. Code 0 with sub-code 3 returns this 6, while code 11 answers sub-code 1
    // and leaves sub-code 2 standing.
    Doc().m_nOverviewLevel = 6;
    struct Case {
        int code, value;
        int valueAfter;
        bool resultAfter;
        const char* textAfter;
    } cases[] = {
        {0, 3, 6, false, "-"},             // the overview's level
        {10, 0, 0, false, "sdrx730.chm"},  // the help file
        {11, 1, 0x203E8, false, "-"},      // the help id
        {11, 2, 2, false, "-"},            // another sub-code: untouched
        {14, 0, 2903, false, "-"},
        {15, 0, 0, true, "-"},             // not fieldbus
        {2, 5, 5, false, "-"},             // codes without an answer leave the record
        {13, 5, 5, false, "-"},
        {20, 5, 5, false, "-"},
    };
    for (const Case& c : cases) {
        // Each case gets a new record, so no answer carries over to the next. The text starts as a
        // dash because an empty start could not show whether a request cleared it or left it
        // alone.
        OrvFDT::RequestRecord record;
        record.value = c.value;
        record.text = "-";
        dlg->OnDTMPORequest(c.code, &record);
        EXPECT_EQ(record.value, c.valueAfter) << c.code;
        EXPECT_EQ(record.result, c.resultAfter) << c.code;
        EXPECT_EQ(record.text, c.textAfter) << c.code;
    }
    // A request without a record must simply return; there is nothing to compare afterwards.
    dlg->OnDTMPORequest(0, nullptr);
}

TEST_F(MainPOTest, RequestFifteenIsFalseUnderFieldbus)
{
    Open(Bus::Fieldbus, true);
    ASSERT_FALSE(HasFatalFailure());
    OrvFDT::RequestRecord record;
    // Preset to true, since a record starts with false and a request that wrote nothing would
    // otherwise pass as well.
    record.result = true;
    dlg->OnDTMPORequest(15, &record);
    EXPECT_FALSE(record.result);
}

TEST_F(MainPOTest, TheStatusIconsFollowTheLevelsTheDocumentStores)
{
    Open(Bus::Hart, true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Icon(41), "level 4");
    EXPECT_EQ(Icon(56), "level 4");
    EXPECT_EQ(Icon(57), "level 4");

    // These settings change only the simulated device. The document learns of them through the
    // upload that follows, so the icons cannot be checked before it.
    for (const char* s : {"STAT2=0x08", "DIAGER_EXT=00,00,80,00,00,00"}) {
        std::string why;
        ASSERT_TRUE(device.sim->ApplyStatusSetting(s, &why)) << why;
    }
    ASSERT_EQ(session->Upload(), S_OK) << session->Error();
    // As the status pages do, after which the tree shows their levels.
    EXPECT_EQ(Doc().GetItemDiagnosisLevel(56, 0), 7);
    // Asking for the level also stores it in the document, and the icons are drawn from the stored
    // levels. Both calls therefore have to come before OnDTMPOUpdateData, or the tree would still
    // show level 4.
    EXPECT_EQ(Doc().GetItemDiagnosisLevel(57, 0), 8);
    Doc().m_nOverviewLevel = 5;
    po->OnDTMPOUpdateData();
    EXPECT_EQ(Icon(56), "level 7");
    EXPECT_EQ(Icon(57), "level 8");
    EXPECT_EQ(Icon(41), "level 5");
    // The trend view carries no diagnosis level, so the update leaves it the plain icon.
    EXPECT_EQ(Icon(54), "item");
}

TEST_F(MainPOTest, TheTrendChannelsOfTheDocumentAreRegisteredWithTheBusinessObject)
{
    // A loop mode of -1 leaves the device's setting alone; the fieldbus case uses it.
    struct Case {
        Bus bus;
        int loopMode;
        std::set<std::string> names;
    } cases[] = {
        {Bus::Hart, 1, {"MEAS1", "RAWINP", "MEAS2", "MEAS3", "PV_MA"}},
        {Bus::Hart, 0, {"MEAS1", "RAWINP", "MEAS2", "MEAS3"}},  // no loop current with multidrop
        // the fieldbus names of the same four
        {Bus::Fieldbus, -1,
         {"Block[3].Out.Value", "Block[2].Raw_Value", "Block[2].Electronic_Temp.Value", "Block[2].Sensor_Temp.Value"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(mainpo::BusName(c.bus)) + " loop mode " + std::to_string(c.loopMode));
        // The instance and the presentation object are opened in two steps here, because the trend
        // flags have to be cleared between them. With Open, a flag set earlier could not be told
        // from one set by the presentation object.
        OpenInstance(c.bus, true, [&c](devsim::Devsim& sim) {
            if (c.loopMode >= 0)
                EXPECT_TRUE(sim.Set("LCURRMODE", int64_t{c.loopMode}));
        });
        ASSERT_FALSE(HasFatalFailure());
        CComQIPtr<IDtmOrvBO> orv(session->Dtm());
        ASSERT_TRUE(orv);
        // The instance's channels as the presentation object finds them: none yet.
        for (int i = 0, n = bo->GetParameterCount(); i < n; ++i)
            bo->GetParameterAt(i)->settrend(false);
        OpenPO();
        LONG count = 0;
        ASSERT_EQ(orv->GetNTrendParameters(CComBSTR(""), &count), S_OK);
        // A set compares the names without regard to the order in which the channels were
        // registered.
        std::set<std::string> names;
        for (LONG i = 0; i < count; ++i) {
            CComVariant low, high;
            // Both strings are handed over to the caller, who frees them below in every pass. They
            // start null, which SysFreeString accepts.
            BSTR unit = nullptr, name = nullptr;
            ASSERT_EQ(orv->GetTrendParameter(CComBSTR(""), i, &low, &high, &unit, &name), S_OK);
            names.insert(orvplat::Utf8FromBstr(name));
            SysFreeString(unit);
            SysFreeString(name);
        }
        EXPECT_EQ(names, c.names);
        host.reset();
        session.reset();
    }
}

TEST_F(MainPOTest, TheListItemsShowTheirGridPages)
{
    // The dialog number serves only the failure message. What is checked is that the page has
    // control 1003 and that the page type fits.
    struct Case {
        Bus bus;
        bool online;
        int item, dialog, type;
    } cases[] = {
        {Bus::Hart, true, 55, 287, 3},      // status list
        {Bus::Hart, true, 132, 286, 9},     // parameter list
        {Bus::Hart, false, 132, 286, 9},
        {Bus::Fieldbus, true, 46, 288, 3},  // link objects
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(mainpo::BusName(c.bus)) + " item " + std::to_string(c.item));
        Open(c.bus, c.online);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(po->SelectItem(c.item));
        // Pumping lets the work posted by the selection finish before the page is read.
        orvplat::PumpUntilIdle();
        CWnd* page = static_cast<CWnd*>(po->OnGetCurrentPage());
        ASSERT_TRUE(page && page->m_hWnd);
        EXPECT_TRUE(::GetDlgItem(page->m_hWnd, 1003)) << "the grid control of dialog " << c.dialog;
        EXPECT_EQ(po->OnGetPageType(), c.type);
        host.reset();
        session.reset();
    }
}

TEST_F(MainPOTest, TheTrendViewAndTheDeviceCommandsOpenTheirPages)
{
    Open(Bus::Hart, true);
    ASSERT_FALSE(HasFatalFailure());
    // Item 144 has no place in the tree, so the pages are opened with ShowItem, which needs no
    // tree item, and not with SelectItem.
    struct Case {
        int item, control, type;
        bool inTree;
    } cases[] = {
        {54, 2252, 8, true},    // the trend view (dialog 285): its Load button
        {144, 2264, 11, false}, // the device commands (dialog 291): the status line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(Item(c.item) != nullptr, c.inTree);
        ASSERT_TRUE(po->ShowItem(c.item));
        orvplat::PumpUntilIdle();
        CWnd* page = static_cast<CWnd*>(po->OnGetCurrentPage());
        ASSERT_TRUE(page && page->m_hWnd);
        EXPECT_TRUE(::GetDlgItem(page->m_hWnd, c.control));
        EXPECT_EQ(po->OnGetPageType(), c.type);
        EXPECT_EQ(po->OnGetCurrentItem(), c.item);
    }
    // The frame's message does the same; an id the factories do not serve shows nothing.
    HWND control = host->ControlWindow();
    // The message returns 1 when a page was shown and 0 when not. The last case left page type 11,
    // so type 8 proves that the message really changed the page.
    EXPECT_EQ(::SendMessage(control, OrvFDT::kDTMPOMsgShowItem, 54, 0), 1);
    EXPECT_EQ(po->OnGetPageType(), 8);
    // A refused id does not leave the former page standing: the trend view shown just before is
    // gone afterwards.
    EXPECT_EQ(::SendMessage(control, OrvFDT::kDTMPOMsgShowItem, 999, 0), 0);
    EXPECT_EQ(po->OnGetCurrentPage(), nullptr);
}

TEST_F(MainPOTest, RequestsOfTheCurveTheAuditTrailAndTheDeviceCommandsActOnlyOnTheirSubCodesAndPages)
{
    Open(Bus::Hart, true);
    ASSERT_FALSE(HasFatalFailure());
    // 1/0: the characterization page's curve is as it was loaded, so not modified (the pages'
    // tests change it); another sub-code leaves the record as it is.
    OrvFDT::RequestRecord curve;
    // Preset to true so that the false below can only come from the request.
    curve.result = true;
    dlg->OnDTMPORequest(1, &curve);
    EXPECT_FALSE(curve.result);
    OrvFDT::RequestRecord other;
    other.value = 1;
    other.result = true;
    dlg->OnDTMPORequest(1, &other);
    EXPECT_TRUE(other.result);

    // 9/7 and 12 without their pages, and 9 with another sub-code: nothing.
    CPropertyPage* shown = po->OnGetCurrentPage();
    // The audit trail page has not been made yet, and sub-code 7 must not make it. The page shown
    // at the start has to stay in all three cases.
    for (const auto& [code, value] : {std::pair{9, 7}, std::pair{9, 5}, std::pair{12, 1}}) {
        OrvFDT::RequestRecord record;
        record.value = value;
        record.text = "2024-05-16 10:00:00~TAGNMB~Tag~Write~TANK2";
        dlg->OnDTMPORequest(code, &record);
        EXPECT_EQ(record.value, value);
        EXPECT_EQ(po->OnGetCurrentPage(), shown);
        EXPECT_EQ(po->OnGetAudittrailPage(), nullptr);
    }
    // 9/6 shows the audit trail (dialog 290, page type 3); 9/7 then reaches it.
    OrvFDT::RequestRecord open;
    // Only sub-code 6 makes the page, so it has to come before the entry sent with sub-code 7.
    open.value = 6;
    dlg->OnDTMPORequest(9, &open);
    CWnd* page = static_cast<CWnd*>(po->OnGetAudittrailPage());
    ASSERT_TRUE(page && page->m_hWnd);
    EXPECT_EQ(po->OnGetCurrentPage(), po->OnGetAudittrailPage());
    EXPECT_TRUE(::GetDlgItem(page->m_hWnd, 2272));
    EXPECT_EQ(po->OnGetPageType(), 3);
    HWND list = ::GetDlgItem(page->m_hWnd, 1004);
    ASSERT_TRUE(list);
    OrvFDT::RequestRecord text;
    text.value = 7;
    text.text = "2024-05-16 10:00:00~TAGNMB~Tag~Write~TANK2";
    dlg->OnDTMPORequest(9, &text);
    // The same text was already sent before the page existed. A count of 1, not 2, shows that the
    // earlier entry was dropped and not kept for the page.
    EXPECT_EQ(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 1);
}

TEST_F(MainPOTest, ItemsWhosePagesDoNotExistYetShowTheEmptyPageArea)
{
    Open(Bus::Hart, true);
    ASSERT_FALSE(HasFatalFailure());
    // Every item of the tree that is not skipped must show neither page nor view, the groups
    // included. An item that gets a page has to join the skipped ids, or this test fails.
    for (const orvframe::TreeEntry& e : orvframe::ReadTree(Tree())) {
        // the input, characterization, output, range limit, alarm level, LCD and trend pages, the
        // grid list pages
        if (e.id == 3 || e.id == 4 || e.id == 5 || e.id == 6 || e.id == 11 || e.id == 13 || e.id == 54 ||
            e.id == 55 || e.id == 132)
            continue;
        if (e.id == 1 || e.id == 2 || e.id == 7 || e.id == 8)  // the identifier, failsafe and exterior pages
            continue;
        if (e.id == 9 || e.id == 10)  // the sensor and displacer pages
            continue;
        ASSERT_TRUE(po->SelectItem(e.id)) << e.id;
        orvplat::PumpUntilIdle();
        EXPECT_EQ(po->OnGetCurrentPage(), nullptr) << e.id;
        EXPECT_EQ(po->OnGetCurrentView(), nullptr) << e.id;
    }
    // The page factory makes no page and names no dialog for any item yet.
    for (int id : {1, 14, 170, 171, 183, 190}) {
        // Both outputs start with values the factory would not leave, so null and 0 prove that it
        // wrote them. The pointer is only compared, never followed.
        CPropertyPage* page = reinterpret_cast<CPropertyPage*>(1);
        int dialog = -1;
        dlg->OnDTMPOCreatePage(id, page, dialog);
        EXPECT_EQ(page, nullptr) << id;
        EXPECT_EQ(dialog, 0) << id;
    }
    // This id belongs to no item of the tree, yet the answer is true, so the result does not tell
    // whether a view was made.
    EXPECT_TRUE(dlg->OnDTMPOCreateView(9999));
}

}  // namespace
