// Choosing the commands of a read: the cover search on its own against an exhaustive one, and
// the plans of the HART description against the simulated transmitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>

#include "framework/comm/devreadcover.h"
#include "framework/model/devcmdset.h"
#include "tests/comm/comm_fixture.h"

namespace {

using commtest::Connected;
using OrvFDT::CoverElements;
using OrvFDT::DevComm;
using OrvFDT::DevTransferRule;
using OrvFDT::ReadCover;
using OrvFDT::ReadCoverCandidate;

// The smallest cover and, of those, the fewest bytes, by trying every subset.
std::pair<size_t, long> Exhaustive(int elements, const std::vector<ReadCoverCandidate>& sets)
{
    std::set<int> coverable;
    for (const auto& s : sets)
        coverable.insert(s.carries.begin(), s.carries.end());
    std::pair<size_t, long> best{SIZE_MAX, LONG_MAX};
    for (unsigned mask = 0; mask < (1u << sets.size()); ++mask) {
        std::set<int> covered;
        std::pair<size_t, long> cost{0, 0};
        for (size_t i = 0; i < sets.size(); ++i)
            if (mask >> i & 1) {
                covered.insert(sets[i].carries.begin(), sets[i].carries.end());
                ++cost.first;
                cost.second += sets[i].replyBytes;
            }
        if (covered == coverable)
            best = std::min(best, cost);
    }
    (void)elements;
    return best;
}

::testing::AssertionResult Covers(int elements, const std::vector<ReadCoverCandidate>& sets, const ReadCover& cover)
{
    std::set<int> coverable, covered;
    for (const auto& s : sets)
        coverable.insert(s.carries.begin(), s.carries.end());
    for (int i : cover.chosen)
        covered.insert(sets[static_cast<size_t>(i)].carries.begin(), sets[static_cast<size_t>(i)].carries.end());
    (void)elements;
    if (covered != coverable)
        return ::testing::AssertionFailure() << covered.size() << " of " << coverable.size() << " covered";
    return ::testing::AssertionSuccess();
}

long Bytes(const std::vector<ReadCoverCandidate>& sets, const ReadCover& cover)
{
    long n = 0;
    for (int i : cover.chosen)
        n += sets[static_cast<size_t>(i)].replyBytes;
    return n;
}

// Random tables where greedy choices go wrong often: the search always finds the exhaustive
// optimum, by count and then by bytes.
TEST(ReadCover, MatchesAnExhaustiveSearch)
{
    std::mt19937 random(26);
    for (int round = 0; round < 300; ++round) {
        const int elements = 4 + static_cast<int>(random() % 14);
        const size_t count = 3 + random() % 10;
        std::vector<ReadCoverCandidate> sets(count);
        for (auto& s : sets) {
            for (int e = 0; e < elements; ++e)
                if (random() % 3 == 0)
                    s.carries.push_back(e);
            s.replyBytes = static_cast<long>(1 + random() % 4);  // many ties of bytes
        }
        const ReadCover cover = CoverElements(elements, sets);
        ASSERT_TRUE(cover.exact);
        ASSERT_TRUE(Covers(elements, sets, cover)) << "round " << round;
        const auto best = Exhaustive(elements, sets);
        ASSERT_EQ(cover.chosen.size(), best.first) << "round " << round;
        ASSERT_EQ(Bytes(sets, cover), best.second) << "round " << round;
    }
}

TEST(ReadCover, SmallCases)
{
    struct Case {
        const char* what;
        int elements;
        std::vector<ReadCoverCandidate> sets;
        std::vector<int> chosen;
    } cases[] = {
        // Greedy takes the big middle set first and needs three.
        {"greedy's trap", 6, {{{0, 1, 2}, 1}, {{3, 4, 5}, 1}, {{1, 2, 3, 4}, 1}}, {0, 1}},
        {"fewer bytes at one size", 2, {{{0, 1}, 24}, {{0, 1}, 8}, {{0}, 1}}, {1}},
        {"two alike: the first", 2, {{{0, 1}, 8}, {{0, 1}, 8}}, {0}},
        {"an element no set carries stays out", 3, {{{0}, 1}, {{1}, 1}}, {0, 1}},
        {"nothing to carry", 0, {{{}, 1}}, {}},
        {"elements out of range are ignored", 1, {{{0, 7, -1}, 1}}, {0}},
    };
    for (const Case& c : cases) {
        const ReadCover cover = CoverElements(c.elements, c.sets);
        EXPECT_EQ(cover.chosen, c.chosen) << c.what;
        EXPECT_TRUE(cover.exact) << c.what;
    }
}

// With no room to search, the answer is the greedy cover: still complete, not claimed exact.
TEST(ReadCover, TheBoundFallsBackToTheBestFound)
{
    const std::vector<ReadCoverCandidate> sets = {{{0, 1, 2}, 1}, {{3, 4, 5}, 1}, {{1, 2, 3, 4}, 1}, {{0}, 1}, {{5}, 1}};
    const ReadCover bounded = CoverElements(6, sets, 0);
    EXPECT_FALSE(bounded.exact);
    EXPECT_TRUE(Covers(6, sets, bounded));
    EXPECT_EQ(bounded.chosen.size(), 3u);
    const ReadCover full = CoverElements(6, sets);
    EXPECT_TRUE(full.exact);
    EXPECT_EQ(full.chosen.size(), 2u);
}

std::vector<CString> Names(std::initializer_list<const char*> names)
{
    return std::vector<CString>(names.begin(), names.end());
}

std::string Commands(const std::vector<DevComm::PlanStep>& plan)
{
    std::string out;
    for (const auto& step : plan)
        out += (out.empty() ? "" : " ") + std::string(step.command->name().GetString());
    return out;
}

// Lists whose names several commands carry are read with one command, the one of fewest reply
// bytes that carries them all, and never with a command that writes.
TEST(ReadPlan, OverlappingNamesTakeOneCommand)
{
    Connected c(devsim::Bus::Hart);
    ASSERT_TRUE(c.connected);
    const struct {
        std::vector<CString> names;
        const char* commands;
    } cases[] = {
        {Names({"PV_MA", "PV_PERC"}), "0x200"},                // each name's own command is another
        {Names({"PV_PERC", "PV_MA"}), "0x200"},
        {Names({"OUT_UNIT", "MEAS1"}), "0x100"},               // 0x300 carries both in 24 bytes
        {Names({"PV_MA", "OUT_UNIT", "RAWINP"}), "0x300"},
        {Names({"POLL_ADDR", "LCURRMODE"}), "0x700"},          // 0x600 writes them
        {Names({"URV", "LRV", "DAMPING", "WPROTECT"}), "0xf00"},
        {Names({"SERNO", "USL", "EGUUSL"}), "0xe00"},
        {Names({"MEATASK", "GRAVITY", "EGUDEST", "SENPLT"}), "0x8000"},
        {Names({"PV_MA", "STAT1", "STAT2"}), "0x200"},         // the status bytes come with any answer
        {Names({"STAT2", "STAT1"}), "0x3000"},                 // alone: their own command
    };
    for (const auto& k : cases) {
        std::string list;
        for (const CString& n : k.names)
            list += std::string(n.GetString()) + " ";
        const auto plan = c.comm().PlanUpload(k.names, DevTransferRule::Named);
        EXPECT_EQ(Commands(plan), k.commands) << list;
        size_t carried = 0;
        for (const auto& step : plan)
            carried += step.params.size();
        EXPECT_EQ(carried, k.names.size()) << list;

        const uint64_t before = c.BusTransactions();
        ASSERT_TRUE(c.comm().Upload(k.names, DevTransferRule::Named)) << list << c.comm().LastMessage().GetString();
        EXPECT_EQ(c.BusTransactions() - before, 1u) << list;
        for (const CString& n : k.names)
            EXPECT_TRUE(c.set().GetParameter(n.GetString())->hasvalue()) << n.GetString();
    }
}

// A command the device does not use is never chosen, and the commands that write what it would
// have read do not stand in for it: its names are left alone.
bool Refuse8224(OrvFDT::DevCmdSet*, OrvFDT::DevCmd* cmd) { return cmd->name() != "0x8224"; }

TEST(ReadPlan, CommandsNotInUseAreLeftOut)
{
    Connected c(devsim::Bus::Hart);
    ASSERT_TRUE(c.connected);
    const std::vector<CString> names = Names({"CONFIGMODE", "PV_MA", "NUMPAIRS"});
    EXPECT_EQ(Commands(c.comm().PlanUpload(names, DevTransferRule::Named)), "0x8224 0x200");
    c.set().OnCheckParamInUse(Refuse8224);
    EXPECT_EQ(Commands(c.comm().PlanUpload(names, DevTransferRule::Named)), "0x200");
    const uint64_t before = c.BusTransactions();
    EXPECT_TRUE(c.comm().Upload(names, DevTransferRule::Named)) << c.comm().LastMessage().GetString();
    EXPECT_EQ(c.BusTransactions() - before, 1u);
}

// Every pair of the description's names is read with as few commands as any two of the usable
// commands need: one when some command carries both.
TEST(ReadPlan, EveryPairOfNamesTakesTheFewestCommands)
{
    Connected c(devsim::Bus::Hart);
    ASSERT_TRUE(c.connected);
    const OrvFDT::DevDescription* d = c.set().description();
    ASSERT_TRUE(d);
    std::vector<OrvFDT::DevParam*> names;
    for (int i = 0; i < c.set().GetParameterCount(); ++i)
        if (OrvFDT::DevParam* p = c.set().GetParameterAt(i);
            p->readcommand() && !p->isdtmonly() && p->name() != d->responseCodeParam && p->name() != d->deviceStatusParam)
            names.push_back(p);
    std::vector<const OrvFDT::DevCmd*> usable;
    for (const auto& cmd : d->commands)
        if (c.comm().UsableForRead(cmd.get()))
            usable.push_back(cmd.get());
    auto readable = [&](const OrvFDT::DevParam* p) {
        return std::any_of(usable.begin(), usable.end(), [&](const OrvFDT::DevCmd* cmd) { return cmd->Reads(p); });
    };
    size_t pairs = 0, together = 0;
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j) {
            const bool both = std::any_of(usable.begin(), usable.end(), [&](const OrvFDT::DevCmd* cmd) {
                return cmd->Reads(names[i]) && cmd->Reads(names[j]);
            });
            const size_t minimum = both ? 1 : size_t(readable(names[i])) + size_t(readable(names[j]));
            const auto plan =
                c.comm().PlanUpload({names[i]->name(), names[j]->name()}, DevTransferRule::Named);
            ASSERT_EQ(plan.size(), minimum) << names[i]->name().GetString() << " " << names[j]->name().GetString();
            ++pairs;
            together += both;
        }
    EXPECT_GT(pairs, 20000u);
    EXPECT_GT(together, 100u);
}

