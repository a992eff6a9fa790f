// The write-protection wizard against the simulated transmitter: each bus's encoding of
// "WPROTECT", the write of the opposite state and nothing else, the cancel that leaves the
// device as it was, and the device or document that refuses.
#include <gtest/gtest.h>

#include <string>

#include "base/wizards/WriteProtectDlg.h"
#include "wizard_fixture.h"

namespace {

using namespace wiztest;

// Each test connects the document first and then opens the page with Start, because the wizard
// takes its document and the simulated transmitter as they are when its steps run. The fixture
// keeps the page, so a pointer from Start is good only until Close.
class WriteProtect : public WizardTest {
protected:
    // Opens the page and checks the state every test begins from: the introduction 34480, with
    // neither Cancel nor Help visible. Opening sends nothing to the device, so it also works with
    // no channel connected.
    CWriteProtectDlg* Start()
    {
        CWriteProtectDlg* w = Open<CWriteProtectDlg>();
        EXPECT_EQ(Shown(), Text(34480));
        EXPECT_FALSE(Visible(IDCANCEL));
        EXPECT_FALSE(Visible(idcHelp));
        EXPECT_EQ(ItemText(idcTitle), "Write Protect");
        EXPECT_EQ(w->GetHelpID(), 0x6000B);
        return w;
    }
    // Presses Continue and answers what the page shows then.
    std::string Next()
    {
        // EXPECT rather than ASSERT, since the fatal form cannot be used in a function that
        // returns a value. If Continue is missing, the old text is returned and the caller's
        // comparison fails as well.
        EXPECT_TRUE(Continue());
        return Shown();
    }
    // Counts all requests since the simulated device was made, connect included, so a test
    // compares differences. It needs a preceding Connect, because sim is null until then.
    uint64_t Requests() const { return sim->Requests(); }
};

TEST_F(WriteProtect, HartWritesTheOppositeStateOnceAndTellsTheDocument)
{
    // The done text follows the state the device ends in, not the action taken: a cancel on a
    // protected device ends with 34483, the same text as after protecting an unprotected one. In
    // that row the document stays at 0 although the device holds 1, so reading the protection
    // alone does not update the document.
    struct Case {
        int64_t device;  // WPROTECT before
        bool cancel;     // Cancel at the prompt of step 3
        UINT prompt;
        UINT done;
        int64_t after;
        int protectedDoc;
    } cases[] = {
        {0, false, 34481, 34483, 1, 1},
        {1, false, 34482, 34484, 0, 0},
        {1, true, 34482, 34483, 1, 0},
        {0, true, 34481, 34484, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "WPROTECT " << c.device << (c.cancel ? ", cancelled" : ""));
        // Every pass gets a new simulated device with WPROTECT set before the connect. That is why
        // the write command can be compared as an absolute count further down.
        Connect(devsim::Bus::Hart, ORV_PRODUCT_DIR, [&](devsim::Devsim& d) { d.Set("WPROTECT", c.device); });
        // Taken after the connect, so that the connect's own traffic is left out of the
        // differences below.
        const uint64_t before = Requests();
        const uint64_t reads = sim->RequestsFor(kCmdReadDeviceInfo);
        CWriteProtectDlg* w = Start();
        EXPECT_EQ(Requests(), before) << "the first step only prompts";
        EXPECT_EQ(Next(), Text(c.prompt));
        EXPECT_EQ(w->GetWizardCaption(), Text(34480));
        EXPECT_EQ(w->GetWriteProtection(), c.device == 1 ? 1 : 0);
        if (c.cancel) {
            // The cancel comes after the read and before the write, so it skips only the write;
            // Continue must still lead through the closing steps.
            Cancel();
            EXPECT_TRUE(Enabled(idcContinue)) << "the wizard goes on to its end";
            EXPECT_FALSE(Enabled(IDCANCEL));
        }
        EXPECT_EQ(Next(), Text(c.done));
        EXPECT_EQ(Next(), "The wizard can be left now.");
        EXPECT_EQ(DeviceInt("WPROTECT"), c.after);
        EXPECT_EQ(doc.IsWriteProtected(), c.protectedDoc);
        EXPECT_EQ(w->GetWriteProtection(), c.device == 1 ? 1 : 0) << "the state as read";
        // One read of the protection, and the write only when made: nothing else reached the device.
        EXPECT_EQ(sim->RequestsFor(kCmdWriteProtect), c.cancel ? 0u : 1u);
        EXPECT_EQ(sim->RequestsFor(kCmdReadDeviceInfo) - reads, 1u);
        // The total closes the account: 1 request for a cancelled pass (1 + 0) and 2 for a
        // completed one (1 + 1). Any additional command would break the equation.
        EXPECT_EQ(Requests() - before, 1u + sim->RequestsFor(kCmdWriteProtect));
        Close();
        // The document outlives the pass, so it lets go of the old channel before the next Connect
        // gives it a new one.
        doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
        // Puts the document back to unprotected, the starting value that the cancelled rows expect
        // to find untouched.
        doc.SetWriteProtection(0);
    }
}

TEST_F(WriteProtect, ContinueStaysAvailableOnAWriteProtectedDevice)
{
    Connect(devsim::Bus::Hart, ORV_PRODUCT_DIR, [](devsim::Devsim& d) { d.Set("WPROTECT", int64_t(1)); });
    doc.SetWriteProtection(1);  // as the document read it after the connect
    Start();
    // The three presses are the read, the write and the step to the end. Continue must be enabled
    // before each, even while the document itself counts as protected.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Enabled(idcContinue)) << "wait " << i;
        ASSERT_TRUE(Continue());
    }
    EXPECT_EQ(DeviceInt("WPROTECT"), 0);
    EXPECT_EQ(doc.IsWriteProtected(), 0);
}

