/*
 * Forwards the public simulator interface to one privately owned Device, which holds the parameter
 * store, process model, memory and fault queue. Create chooses and loads the bus's description,
 * builds the Device around it and hands it out only after Init succeeds. Calls by parameter name
 * first turn the name into an index through the description. Calls that change the process model
 * or the forced bits write the Device's fields directly and then run Update, so the derived values
 * follow at once.
 */
#include "devsim/devsim.h"

#include <algorithm>

#include "devsim/device.h"

namespace devsim {

namespace {

const char* DescriptionFile(Bus bus)
{
    switch (bus) {
    case Bus::Hart: return "qlm730hartdevparameter.xml";
    case Bus::Beamlink2: return "qlm730beamlink2devparameter.xml";
    case Bus::FFH1: return "qlm730ffdevparameter.xml";
    }
    return "";
}

}  // namespace

const char* FFStatusText(FFStatus s)
{
    // Every enumerator has its case and there is no default, so a compiler can warn when a new
    // status lacks a text. The texts are literals: callers may keep the pointer and must not free
    // it.
    switch (s) {
    case FFStatus::Ok: return "success";
    case FFStatus::NoSuchParameter: return "no such parameter";
    case FFStatus::BlockNotLive: return "block not instantiated";
    case FFStatus::ReadOnly: return "parameter is read-only";
    case FFStatus::WrongType: return "value of the wrong type";
    case FFStatus::OutOfRange: return "value out of range";
    case FFStatus::InvalidValue: return "invalid value";
    case FFStatus::WrongMode: return "not allowed in the block's mode";
    case FFStatus::WriteLocked: return "device is write locked";
    case FFStatus::AccessRestricted: return "access restricted";
    case FFStatus::Timeout: return "no answer";
    case FFStatus::Busy: return "device busy";
    case FFStatus::Malformed: return "malformed answer";
    case FFStatus::DeviceError: return "device error";
    case FFStatus::Disconnected: return "device disconnected";
    }
    return "unknown status";
}

// Returns nullptr at the first step that fails. The error pointer may be null, so it is tested
// before the text is written here.
std::unique_ptr<Devsim> Devsim::Create(Bus bus, const std::string& productFolder, std::string* error,
                                       const Options& options)
{
    const std::string path = productFolder + "/" + DescriptionFile(bus);
    auto desc = Description::Load(path, error);
    if (!desc)
        return nullptr;
    // The Bus enumerators carry the category numbers themselves (2, 3 and 8), so the cast is the
    // whole comparison. A description of category 3 found under the HART file name is refused
    // here, before a Device exists.
    if (desc->busCategory != static_cast<int>(bus)) {
        if (error)
            *error = path + ": describes bus category " + std::to_string(desc->busCategory);
        return nullptr;
    }
    auto device = std::make_unique<Device>(bus, std::move(desc));
    if (!device->Init(productFolder, options, error))
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<Devsim>(new Devsim(std::move(device)));
}

Devsim::Devsim(std::unique_ptr<Device> device) : m_device(std::move(device)) {}
// Defaulted here rather than in the header, because unique_ptr needs the complete Device type to
// delete it and the header only declares it.
Devsim::~Devsim() = default;

Bus Devsim::bus() const { return m_device->bus(); }
const Description& Devsim::description() const { return m_device->desc(); }

std::optional<Bytes> Devsim::HandleFrame(const Bytes& request)
{
    // Fieldbus access goes through ReadFF and WriteFF; a frame sent to such a device meets silence
    // and never reaches the Device.
    if (m_device->bus() == Bus::FFH1)
        return std::nullopt;
    return m_device->HandleFrame(request);
}

uint64_t Devsim::LastWireBits() const { return m_device->lastWireBits; }
hart::LongAddress Devsim::LongAddress() const { return m_device->LongAddress(); }
uint8_t Devsim::PollAddress() const { return m_device->PollAddress(); }

FFResult Devsim::ReadFF(int block, const std::string& path) { return m_device->ReadFF(block, path); }
FFStatus Devsim::WriteFF(int block, const std::string& path, const Value& value)
{
    return m_device->WriteFF(block, path, value);
}
bool Devsim::IsBlockLive(int block) const { return m_device->IsBlockLive(block); }
void Devsim::SetBlockLive(int block, bool live) { m_device->SetBlockLive(block, live); }

bool Devsim::Has(const std::string& name) const { return m_device->desc().ParamIndex(name) >= 0; }

std::optional<Value> Devsim::Get(const std::string& name)
{
    const int i = m_device->desc().ParamIndex(name);
    if (i < 0)
        return std::nullopt;
    // Process values are brought to the clock's time only on request, so without this a read could
    // return values from an earlier moment.
    m_device->Update();
    return m_device->Get(i);
}

bool Devsim::Set(const std::string& name, const Value& value)
{
    // An unknown name arrives as a negative index, and the refusal is left to Device::Set.
    const bool ok = m_device->Set(m_device->desc().ParamIndex(name), value);
    if (ok)
        m_device->Update();
    return ok;
}

int Devsim::Mode() const { return m_device->mode; }

int Devsim::SetMode(int function, int option)
{
    const int rc = m_device->SetMode(function, option);
    m_device->Update();
    return rc;
}
bool Devsim::WriteProtected() const { return m_device->WriteProtected(); }

uint8_t Devsim::DeviceStatus(bool primaryMaster)
{
    m_device->Update();
    // The index selects the per-master state: 0 for the primary master, 1 for the secondary.
    return m_device->DeviceStatus(primaryMaster ? 0 : 1);
}

void Devsim::SetLevel(double fraction)
{
    m_device->level = fraction;
    m_device->Update();
}

void Devsim::SetLevelMotion(double amplitude, double periodSeconds)
{
    // Both fields change before the single Update, so no value is computed from the new amplitude
    // with the old period.
    m_device->levelAmplitude = amplitude;
    m_device->levelPeriodS = periodSeconds;
    m_device->Update();
}

void Devsim::SetTemperatures(double electronicsC, double sensorC)
{
    m_device->electronicsC = electronicsC;
    m_device->sensorC = sensorC;
    m_device->Update();
}

void Devsim::ForceStatus(uint8_t deviceStatus, uint8_t diager, std::array<uint8_t, 3> diagerExt)
{
    // Each call replaces all three masks; bits forced earlier and not passed again are dropped.
    m_device->forcedStatus = deviceStatus;
    m_device->forcedDiager = diager;
    m_device->forcedDiagerExt = diagerExt;
    m_device->Update();
}

void Devsim::ForceNamurStatus(std::optional<uint8_t> value)
{
    // An empty optional ends the forcing.
    m_device->forcedNamur = value;
    m_device->Update();
}

// Splits the setting, checks the name against a fixed list and then against this bus, parses the
// text by the parameter's own type, and only then changes the device. "STAT2=0x10", for example,
// makes forcedStatus 16, the more-status bit.
bool Devsim::ApplyStatusSetting(const std::string& setting, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "status value '" + setting + "': " + why;
        return false;
    };
    static const char* const kNames[] = {
        "STAT2",          "DIAGER",          "DIAGER1",           "DIAGER_EXT",      "NAMURSTATUS",
        "ALMLEVEL",       "DIAGNOSIS",       "FD_FAIL_MAP",       "FD_CHECK_MAP",    "FD_OFFSPEC_MAP",
        "FD_MAINT_MAP",   "FD_FAIL_ACTIVE",  "FD_CHECK_ACTIVE",   "FD_OFFSPEC_ACTIVE", "FD_MAINT_ACTIVE"};
    const size_t eq = setting.find('=');
    if (eq == std::string::npos || eq == 0)
        return fail("NAME=VALUE expected");
    const std::string name = setting.substr(0, eq);
    if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames))
        return fail("not a status value (STAT2, DIAGER, DIAGER1, DIAGER_EXT, NAMURSTATUS, ALMLEVEL, DIAGNOSIS, "
                    "FD_*_MAP, FD_*_ACTIVE)");
    Device& d = *m_device;
    const int index = d.desc().ParamIndex(name);
    if (index < 0)
        return fail("this bus has no " + name);
    const ParamDesc& p = d.desc().params[static_cast<size_t>(index)];
    std::string text = setting.substr(eq + 1);
    // Commas become blanks so that the parser meets a single kind of separator.
    std::replace(text.begin(), text.end(), ',', ' ');
    std::optional<Value> v = ParseValueText(p.kind, p.storage, text);
    // A byte array takes all its bytes, so no part of it is left to chance.
    const bool wholeArray = p.kind != ValueKind::Bytes || (v && std::get<Bytes>(*v).size() == static_cast<size_t>(p.size));
    // The order matters: v is dereferenced for CheckValue only once it is known to hold a value.
    if (!v || !wholeArray || CheckValue(p.storage, p.size, p.maxLength, *v) != ValueFault::None)
        return fail(p.kind == ValueKind::Bytes ? std::to_string(p.size) + " hexadecimal bytes expected"
                                               : "a number that fits " + std::to_string(p.size) + " bytes expected");
    const int64_t number = AsInteger(*v).value_or(0);
    if (name == "STAT2") {
        d.forcedStatus = static_cast<uint8_t>(number);
    } else if (name == "DIAGER") {
        d.forcedDiager = static_cast<uint8_t>(number);
    } else if (name == "NAMURSTATUS") {
        d.forcedNamur = static_cast<uint8_t>(number);
    } else {
        // DIAGER_EXT is both forced and stored: bytes 0, 2 and 4 go into the mask, then the whole
        // array goes to the store. From 01 02 04 08 10 20 the mask becomes 01 04 10. The second
        // loop condition guards against arrays too short to fill it.
        if (name == "DIAGER_EXT") {
            const Bytes& b = std::get<Bytes>(*v);
            for (size_t i = 0; i < d.forcedDiagerExt.size() && 2 * i < b.size(); ++i)
                d.forcedDiagerExt[i] = b[2 * i];
        }
        if (!d.Set(index, *v))
            return fail("the value is refused");
    }
    d.Update();
    return true;
}