// The search is exact for what a description holds: the full name list of each HART-style
// description and long random lists of it, and a large random table still ends with a cover.
TEST(ReadPlan, TheSearchIsExactForTheDescriptions)
{
    for (devsim::Bus bus : {devsim::Bus::Hart, devsim::Bus::Beamlink2}) {
        Connected c(bus);
        ASSERT_TRUE(c.connected);
        const OrvFDT::DevDescription* d = c.set().description();
        std::vector<OrvFDT::DevParam*> names;
        for (int i = 0; i < c.set().GetParameterCount(); ++i)
            if (OrvFDT::DevParam* p = c.set().GetParameterAt(i); p->readcommand() && !p->isdtmonly())
                names.push_back(p);
        std::mt19937 random(26);
        for (int round = 0; round < 20; ++round) {
            std::vector<OrvFDT::DevParam*> list = names;
            if (round > 0) {
                std::shuffle(list.begin(), list.end(), random);
                list.resize(60);
            }
            std::vector<ReadCoverCandidate> sets;
            for (const auto& cmd : d->commands) {
                ReadCoverCandidate s{{}, cmd->info().replylength};
                for (size_t n = 0; n < list.size(); ++n)
                    if (cmd->Reads(list[n]))
                        s.carries.push_back(static_cast<int>(n));
                if (!s.carries.empty() && c.comm().UsableForRead(cmd.get()))
                    sets.push_back(std::move(s));
            }
            const ReadCover cover = CoverElements(static_cast<int>(list.size()), sets);
            EXPECT_TRUE(cover.exact) << "round " << round;
            EXPECT_TRUE(Covers(static_cast<int>(list.size()), sets, cover)) << "round " << round;
        }
    }
    std::mt19937 random(7);
    std::vector<ReadCoverCandidate> sets(170);
    for (auto& s : sets) {
        for (int e = 0; e < 250; ++e)
            if (random() % 25 == 0)
                s.carries.push_back(e);
        s.replyBytes = static_cast<long>(random() % 30);
    }
    EXPECT_TRUE(Covers(250, sets, CoverElements(250, sets)));
}