TEST_F(WriteProtect, Beamlink2PutsTheDeviceOffLineForTheWrite)
{
    // No value is prepared here: the device starts unprotected, as the prompt 34481 shows, so the
    // wizard writes 1.
    Connect(devsim::Bus::Beamlink2);
    Start();
    EXPECT_EQ(Next(), Text(34481));
    // Reading needs no change of mode. Both mode commands must therefore belong to the step with
    // the write.
    EXPECT_EQ(sim->RequestsFor(kCmdDeviceMode), 0u);
    EXPECT_EQ(Next(), Text(34483));
    EXPECT_EQ(DeviceInt("WPROTECT"), 1);
    EXPECT_EQ(sim->RequestsFor(kCmdDeviceMode), 2u) << "off line before, on line after the write";
    EXPECT_EQ(sim->Mode(), 0) << "on line again";
    EXPECT_EQ(doc.IsWriteProtected(), 1);
}

TEST_F(WriteProtect, FieldbusReadsTwoAsProtectedAndWritesTwoOrOne)
{
    // Only 2 counts as protected. A lock of 0 is treated like 1, so both lead to a write of 2,
    // while 2 leads to a write of 1.
    struct Case {
        int64_t lock;
        UINT prompt;
        int64_t written;
    } cases[] = {{1, 34481, 2}, {2, 34482, 1}, {0, 34481, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lock);
        Connect(devsim::Bus::FFH1, ORV_PRODUCT_DIR, [&](devsim::Devsim& d) { d.Set("WPROTECT", c.lock); });
        Start();
        EXPECT_EQ(Next(), Text(c.prompt));
        Next();
        EXPECT_EQ(DeviceInt("WPROTECT"), c.written);
        // The document keeps its own 0 or 1, not the value on the bus: a written 2 becomes 1 and a
        // written 1 becomes 0.
        EXPECT_EQ(doc.IsWriteProtected(), c.written == 2 ? 1 : 0);
        Close();
        doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
    }
}

TEST_F(WriteProtect, TheProfibusPathReadsZeroAsProtectedAndWrites2457ToUnprotect)
{
    // The framework reaches no PROFIBUS device: the encoding is shown on the document, switched to
    // the PROFIBUS path, with a description that holds WPROTECT in 16 bits as that path does.
    EditedProduct product;
    // The upper limit has to grow with the size, since with the old limit of 1 the document would
    // have no room for 2457.
    product.Replace(DescriptionName(devsim::Bus::Hart),
                    "name=\"WPROTECT\" storage=\"DataByte1\" size=\"1\" valuekind=\"number\" defaultvalue=\"0\" "
                    "lowerLimit=\"0\" upperLimit=\"1\"",
                    "name=\"WPROTECT\" storage=\"DataInt\" size=\"2\" valuekind=\"number\" defaultvalue=\"0\" "
                    "lowerLimit=\"0\" upperLimit=\"32767\"");
    product.Replace(DescriptionName(devsim::Bus::Hart), "reqlength=\"0\" replylength=\"18\" isgencommand=\"true\">",
                    "reqlength=\"0\" replylength=\"19\" isgencommand=\"true\">");
    // WPROTECT now fills positions 15 and 16, so the constants behind it each move up by one,
    // which is also why the reply grew from 18 to 19 bytes.
    product.Replace(DescriptionName(devsim::Bus::Hart),
                    "<Param name=\"WPROTECT\" position=\"15\"/>\n        <Const position=\"16\" size=\"1\" "
                    "value=\"250\"/>\n        <Const position=\"17\"",
                    "<Param name=\"WPROTECT\" position=\"15\"/>\n        <Const position=\"17\" size=\"1\" "
                    "value=\"250\"/>\n        <Const position=\"18\"");
    // The write command carries the same parameter, so its request and reply grow to two bytes
    // too.
    product.Replace(DescriptionName(devsim::Bus::Hart),
                    "number=\"177\" label=\"Write write protection\" cmdgroup=\"2\" reqlength=\"1\" replylength=\"1\"",
                    "number=\"177\" label=\"Write write protection\" cmdgroup=\"2\" reqlength=\"2\" replylength=\"2\"");
    CString why;
    ASSERT_TRUE(doc.LoadDeviceDescription((product.dir / DescriptionName(devsim::Bus::Hart)).string().c_str(), &why))
        << why.GetString();
    doc.GetCmdSet()->SetBusCategory(bcPBDPV1);
    // Guards the rest of the test: without the PROFIBUS path the wizard would use another bus's
    // encoding. Connect is not called here, so sim stays null and the device counters cannot be
    // used.
    ASSERT_TRUE(doc.IsRunningWithOrvProfi());
    doc.ConnectDTMPO(&frameDialog);
    CWriteProtectDlg* w = Start();

    // Here 0 means protected and the other values tried, 2457 and 1, mean unprotected. The
    // opposite of 0 is written as 2457, and the opposite of both others as 0.
    struct Case {
        int cached;
        int state;
        UINT prompt;
        UINT done;
        int written;
    } cases[] = {{0, 1, 34482, 34484, 2457}, {2457, 0, 34481, 34483, 0}, {1, 0, 34481, 34483, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cached);
        ASSERT_TRUE(doc.SetVariable("WPROTECT", static_cast<unsigned short>(c.cached)));
        // The steps are called by hand because Continue would first have to read from a device.
        // This call decodes the value just placed in the document, and StoreOppositeState puts the
        // new one there, where the test reads it back.
        ASSERT_TRUE(w->ReadProtectionState());
        EXPECT_EQ(w->GetWriteProtection(), c.state);
        w->SetTestPrompt(1);
        EXPECT_EQ(Shown(), Text(c.prompt));
        ASSERT_TRUE(w->StoreOppositeState());
        unsigned short value = 0;
        ASSERT_TRUE(doc.GetVariable("WPROTECT", &value));
        EXPECT_EQ(value, c.written);
        w->WriteProtectDonePrompt();
        EXPECT_EQ(Shown(), Text(c.done));
    }
    // Without a device the read at step 2 fails with the communication text.
    const std::string shown = Next();
    EXPECT_EQ(shown, doc.GetCommErrorMessage().Str());
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(ErrorShown());
}

