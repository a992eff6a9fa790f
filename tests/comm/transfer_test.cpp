#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/com/datetime.h"
#include "tests/comm/comm_fixture.h"

namespace {

using commtest::AllNames;
using commtest::Connected;
using OrvFDT::DevTransferRule;

// Whether the cached value is the transmitter's, whatever its type: integers exactly, floats to
// single precision, texts, byte strings and dates.
::testing::AssertionResult SameAsDevice(const devsim::Value& device, const VARIANT& cached)
{
    CComVariant v(cached);
    auto differ = [&](const std::string& d) {
        return ::testing::AssertionFailure() << "device " << devsim::ValueToText(device) << ", cache " << d;
    };
    if (const auto* i = std::get_if<int64_t>(&device)) {
        if (FAILED(v.ChangeType(VT_R8)) || v.dblVal != static_cast<double>(*i))
            return differ(v.vt == VT_R8 ? std::to_string(v.dblVal) : "type " + std::to_string(cached.vt));
    } else if (const auto* f = std::get_if<double>(&device)) {
        if (FAILED(v.ChangeType(VT_R8)))
            return differ("type " + std::to_string(cached.vt));
        const float a = static_cast<float>(*f), b = static_cast<float>(v.dblVal);
        if (!(a == b || (std::isnan(a) && std::isnan(b))))
            return differ(std::to_string(v.dblVal));
    } else if (const auto* t = std::get_if<std::string>(&device)) {
        if (cached.vt != VT_BSTR || *t != CString(cached.bstrVal).GetString())
            return differ(cached.vt == VT_BSTR ? CString(cached.bstrVal).GetString() : "type " + std::to_string(cached.vt));
    } else if (const auto* b = std::get_if<devsim::Bytes>(&device)) {
        if (cached.vt != (VT_ARRAY | VT_UI1) || !cached.parray)
            return differ("type " + std::to_string(cached.vt));
        const ULONG n = cached.parray->rgsabound[0].cElements;
        const BYTE* data = static_cast<const BYTE*>(cached.parray->pvData);
        if (devsim::Bytes(data, data + n) != *b)
            return differ(std::to_string(n) + " bytes");
    } else if (const auto* d = std::get_if<devsim::Date>(&device)) {
        SYSTEMTIME st{};
        if (cached.vt != VT_DATE || !VariantTimeToSystemTime(cached.date, &st))
            return differ("type " + std::to_string(cached.vt));
        if (st.wYear != d->year || st.wMonth != d->month || st.wDay != d->day)
            return differ(std::to_string(st.wYear) + "-" + std::to_string(st.wMonth) + "-" + std::to_string(st.wDay));
    }
    return ::testing::AssertionSuccess();
}

class Buses : public ::testing::TestWithParam<devsim::Bus> {};

// Every parameter the description lets the device be asked for comes in one command each, and
// the cache then holds what the transmitter holds.
TEST_P(Buses, FullUploadSendsEachCommandOnce)
{
    Connected c(GetParam());
    ASSERT_TRUE(c.connected);
    const std::vector<OrvFDT::DevComm::PlanStep> plan = c.comm().PlanUpload(AllNames(c.set()), DevTransferRule::Behaviour);
    ASSERT_FALSE(plan.empty());
    std::set<const OrvFDT::DevCmd*> commands;
    for (const auto& step : plan) {
        if (step.command) {
            EXPECT_TRUE(commands.insert(step.command).second) << step.command->name().GetString();
        }
    }
    const uint64_t before = c.BusTransactions();
    ASSERT_TRUE(c.comm().UploadAll()) << c.comm().LastMessage().GetString();
    EXPECT_EQ(plan.size(), c.BusTransactions() - before);
    EXPECT_EQ(0u, c.comm().LastCode() & 0xFFFF);

    std::set<size_t> kinds;
    for (const auto& step : plan)
        for (OrvFDT::DevParam* p : step.params) {
            ASSERT_TRUE(p->hasvalue()) << p->name().GetString();
            const auto v = c.sim->Get(p->name().GetString());
            ASSERT_TRUE(v) << p->name().GetString();
            EXPECT_TRUE(SameAsDevice(*v, p->variantvalue())) << p->name().GetString();
            kinds.insert(v->index());
        }
    EXPECT_GE(kinds.size(), 3u);  // integers, floats and texts at least
}

// Changed values of every writable parameter go out with their commands' other fields taken
// from the cache, each command once, and the marks are cleared.
TEST_P(Buses, DownloadOfChangedValuesRoundTrips)
{
    Connected c(GetParam());
    ASSERT_TRUE(c.connected);
    ASSERT_TRUE(c.comm().UploadAll()) << c.comm().LastMessage().GetString();
    // Texts, dates, and floats that are alone in their write command (no span rules between
    // them) get new values inside their limits.
    std::vector<std::pair<CString, devsim::Value>> changed;
    for (int i = 0; i < c.set().GetParameterCount(); ++i) {
        OrvFDT::DevParam* p = c.set().GetParameterAt(i);
        const OrvFDT::DevCmd* w = p->writecommand();
        if (!p->iswritable() || p->downloadbehaviour() != onlyIfChanged || (w && w->info().issecure))
            continue;
        const char* name = p->name().GetString();
        const VARTYPE vt = p->variantvalue().vt;
        if (vt == VT_BSTR && p->maxlength() >= 4) {
            ASSERT_TRUE(c.doc.SetVariable(name, CString("ABCD"))) << name;
            changed.emplace_back(p->name(), std::string("ABCD"));
        } else if (vt == VT_DATE) {
            SYSTEMTIME st{};
            st.wYear = 2024, st.wMonth = 2, st.wDay = 29;
            DATE date = 0;
            ASSERT_TRUE(SystemTimeToVariantTime(&st, &date));
            ASSERT_TRUE(c.doc.setValue(name, CComVariant(date, VT_DATE))) << name;
            changed.emplace_back(p->name(), devsim::Date{2024, 2, 29});
        } else if (vt == VT_R4) {
            int floats = 1;  // a fieldbus parameter is written on its own
            if (w) {
                floats = 0;
                for (const auto& f : w->requestlayout())
                    floats += f.kind == OrvFDT::DevCmdField::Param && f.param && f.param->variantvalue().vt == VT_R4;
            }
            const DeviceParameterDescriptor d = p->descriptor();
            if (floats != 1 || d.lowerLimit.vt != VT_R8 || d.upperLimit.vt != VT_R8)
                continue;
            const float mid = static_cast<float>((d.lowerLimit.dblVal + d.upperLimit.dblVal) / 2);
            if (mid == p->variantvalue().fltVal)
                continue;
            ASSERT_TRUE(c.doc.SetVariable(name, mid)) << name;
            changed.emplace_back(p->name(), static_cast<double>(mid));
        }
    }
    std::set<size_t> kinds;
    for (const auto& [n, v] : changed)
        kinds.insert(v.index());
    ASSERT_GE(kinds.size(), 2u);
    const auto plan = c.comm().PlanDownload(AllNames(c.set()), DevTransferRule::Behaviour);
    const uint64_t before = c.BusTransactions();
    ASSERT_TRUE(c.comm().DownloadAll()) << c.comm().LastMessage().GetString();
    EXPECT_EQ(plan.size(), c.BusTransactions() - before);
    for (const auto& [n, want] : changed) {
        EXPECT_FALSE(c.doc.IsVariableModified(n.GetString())) << n.GetString();
        auto v = c.sim->Get(n.GetString());
        ASSERT_TRUE(v) << n.GetString();
        if (auto* t = std::get_if<std::string>(&*v))
            *t = t->substr(0, 4);
        if (auto* f = std::get_if<double>(&*v))
            *f = static_cast<float>(*f);
        EXPECT_EQ(want, *v) << n.GetString() << ": " << devsim::ValueToText(*v);
    }
    // Nothing marked: nothing to write.
    const uint64_t after = c.BusTransactions();
    ASSERT_TRUE(c.comm().DownloadAll());
    const auto again = c.comm().PlanDownload(AllNames(c.set()), DevTransferRule::Behaviour);
    EXPECT_EQ(again.size(), c.BusTransactions() - after);
}

// Values written while the cyclic reading is paused are read back once when it resumes; those
// written outside a pause are not.
// Device texts are code page 1252 bytes: "m³/h abcd" fills the 9-byte unit text on every bus
// and comes back in the document's buffers as the device holds it, one byte a character.
TEST_P(Buses, ADeviceTextTakesOneByteACharacterOnTheDeviceAndInTheBuffers)
{
    Connected c(GetParam());
    ASSERT_TRUE(c.connected);
    const std::string text = "m\xC2\xB3/h abcd";  // UTF-8: 10 bytes, 9 characters
    ASSERT_TRUE(c.doc.SetVariable("EGUDESC", CString(text.c_str()))) << c.comm().LastMessage().GetString();
    CStringArray names;
    names.Add("EGUDESC");
    ASSERT_TRUE(c.doc.SaveDeviceParameters(names)) << c.comm().LastMessage().GetString();
    EXPECT_EQ(c.sim->Get("EGUDESC"), devsim::Value(text));
    ASSERT_TRUE(c.sim->Set("EGUDESC", devsim::Value(std::string("\xE2\x82\xAC\xC2\xB3/h abcd"))));  // the euro sign: 0x80
    ASSERT_TRUE(c.doc.LoadDeviceParameters(names)) << c.comm().LastMessage().GetString();

    BYTE field[9];
    int len = sizeof field;
    ASSERT_TRUE(c.doc.GetVariableBuffer("EGUDESC", field, &len));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field), static_cast<size_t>(len)), "\x80\xB3/h abcd");
    char terminated[10];
    ASSERT_TRUE(c.doc.GetStringVariable("EGUDESC", terminated, sizeof terminated));
    EXPECT_STREQ(terminated, "\x80\xB3/h abcd");
    EXPECT_FALSE(c.doc.GetStringVariable("EGUDESC", terminated, 9));  // no room for the zero
    CString utf8;
    ASSERT_TRUE(c.doc.GetStringVariable("EGUDESC", utf8));
    EXPECT_EQ(utf8, "\xE2\x82\xAC\xC2\xB3/h abcd");

    // Bytes handed in are taken as the device's too.
    const BYTE unit[] = {'m', 0xB3, '/', 'h'};
    ASSERT_TRUE(c.doc.SetVariableBuffer("EGUDESC", unit, sizeof unit));
    ASSERT_TRUE(c.doc.GetStringVariable("EGUDESC", utf8));
    EXPECT_EQ(utf8, "m\xC2\xB3/h");
}