// A write keeps each parameter's own write command, whatever else carries it.
TEST(ReadPlan, WritesKeepEachParametersOwnCommand)
{
    Connected c(devsim::Bus::Hart);
    ASSERT_TRUE(c.connected);
    std::vector<CString> all;
    for (int i = 0; i < c.set().GetParameterCount(); ++i)
        if (OrvFDT::DevParam* p = c.set().GetParameterAt(i); p->writecommand() && p->iswritable())
            all.push_back(p->name());
    ASSERT_GT(all.size(), 20u);
    for (const auto& step : c.comm().PlanDownload(all, DevTransferRule::Named))
        for (const OrvFDT::DevParam* p : step.params)
            EXPECT_EQ(step.command, p->writecommand()) << p->name().GetString();
}

// The device uses a point's command only below the count of points the cache holds.
bool PointsBelowTheCount(OrvFDT::DevCmdSet* set, OrvFDT::DevCmd* cmd)
{
    const unsigned long value = std::strtoul(cmd->name().GetString(), nullptr, 16);
    if ((value >> 8) != 0xC5 && (value >> 8) != 0xC6)
        return true;
    const OrvFDT::DevParam* pairs = set->GetParameter("NUMPAIRS");
    CComVariant n;
    return pairs && SUCCEEDED(VariantChangeType(&n, &pairs->variantvalue(), 0, VT_I4)) &&
           (value & 0xFF) < static_cast<unsigned long>(n.lVal);
}