std::optional<Bytes> Devsim::PeekMemory(uint32_t address, size_t length) const
{
    return m_device->memory.Peek(address, length);
}

bool Devsim::PokeMemory(uint32_t address, const Bytes& bytes) { return m_device->memory.Poke(address, bytes); }

void Devsim::InjectFault(const Fault& fault) { m_device->faults.push_back(fault); }

void Devsim::ClearFaults()
{
    // The disconnect is a flag apart from the queue, so emptying the queue alone would leave the
    // device silent. The counters keep their totals.
    m_device->faults.clear();
    m_device->disconnected = false;
}

// This is a reference to the live counters; copy it to compare before and after.
const FaultCounts& Devsim::Faults() const { return m_device->counts; }
uint64_t Devsim::Requests() const { return m_device->requests; }

uint64_t Devsim::RequestsFor(int command) const
{
    // Uses find because operator[] would insert an entry and cannot be called on a const map.
    auto it = m_device->requestsByCommand.find(command);
    return it == m_device->requestsByCommand.end() ? 0 : it->second;
}

uint64_t Devsim::Answers() const { return m_device->answers; }

std::string Devsim::ResponseText(int command, int index, int code) const
{
    const Description& d = m_device->desc();
    const ResponseCodeDesc* rc = d.ResponseCode(d.FindCommand(command, index), code);
    return rc ? rc->text : std::string();
}

}  // namespace devsim