TEST_P(Buses, ResumingRereadsOnlyWhatWasWrittenWhilePaused)
{
    Connected c(GetParam());
    ASSERT_TRUE(c.connected);
    ASSERT_TRUE(c.comm().UploadAll()) << c.comm().LastMessage().GetString();
    const CString text = commtest::WritableText(c.set());
    ASSERT_FALSE(text.IsEmpty());
    auto writeAndResume = [&](bool paused, const char* value) {
        EXPECT_TRUE(c.doc.SetVariable(text.GetString(), CString(value)));
        if (paused)
            c.comm().PauseDynamic();
        EXPECT_TRUE(c.comm().Download({text}, DevTransferRule::Named)) << c.comm().LastMessage().GetString();
        if (!paused)
            c.comm().PauseDynamic();
        const uint64_t before = c.BusTransactions();
        c.comm().ResumeDynamic(true);
        return c.BusTransactions() - before;
    };
    EXPECT_EQ(0u, writeAndResume(false, "WXYZ"));
    EXPECT_GT(writeAndResume(true, "ABCD"), 0u);
    const uint64_t before = c.BusTransactions();
    c.comm().PauseDynamic();
    c.comm().ResumeDynamic(true);
    EXPECT_EQ(before, c.BusTransactions());  // read back once only
}