TEST_F(WriteProtect, ARefusedReadOrWriteEndsWithAnError)
{
    // Only a failed read shows the communication error. A failed write shows text 34372, whether
    // the device refused it or did not answer.
    struct Case {
        const char* name;
        devsim::Fault fault;
        UINT prompt;  // 0: the read failed
        bool communicationText;
    } cases[] = {
        {"the read gets no answer", {devsim::FaultKind::NoAnswer, kCmdReadDeviceInfo, 10, 0}, 0, true},
        {"the write is refused", {devsim::FaultKind::ResponseCode, kCmdWriteProtect, 1, 6}, 34481, false},
        {"the write gets no answer", {devsim::FaultKind::NoAnswer, kCmdWriteProtect, 10, 0}, 34481, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(devsim::Bus::Hart);
        // Injected after the connect, so that the fault meets the wizard's commands and not those
        // that set up the connection.
        sim->InjectFault(c.fault);
        CWriteProtectDlg* w = Start();
        const std::string shown = Next();
        // With a prompt given, the read has succeeded and a second press is needed to reach the
        // failing write. With 0, the first press has already ended in the error.
        if (c.prompt) {
            EXPECT_EQ(shown, Text(c.prompt));
            Next();
        }
        EXPECT_TRUE(ErrorShown());
        EXPECT_EQ(Shown(), c.communicationText ? doc.GetCommErrorMessage().Str() : Text(34372));
        EXPECT_FALSE(Enabled(idcContinue));
        EXPECT_EQ(DeviceInt("WPROTECT"), 0);
        EXPECT_EQ(doc.IsWriteProtected(), 0) << "the document keeps its state";
        EXPECT_FALSE(w->IsFinished());
        Close();
        doc.GetCmdSet()->Comm().SetChannel(nullptr, nullptr);
        sim->ClearFaults();
    }
}

TEST_F(WriteProtect, AValueTheDocumentRefusesIsNeitherWrittenNorTakenAsDone)
{
    // A description whose protection takes no 1: the document refuses the value.
    EditedProduct product;
    product.Replace(DescriptionName(devsim::Bus::Hart),
                    "name=\"WPROTECT\" storage=\"DataByte1\" size=\"1\" valuekind=\"number\" defaultvalue=\"0\" "
                    "lowerLimit=\"0\" upperLimit=\"1\"",
                    "name=\"WPROTECT\" storage=\"DataByte1\" size=\"1\" valuekind=\"number\" defaultvalue=\"0\" "
                    "lowerLimit=\"0\" upperLimit=\"0\"");
    // Document and simulated device both come from the edited folder, so they agree on the
    // description.
    Connect(devsim::Bus::Hart, product.dir);
    Start();
    EXPECT_EQ(Next(), Text(34481));
    Next();
    EXPECT_TRUE(ErrorShown());
    EXPECT_FALSE(Enabled(idcContinue));
    // The read of 0 succeeds and asks for the opposite, but 1 is above the new limit of 0. The
    // wizard has to stop at the document's refusal, before any write goes out.
    EXPECT_EQ(sim->RequestsFor(kCmdWriteProtect), 0u);
    EXPECT_EQ(doc.IsWriteProtected(), 0);
}

}  // namespace