// A count read in the same upload brings the commands of its further points into use: they are
// read before anything is taken, in the foreground and in the background; the count the cache
// held before decides nothing.
TEST(ReadPlan, ACountReadInTheSameUploadBringsItsPointsIn)
{
    const std::vector<CString> names = Names({"NUMPAIRS", "XVAL0", "XVAL1", "XVAL2", "XVAL3", "XVAL4", "XVAL5"});
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "foreground");
        Connected c(devsim::Bus::Hart, [](devsim::Devsim& d) {
            ASSERT_TRUE(d.Set("NUMPAIRS", int64_t{5}));
            for (int i = 0; i < 5; ++i)
                ASSERT_TRUE(d.Set("XVAL" + std::to_string(i), int64_t{1000 + i}));
        });
        ASSERT_TRUE(c.connected);
        c.set().OnCheckParamInUse(PointsBelowTheCount);
        ASSERT_TRUE(c.set().GetParameter("NUMPAIRS")->variantvalue(CComVariant(BYTE{2})));
        ASSERT_TRUE(c.set().GetParameter("XVAL4")->variantvalue(CComVariant(short{7})));
        EXPECT_EQ(Commands(c.comm().PlanUpload(names, DevTransferRule::Named)), "0x8224 0xc500 0xc501");
        const uint64_t before = c.BusTransactions();
        if (background) {
            CStringArray list;
            for (const CString& n : names)
                list.Add(n);
            ASSERT_TRUE(c.doc.LoadDeviceParameters(list, false, false));
            ASSERT_TRUE(commtest::PumpUntil([&] { return !c.doc.IOWaiting(); }));
        } else {
            EXPECT_TRUE(c.comm().Upload(names, DevTransferRule::Named)) << c.comm().LastMessage().GetString();
        }
        // The count and five points; the sixth point stays out of use.
        EXPECT_EQ(c.BusTransactions() - before, 6u);
        CComVariant x;
        ASSERT_TRUE(SUCCEEDED(VariantChangeType(&x, &c.set().GetParameter("XVAL4")->variantvalue(), 0, VT_I4)));
        EXPECT_EQ(x.lVal, 1004);
        EXPECT_EQ(c.set().GetParameter("NUMPAIRS")->variantvalue().bVal, 5);
    }
}

}  // namespace