INSTANTIATE_TEST_SUITE_P(Comm, Buses, ::testing::Values(devsim::Bus::Hart, devsim::Bus::Beamlink2, devsim::Bus::FFH1),
                         [](const auto& info) {
                             return info.param == devsim::Bus::Hart ? "Hart"
                                    : info.param == devsim::Bus::Beamlink2 ? "Beamlink2"
                                                                           : "FFH1";
                         });

TEST(Comm, ResponseCodesCarryTheDescriptionsTextAndTheCodeLayout)
{
    Connected c(devsim::Bus::Hart);
    ASSERT_TRUE(c.connected);
    ASSERT_TRUE(c.doc.LoadDeviceParameters("URV", false, true));
    devsim::Fault f;
    f.kind = devsim::FaultKind::ResponseCode;
    f.responseCode = 29;
    c.channel->InjectFault(f);
    ASSERT_TRUE(c.doc.SetVariable("URV", 2.5f));
    CStringArray names;
    names.Add("URV");
    EXPECT_FALSE(c.doc.SaveDeviceParameters(names, true));
    EXPECT_NE(-1, c.doc.GetCommErrorMessage().Find("Span")) << c.doc.GetCommErrorMessage().GetString();
    EXPECT_EQ(29u, (c.doc.GetCommReturnCode() >> 16) & 0xFF);
    EXPECT_EQ(0u, c.doc.GetCommReturnCode() & 0xFFFF);
    EXPECT_TRUE(c.doc.IsVariableModified("URV"));
    // The next exchange starts afresh.
    EXPECT_TRUE(c.doc.LoadDeviceParameters("TAGNMB", false, true));
    EXPECT_TRUE(c.doc.GetCommErrorMessage().IsEmpty());
}

