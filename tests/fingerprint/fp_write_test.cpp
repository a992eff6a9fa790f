// The fingerprint classes: data types, and the write sequences of the device images over the
// frame's channel into the simulated transmitter, read back from its memory byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fingerprint/fingerprint.h"
#include "fingerprint/fp.h"
#include "fingerprint/setstrct.h"
#include "platform/win32/resources.h"
#include "platform/win32/useragent.h"
#include "tests/comm/comm_fixture.h"
#include "tests/fingerprint/cal_fixture.h"
#include "tests/fingerprint/fp_fixture.h"

namespace {

using namespace fptest;

// The EEPROM offsets used below count from here: offset 0x60 is address 0xB660, and the 256 bytes
// compared end at 0xB6FF.
constexpr uint32_t kEepromWindow = 0xB600;
constexpr size_t kEepromWindowSize = 256;
// Command whose count shows whether the area's address was read; used on HART and Beamlink2.
constexpr int kReadMemory = 208;
// On fieldbus the simulator's counters and faults take a block number where the other buses take a
// command, so this stands in for both the memory read and the memory write.
constexpr int kMemoryBlock = 2;

// Records the frame's user dialogs.
class Dialogs : public orvplat::UserAgent {
public:
    // Answers 0 at once, so a test never waits for a person and can inspect the request
    // afterwards.
    int UserDialog(const orvplat::UserDialogRequest& request) override
    {
        shown.push_back(request);
        return 0;
    }
    std::vector<orvplat::UserDialogRequest> shown;
};

enum class Image { Float, Eeprom };

// A transmitter on the bus with its memory filled, a fingerprint file of serial number S1 in
// the fingerprint folder, and the user's dialogs recorded.
class Bench {
public:
    // The members are built before this body runs, so the bus is connected and the satellite
    // attached by the time the memory is filled. The fill marks untouched bytes: a stray write
    // shows up as a byte that is not kFill. The EEPROM window is left alone on fieldbus, where no
    // EEPROM case runs.
    explicit Bench(devsim::Bus bus) : c(bus)
    {
        CFingerprint::fingerprintDefaultDirectory = (dir.Path().string() + "/").c_str();
        dir.Write("S1.cal", GoodFile());
        EXPECT_TRUE(c.sim->PokeMemory(kFactoryArea, devsim::Bytes(kFactoryAreaSize, kFill)));
        if (bus != devsim::Bus::FFH1) {
            EXPECT_TRUE(c.sim->PokeMemory(kEepromWindow, devsim::Bytes(kEepromWindowSize, kFill)));
        }
    }
    // The folder is a static of CFingerprint and outlives the bench; emptied here, it cannot carry
    // this bench's path into the next test.
    ~Bench() { CFingerprint::fingerprintDefaultDirectory.Empty(); }

    // A write needs this first: the cases that skip it expect Write to return 0.
    bool FactoryMode() { return c.doc.DeviceOffLine(true, false, false, true); }
    devsim::Bytes Memory(uint32_t address, size_t size) const { return c.sim->PeekMemory(address, size).value(); }