TEST(Comm, NotConnectedIsNoCommunication)
{
    OrvFDT::FDTXmtrDoc doc;
    ASSERT_TRUE(doc.LoadDeviceDescription(commtest::DescriptionFile(devsim::Bus::Hart)));
    CStringArray names;
    names.Add("TAGNMB");
    EXPECT_FALSE(doc.LoadDeviceParameters(names, false, true));
    EXPECT_EQ(0xFFFFu, doc.GetCommReturnCode());
}

// Device commands, and factory memory in more than one transfer's worth (split by the
// description's largest): HART-style through the memory commands, fieldbus through the
// transducer block's memory window.
TEST_P(Buses, DeviceCommandsAndFactoryMemory)
{
    Connected c(GetParam());
    ASSERT_TRUE(c.connected);
    EXPECT_TRUE(c.doc.DeviceOffLine(true, false, false, true)) << c.doc.GetCommErrorMessage().GetString();
    EXPECT_EQ(devsim::kModeOfflineFactory, c.sim->Mode());
    std::vector<BYTE> data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i * 7);
    // The EEPROM window of the HART-style devices; the fieldbus device's factory area.
    const bool fieldbus = GetParam() == devsim::Bus::FFH1;
    const WORD address = fieldbus ? 0x0200 : 0xB600;
    const int length = fieldbus ? 216 : 256;
    ASSERT_TRUE(c.doc.FactoryDownload(address, length, data.data(), 128)) << c.doc.GetCommErrorMessage().GetString();
    std::vector<BYTE> back(static_cast<size_t>(length), 0);
    ASSERT_TRUE(c.doc.FactoryUpload(address, length, back.data(), 128)) << c.doc.GetCommErrorMessage().GetString();
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin()));
    EXPECT_TRUE(c.doc.DeviceOnLine(false, false, false, true, true, true));
    EXPECT_EQ(devsim::kModeOnline, c.sim->Mode());
    EXPECT_FALSE(c.doc.SendCommand(CMDcalibrateMode, 0x07, 1e-10f, true));  // an option it does not take
}

}  // namespace