    commtest::Connected c;
    TempFolder dir;
    Satellite satellite;
    Dialogs dialogs;
    // Built from dialogs, so it must be declared after it; destruction in reverse order then ends
    // the agent while dialogs still exists.
    orvplat::ScopedUserAgent agent{dialogs};
};

// What a write leaves in the area at 'start': the image's bytes in the written stretches
// (offsets equal in image and area), the fill everywhere else.
devsim::Bytes Expected(const unsigned char* image, size_t areaSize,
                       const std::vector<std::pair<size_t, size_t>>& stretches)
{
    // Starting from the fill makes the comparison cover the gaps too. With kFloatStretches, bytes
    // 0 to 159 and 211 to 215 come from the image and 160 to 210 must still be the fill.
    devsim::Bytes bytes(areaSize, kFill);
    for (const auto& [offset, length] : stretches)
        std::memcpy(bytes.data() + offset, image + offset, length);
    return bytes;
}

// The second stretch begins with the number of points, at offset 211.
const std::vector<std::pair<size_t, size_t>> kFloatStretches = {{0, 160}, {211, 5}};
// Offsets 0x29 to 0x38 and 0x60 to 0x95, so addresses 0xB629 to 0xB638 and 0xB660 to 0xB695.
const std::vector<std::pair<size_t, size_t>> kEepromStretches = {{0x29, 16}, {0x60, 54}};

template <class Class>
int ReadAndWrite(Opened<Class>& fp)
{
    // The file has to be read first, as that fills the image the write sends. A failed read is
    // noted with EXPECT because ASSERT cannot be used in a function that returns a value; the
    // result is the write's own, 1 for success and 0 for failure.
    int line = -1;
    EXPECT_EQ(fp.GetFingerprintData(&line), FP_OK);
    return fp.WriteFingerprintData();
}

struct WriteCase {
    const char* name;
    devsim::Bus bus;
    int dataType;
    // Selects the memory area and the stretches to compare, while dataType selects the class that
    // writes.
    Image image;
};

// The three float data types go through three different classes but must leave the same stretches;
// only the fieldbus unit stores its floats with the lowest byte first.
const WriteCase kWriteCases[] = {
    {"float image, HART", devsim::Bus::Hart, FP_TYPE_FLOAT_2, Image::Float},
    {"float image, Beamlink2", devsim::Bus::Beamlink2, FP_TYPE_FLOAT_2, Image::Float},
    {"float image, fieldbus", devsim::Bus::FFH1, FP_TYPE_FLOAT_HOST, Image::Float},
    {"float image of data type 1, HART", devsim::Bus::Hart, FP_TYPE_FLOAT_1, Image::Float},
    {"EEPROM image, HART", devsim::Bus::Hart, FP_TYPE_EEPROM, Image::Eeprom},
    {"EEPROM image, Beamlink2", devsim::Bus::Beamlink2, FP_TYPE_EEPROM, Image::Eeprom},
};

// Runs the class of the case's data type.
int Write(Bench& b, int dataType, const unsigned char** image = nullptr)
{
    // Generic, because each case below opens a different class and the objects share no variable
    // type.
    auto run = [&](auto& fp) {
        const int result = ReadAndWrite(fp);
        if (image)
            *image = fp.Image();
        return result;
    };
    // The data type alone decides the class, whatever the bus; FP_TYPE_FLOAT_2 has no case of its
    // own and takes the default.
    switch (dataType) {
    case FP_TYPE_FLOAT_1: {
        Opened<COrvHalLineExtFingerprint> fp(&b.c.doc, "S1");
        return run(fp);
    }
    case FP_TYPE_FLOAT_HOST: {
        Opened<C630FieldBusFingerprint> fp(&b.c.doc, "S1");
        return run(fp);
    }
    case FP_TYPE_EEPROM: {
        Opened<C630CloneFingerprint> fp(&b.c.doc, "S1");
        return run(fp);
    }
    default: {
        Opened<C630NewFingerprint> fp(&b.c.doc, "S1");
        return run(fp);
    }
    }
}

TEST(FpWrite, EachImageLandsAtItsAddressesByteForByte)
{
    for (const WriteCase& w : kWriteCases) {
        Bench b(w.bus);
        ASSERT_TRUE(b.c.connected) << w.name;
        ASSERT_TRUE(b.FactoryMode()) << w.name << ": " << b.c.doc.GetCommErrorMessage().GetString();
        const unsigned char* image = nullptr;
        ASSERT_EQ(Write(b, w.dataType, &image), 1) << w.name << ": " << b.c.doc.GetCommErrorMessage().GetString();
        ASSERT_NE(image, nullptr);
        if (w.image == Image::Float) {
            // The whole area is compared, not just the stretches, so a write that runs over its
            // end fails as well.
            const devsim::Bytes area = b.Memory(kFactoryArea, kFactoryAreaSize);
            EXPECT_EQ(area, Expected(image, kFactoryAreaSize, kFloatStretches)) << w.name;
            // 25.0 degrees as the first temperature, in the unit's byte order; two points.
            const devsim::Bytes first(area.begin(), area.begin() + 4);
            // 25.0 is 1.5625 times 2 to the 4th, which as a 32-bit float is 0x41C80000; fieldbus
            // holds these four bytes reversed.
            EXPECT_EQ(first, w.dataType == FP_TYPE_FLOAT_HOST ? devsim::Bytes({0x00, 0x00, 0xC8, 0x41})
                                                              : devsim::Bytes({0x41, 0xC8, 0x00, 0x00}))
                << w.name;
            EXPECT_EQ(area[211], 2) << w.name;
        } else {
            const devsim::Bytes window = b.Memory(kEepromWindow, kEepromWindowSize);
            EXPECT_EQ(window, Expected(image, kEepromWindowSize, kEepromStretches)) << w.name;
            // The first slot's temperature code: 25.00 degrees in hundredths, most significant byte first.
            EXPECT_EQ(window[0x60], 0x09) << w.name;
            EXPECT_EQ(window[0x61], 0xC4) << w.name;
        }
        EXPECT_TRUE(b.dialogs.shown.empty()) << w.name;
    }
}

TEST(FpWrite, AVerificationMismatchIsShownAndEndsTheSequence)
{
    const struct {
        const char* name;
        devsim::Bus bus;
        int dataType;
        int command;
        uint32_t secondStretch;  // still the fill afterwards
    } cases[] = {
        {"float image, HART", devsim::Bus::Hart, FP_TYPE_FLOAT_2, kWriteMemory, kFactoryArea + 211},
        {"float image, fieldbus", devsim::Bus::FFH1, FP_TYPE_FLOAT_HOST, kMemoryBlock, kFactoryArea + 211},
        {"EEPROM image, Beamlink2", devsim::Bus::Beamlink2, FP_TYPE_EEPROM, kWriteMemory, kEepromWindow + 0x60},
    };
    for (const auto& c : cases) {
        Bench b(c.bus);
        ASSERT_TRUE(b.FactoryMode()) << c.name;
        // Injected once factory mode is reached, so the corruption falls into the write sequence
        // and not into the switch before it.
        b.c.sim->InjectFault({devsim::FaultKind::CorruptMemory, c.command, 1, 0});
        EXPECT_EQ(Write(b, c.dataType), 0) << c.name;
        EXPECT_EQ(b.c.sim->Faults().corruptMemory, 1u) << c.name;
        // ASSERT, since the next checks index the first dialog.
        ASSERT_EQ(b.dialogs.shown.size(), 1u) << c.name;
        EXPECT_EQ(b.dialogs.shown[0].kind, 0) << c.name;
        // The wording is taken from the satellite by its id. Without the check for an empty text,
        // a failed lookup could match an empty dialog and pass.
        const CString text = Satellite::Text(49843);
        EXPECT_FALSE(text.IsEmpty());
        EXPECT_EQ(b.dialogs.shown[0].text, text.GetString()) << c.name;
        // In a complete write this byte would be 2 for the float image and 0x09 for the EEPROM
        // image.
        EXPECT_EQ(b.Memory(c.secondStretch, 1), devsim::Bytes{kFill}) << c.name << ": one attempt, no more";
    }
}

TEST(FpWrite, ASilentDeviceOrAnOnlineDeviceFailsTheWriteWithoutAMessage)
{
    const struct {
        const char* name;
        devsim::Bus bus;
        int dataType;
        bool factoryMode;
        int answered;  // requests answered before the device falls silent, -1 never
    } cases[] = {
        // HART: the address read; fieldbus: the window's address, length, mode and data of
        // the address read, then the first write's window.
        {"silent during the first write, HART", devsim::Bus::Hart, FP_TYPE_FLOAT_2, true, 1},
        {"silent during the first write, fieldbus", devsim::Bus::FFH1, FP_TYPE_FLOAT_HOST, true, 7},
        {"silent during the first write, EEPROM", devsim::Bus::Beamlink2, FP_TYPE_EEPROM, true, 0},
        {"on line, HART", devsim::Bus::Hart, FP_TYPE_FLOAT_2, false, -1},
        {"on line, fieldbus", devsim::Bus::FFH1, FP_TYPE_FLOAT_HOST, false, -1},
        {"on line, EEPROM", devsim::Bus::Hart, FP_TYPE_EEPROM, false, -1},
    };
    for (const auto& c : cases) {
        Bench b(c.bus);
        if (c.factoryMode) {
            ASSERT_TRUE(b.FactoryMode()) << c.name;
        }
        // The count starts at the injection, so this has to follow the connect and the switch to
        // factory mode. On fieldbus 7 is four accesses for the address read plus the write's
        // address, length and mode, which leaves the write's data as the first request without an
        // answer.
        if (c.answered >= 0)
            b.c.sim->InjectFault({devsim::FaultKind::Disconnect, devsim::kAnyCommand, c.answered, 0});
        EXPECT_EQ(Write(b, c.dataType), 0) << c.name;
        // The reason is left in the document's error message even though no dialog appears.
        EXPECT_FALSE(b.c.doc.GetCommErrorMessage().IsEmpty()) << c.name;
        if (c.answered >= 0) {
            EXPECT_GT(b.c.sim->Faults().disconnected, 0u) << c.name;
            // The first write was under way: the address read (if any) was the last request
            // answered, or the window took the write's length.
            if (c.bus == devsim::Bus::FFH1) {
                // 160 is the length of the first float stretch.
                EXPECT_EQ(b.c.sim->Get("Block[2].FAC_MEM_LEN"), devsim::Value(int64_t{160})) << c.name;
            } else {
                // The EEPROM image goes to fixed addresses, so no address is read before its first
                // write.
                EXPECT_EQ(b.c.sim->RequestsFor(kReadMemory), c.dataType == FP_TYPE_EEPROM ? 0u : 1u) << c.name;
            }
        }
        // No byte of the image may have arrived, not even part of the first stretch.
        EXPECT_EQ(b.Memory(kFactoryArea, kFactoryAreaSize), devsim::Bytes(kFactoryAreaSize, kFill)) << c.name;
        if (c.bus != devsim::Bus::FFH1) {
            EXPECT_EQ(b.Memory(kEepromWindow, kEepromWindowSize), devsim::Bytes(kEepromWindowSize, kFill)) << c.name;
        }
        EXPECT_TRUE(b.dialogs.shown.empty()) << c.name;
    }
}

TEST(FpWrite, AFactoryAreaThatWouldWrapPastTheAddressSpaceIsRefused)
{
    const struct {
        devsim::Bus bus;
        devsim::Bytes pointer;  // 0xFF30 in the unit's byte order
    } cases[] = {{devsim::Bus::Hart, {0xFF, 0x30}}, {devsim::Bus::FFH1, {0x30, 0xFF}}};
    for (const auto& c : cases) {
        Bench b(c.bus);
        ASSERT_TRUE(b.FactoryMode());
        // The write takes the factory area's address from 0xFF02. With 0xFF30 there, the first
        // stretch would still fit, ending at 0xFFCF, but the second would start at 0xFF30 + 211 =
        // 0x10003, beyond 16 bits. The refusal therefore has to come before the first stretch is
        // sent.
        ASSERT_TRUE(b.c.sim->PokeMemory(0xFF02, c.pointer));
        // Taken before the write, so that requests made while connecting or switching do not
        // count.
        const uint64_t writes = b.c.sim->RequestsFor(c.bus == devsim::Bus::FFH1 ? kMemoryBlock : kWriteMemory);
        EXPECT_EQ(Write(b, c.bus == devsim::Bus::FFH1 ? FP_TYPE_FLOAT_HOST : FP_TYPE_FLOAT_2), 0);
        // The fieldbus read of the address used the memory window's block: four accesses.
        EXPECT_EQ(b.c.sim->RequestsFor(c.bus == devsim::Bus::FFH1 ? kMemoryBlock : kWriteMemory),
                  writes + (c.bus == devsim::Bus::FFH1 ? 4 : 0));
        EXPECT_TRUE(b.c.doc.GetFDTAppInfo()->GetErrorInstance()->_IsError());
        EXPECT_TRUE(b.dialogs.shown.empty());
    }
}

TEST(FpWrite, TheParameterImageIsPassedByParameterNumberWithoutATransfer)
{
    Bench b(devsim::Bus::Hart);
    Opened<C630OldFingerprint> fp(&b.c.doc, "S1", 1);
    EXPECT_EQ(fp.DataType(), FP_TYPE_PARAM);
    EXPECT_TRUE(fp.SwitchesOnline()) << "the old units always switch themselves";
    int line = -1;
    ASSERT_EQ(fp.GetFingerprintData(&line), FP_OK);
    // Counted after the file is read; from here to the end of the test the number must not move.
    const uint64_t requests = b.c.sim->Requests();
    EXPECT_EQ(fp.WriteFingerprintData(), 1);
    const BYTE data[8] = {};
    // 168 goes in as a BYTE parameter number, not as a memory address; the call reports success
    // with nothing sent.
    EXPECT_EQ(fp.WriteAndVerify(static_cast<BYTE>(168), 8, data, 16, 16), 1);
    EXPECT_EQ(b.c.sim->Requests(), requests);
}

TEST(FpClasses, DataTypesFlagsAndFileNames)
{
    OrvFDT::FDTXmtrDoc doc;
    CString why;
    // Comes before the folder is set, so a failed load cannot leave "/cal/" behind for other
    // tests.
    ASSERT_TRUE(doc.LoadDeviceDescription(ORV_PRODUCT_DIR "/qlm730hartdevparameter.xml", &why)) << why.GetString();
    CFingerprint::fingerprintDefaultDirectory = "/cal/";
    {
        // The third argument decides who switches the device: with 1 the object is automatic and
        // SwitchesOnline is false, with 0 it is the other way round.
        Opened<C630NewFingerprint> hart(&doc, "AB123", 1);
        EXPECT_EQ(hart.DataType(), FP_TYPE_FLOAT_2);
        EXPECT_TRUE(hart.Automatic());
        EXPECT_FALSE(hart.SwitchesOnline());
        EXPECT_EQ(CString(hart.GetReturnedFileName()), CString("AB123"));
        // The same class changes its data type with the document's bus, so the category is set
        // before the next object is built. It stays set for the objects below, whose types do not
        // follow it.
        doc.GetCmdSet()->SetBusCategory(bcPBDPV1);
        Opened<C630NewFingerprint> profibus(&doc, nullptr, 0);
        EXPECT_EQ(profibus.DataType(), FP_TYPE_FLOAT_HOST);
        EXPECT_FALSE(profibus.Automatic());
        EXPECT_TRUE(profibus.SwitchesOnline());
        EXPECT_EQ(CString(profibus.GetReturnedFileName()), CString("")) << "no serial number: \".cal\" alone";
        EXPECT_EQ(Opened<C630FieldBusFingerprint>(&doc, "S").DataType(), FP_TYPE_FLOAT_HOST);
        EXPECT_EQ(Opened<COrvHalLineExtFingerprint>(&doc, "S").DataType(), FP_TYPE_FLOAT_1);
        EXPECT_EQ(Opened<C630CloneFingerprint>(&doc, "S").DataType(), FP_TYPE_EEPROM);
        // The returned name drops the extension, whichever it is, as well as the folder.
        EXPECT_EQ(Opened<C630OldFingerprint>(&doc, "AB123.old").GetReturnedFileName(), CString("AB123"));
        Opened<CFingerprint> base(&doc, "S");
        EXPECT_EQ(base.WriteFingerprintData(), 0) << "the base has no image to write";
    }
    CFingerprint::fingerprintDefaultDirectory.Empty();
}

TEST(FpClasses, EveryWarningBitHasAText)
{
    // Has to exist before the first Text call, which looks its strings up on the resource chain.
    Satellite satellite;
    std::set<std::string> texts;
    // Eight passes, from 0x01 to 0x80; the set drops duplicates, so eight entries at the end mean
    // eight different texts.
    for (int bit = 0x01; bit <= 0x80; bit <<= 1) {
        const UINT id = FingerprintWarningTextId(bit);
        ASSERT_NE(id, 0u) << "bit " << bit;
        const CString text = Satellite::Text(id);
        EXPECT_FALSE(text.IsEmpty()) << "bit " << bit << ", string " << id;
        texts.insert(text.GetString());
    }
    EXPECT_EQ(texts.size(), 8u) << "each bit its own text";
    // Only a single known bit has a text: 0x100 is past the last one and 0x03 is two bits at once,
    // and both give 0.
    EXPECT_EQ(FingerprintWarningTextId(0x100), 0u);
    EXPECT_EQ(FingerprintWarningTextId(0x03), 0u);
}

}  // namespace
