/*
 * Parses the fdtframe command line and carries out the one command it names. Main turns the
 * arguments into Options, Run answers help and version itself, and Runner does the rest:
 * registration, the class list, or a command on a DTM instance. Device commands share one path:
 * find the instance in the project, open the DTM, connect it to the simulated device where the
 * command needs that, do the work, print, save and release. Results go to the output stream, notes
 * and errors to the error stream, and the exit code tells usage errors from failures.
 */
#include "frame/host/commandline.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "frame/host/catalog.h"
#include "frame/host/devicelink.h"
#include "frame/host/container.h"
#include "frame/host/fdtxml.h"
#include "frame/host/frameagent.h"
#include "frame/host/paramtable.h"
#include "frame/host/pocommands.h"
#include "frame/host/project.h"
#include "frame/host/session.h"
#include "platform/com/cocreate.h"
#include "platform/com/registry.h"
#include "platform/win32/module.h"
#include "platform/win32/useragent.h"

namespace orvframe {

namespace {

// The fault kinds ParseFault accepts. Its error text and the usage text spell the same list out,
// so a new kind has to be added in all three places.
const char* kFaultKinds[] = {"timeout", "busy", "delayed", "garbled", "wrongcount", "disconnect"};

// The commands that end up in Runner::Device because they work on a project instance. That
// includes params, functions and load, which never connect to a device.
bool IsDeviceCommand(const std::string& c)
{
    return c == "upload" || c == "download" || c == "params" || c == "status" || c == "functions" || c == "load" ||
           IsPresentationCommand(c);
}

// Commands on the instance alone, without the device.
bool IsOfflineCommand(const std::string& c) { return c == "params" || c == "functions" || c == "load"; }

// The user levels of the command line and their type-library names ("planning-engineer" is
// the longer name of the planning level).
const std::pair<const char*, const char*> kUserLevels[] = {{"observer", "fdtObserver"},
                                                           {"operator", "fdtOperator"},
                                                           {"maintenance", "fdtMaintenance"},
                                                           {"planning", "fdtPlanningEngineer"},
                                                           {"planning-engineer", "fdtPlanningEngineer"}};

// Splits KIND[@N]: "busy@3" gives kind busy at transaction 3. Without an @, find returns npos,
// substr takes the whole text as the kind, and the transaction stays 1.
bool ParseFault(const std::string& text, FaultRequest& out, std::string& error)
{
    const auto at = text.find('@');
    out.kind = text.substr(0, at);
    out.at = 1;
    bool known = false;
    for (const char* k : kFaultKinds)
        known = known || out.kind == k;
    if (!known) {
        error = "unknown fault kind '" + out.kind + "' (timeout, busy, delayed, garbled, wrongcount, disconnect)";
        return false;
    }
    if (at != std::string::npos) {
        const std::string n = text.substr(at + 1);
        // The tests run left to right, so stoi sees nothing but one to six digits and cannot throw
        // or overflow. "0" passes the digit test and is refused by the last one; 999999 is the
        // largest number accepted.
        if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos || std::stoi(n) < 1) {
            error = "fault '" + text + "': the transaction number after @ must be 1 or more";
            return false;
        }
        out.at = std::stoi(n);
    }
    return true;
}

// After a failed download: what the device took all the same.
std::string ReachedTheDevice(const std::vector<std::string>& written)
{
    if (written.empty())
        return "no parameter reached the device";
    std::string list;
    for (const std::string& name : written)
        list += (list.empty() ? "" : ", ") + name;
    return "parameters that reached the device: " + list;
}

std::string Setting(const char* name)
{
    // A variable that is unset and one that is set to nothing both come back as "", so callers
    // fall through to their default in either case.
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The module folder beside the program: <program folder>/../lib.
std::string DefaultProduct()
{
    char path[4096] = {};
    if (GetModuleFileName(nullptr, path, sizeof path) == 0)
        return "lib";
    // Two steps up from the program file, then into lib: /opt/frame/bin/fdtframe gives
    // /opt/frame/lib. When the program's own path is not known, the relative folder lib is used.
    return (std::filesystem::path(path).parent_path().parent_path() / "lib").string();
}

// The option wins over the environment variable, and that over the folder beside the program.
// ParseCommandLine takes --product for register and unregister only, so device commands get one of
// the last two.
std::string ProductFolder(const Options& o)
{
    if (!o.product.empty())
        return o.product;
    const std::string setting = Setting("FDTFRAME_PRODUCT");
    return setting.empty() ? DefaultProduct() : setting;
}

// Runs one command. It keeps a reference to the options and borrows both streams, so all three
// must outlive it, and it closes neither stream.
class Runner {
public:
    Runner(const Options& o, FILE* out, FILE* err) : m_o(o), m_out(out), m_err(err) {}

    int Run();

private:
    // Returns the failure exit code so that a caller can print the reason and leave in one
    // statement. Unlike Note, it also prints under --quiet.
    int Fail(const std::string& line)
    {
        std::fprintf(m_err, "fdtframe: %s\n", line.c_str());
        return kExitFailure;
    }
    void Note(const std::string& line)
    {
        if (!m_o.quiet)
            std::fprintf(m_err, "fdtframe: %s\n", line.c_str());
    }
    int Register(bool unregister);
    int List();
    int Device();
    // Each prints a document of the DTM; false, with the reason, when it is refused.
    bool PrintParameters(DtmSession& session, const std::string& xml, std::string& why);
    bool PrintDocumentation(const std::string& xml, std::string& why);
    // With the DTM's own entries also their levels and actions.
    bool PrintStatus(const std::string& xml, const std::vector<DeviceStatusEntry>* entries, std::string& why);
    int PrintFunctions(DtmSession& session);

    const Options& m_o;
    FILE* m_out;
    FILE* m_err;
};

int Runner::Run()
{
    // Has to come before the first registry access, since the platform layer takes the file's
    // place from this variable. An existing value is overwritten, so the option beats the
    // environment.
    if (!m_o.registry.empty())
        ::setenv("ORVPLAT_REGISTRY", m_o.registry.c_str(), 1);
    // Paired with CoUninitialize below. The commands are separate methods, so their COM pointers,
    // which are locals, are released before COM is shut down.
    CoInitialize(nullptr);
    int rc = kExitFailure;
    if (m_o.command == "register" || m_o.command == "unregister")
        rc = Register(m_o.command == "unregister");
    else if (m_o.command == "list")
        rc = List();
    else
        rc = Device();
    CoUninitialize();
    return rc;
}

int Runner::Register(bool unregister)
{
    const std::string folder = ProductFolder(m_o);
    const std::vector<ModuleResult> results = RegisterProduct(folder, unregister);
    // Modules that succeeded before a failure are printed first and stay as they are: nothing is
    // rolled back. RegisterProduct puts the failure last, so returning at the first error skips no
    // result.
    for (const ModuleResult& r : results) {
        if (!r.error.empty())
            return Fail((unregister ? "unregister: " : "register: ") + r.error);
        std::fprintf(m_out, "%s %s\n", unregister ? "unregistered" : "registered",
                     (std::filesystem::path(folder) / r.module).string().c_str());
    }
    Note(std::string("registry ") + orvplat::RegistryFilePath());
    return kExitOk;
}

int Runner::List()
{
    std::vector<DtmClass> classes;
    if (HRESULT hr = FindDtmClasses(nullptr, classes); FAILED(hr))
        return Fail("cannot read the registry " + orvplat::RegistryFilePath() + ": " + orvplat::ErrorMessage());
    // One container serves the whole list, while the session inside the loop is new for each class
    // and ends before the next class is tried.
    CComPtr<FrameContainer> frame = FrameContainer::New();
    for (const DtmClass& c : classes) {
        DtmSession session(frame);
        // Stays in the line when the DTM cannot be created or its information cannot be read. Such
        // a class costs a note, not the command: the other classes are still listed and the exit
        // code is success.
        std::string name = "?";
        std::string xml;
        if (SUCCEEDED(session.Create(c)) && SUCCEEDED(session.Information(xml))) {
            DtmInformation info;
            std::string why;
            if (ParseDtmInformation(xml, info, why))
                name = info.name;
            else
                Note(c.progId + ": the DTM information is refused: " + why);
        } else {
            Note(session.Error());
        }
        // The first column falls back to the CLSID for a class without a ProgID, so the column is
        // not blank.
        std::fprintf(m_out, "%-32s %-24s %s\n", c.progId.empty() ? c.clsidText.c_str() : c.progId.c_str(),
                     c.bus->label, name.c_str());
    }
    if (classes.empty())
        Note("no DTM is registered in " + orvplat::RegistryFilePath() + " (run: fdtframe register)");
    return kExitOk;
}

// The parameters as a person reads them (labels, texts and units the DTM gives).
bool Runner::PrintParameters(DtmSession& session, const std::string& xml, std::string& why)
{
    ParameterDocument doc;
    if (!ParseParameterDocument(xml, doc, why))
        return false;
    std::vector<ParameterRow> rows;
    // Rows are collected in full before anything is printed, so a failure here leaves no half
    // table in the output.
    if (!ReadableParameters(session, doc, rows)) {
        why = session.Error();
        return false;
    }
    PrintParameterTable(doc, rows, m_out);
    return true;
}

bool Runner::PrintDocumentation(const std::string& xml, std::string& why)
{
    Documentation doc;
    if (!ParseDocumentation(xml, doc, why))
        return false;
    std::fprintf(m_out, "Identification\n");
    // The descriptor is the readable label; a variable without one is shown under its name.
    for (const Documentation::Variable& v : doc.variables)
        std::fprintf(m_out, "  %-24s %s\n", (v.descriptor.empty() ? v.name : v.descriptor).c_str(), v.value.c_str());
    return true;
}

// An NE 107 level as a person reads it.
std::string LevelText(int level)
{
    switch (level) {
    case 4: return "none";
    case 5: return "maintenance required";
    case 6: return "out of specification";
    case 7: return "function check";
    case 8: return "failure";
    default: return "level " + std::to_string(level);
    }
}

// Prints one of two layouts. The detailed one needs the DTM's own entries; without them the
// numbers, names and descriptions of the document are printed.
bool Runner::PrintStatus(const std::string& xml, const std::vector<DeviceStatusEntry>* entries, std::string& why)
{
    DeviceStatus status;
    if (!ParseDeviceStatus(xml, status, why))
        return false;
    // Cuts the 9 characters of the type-library prefix: "fdtStatusOk" is printed as "Ok". rfind
    // with position 0 matches at the start only, so a text without the prefix passes unchanged.
    const std::string s = status.status.rfind("fdtStatus", 0) == 0 ? status.status.substr(9) : status.status;
    std::fprintf(m_out, "Device status: %s\n", s.c_str());
    // The detailed entries are used only when there are as many of them as in the document. With 3
    // in the document and 2 from the DTM, the document is printed, so that no entry is lost.
    if (!entries || entries->size() != status.entries.size()) {
        for (const DeviceStatus::Entry& e : status.entries)
            std::fprintf(m_out, "  %5d  %s%s%s\n", e.number, e.name.c_str(), e.description.empty() ? "" : ": ",
                         e.description.c_str());
        return true;
    }
    for (const DeviceStatusEntry& e : *entries) {
        std::fprintf(m_out, "  %5d  %s\n", e.number, e.name.c_str());
        std::fprintf(m_out, "         current: %s, historical: %s\n", LevelText(e.currentLevel).c_str(),
                     LevelText(e.historicalLevel).c_str());
        if (!e.description.empty())
            std::fprintf(m_out, "         description: %s\n", e.description.c_str());
        if (!e.action.empty())
            std::fprintf(m_out, "         action: %s\n", e.action.c_str());
    }
    return true;
}

// Prints its own errors through Fail and returns an exit code, so the caller must not report them
// a second time.
int Runner::PrintFunctions(DtmSession& session)
{
    std::string xml, why;
    if (FAILED(session.Functions(xml)))
        return Fail(session.Error());
    Functions functions;
    if (!ParseFunctions(xml, functions, why))
        return Fail("the functions document is refused: " + why);
    std::fprintf(m_out, "Functions of %s\n", session.SystemTag().c_str());
    for (const Functions::Function& f : functions.functions) {
        std::string progId;
        // The lookup happens while the list is being printed, so a failure here ends the output
        // after the functions already shown. An empty ProgID is no failure and is printed as "-".
        if (FAILED(session.ActiveXProgId(f.id, progId)))
            return Fail(session.Error());
        std::fprintf(m_out, "  %3d  %-24s %s\n", f.id, f.name.c_str(), progId.empty() ? "-" : progId.c_str());
    }
    std::string help;
    // A DTM without a help file is normal: the line is left out and the command still succeeds.
    if (SUCCEEDED(session.HelpFile(help)))
        std::fprintf(m_out, "Help file: %s\n", help.c_str());
    return kExitOk;
}

// Carries out a command on one instance, in a fixed order: project, class, scripted answers,
// session, link, device work, status, end of communication, output, project, release. Later steps
// lean on earlier ones, and early returns rely on the destructors of the locals for the clean-up.
int Runner::Device()
{
    // The result is dereferenced below without a test, so the options must name a bus of the
    // catalog; ParseCommandLine refuses other names.
    const Bus* bus = FindBus(m_o.bus);
    // The option comes first, then the environment variable, then a file in the current folder.
    const std::string projectPath = !m_o.project.empty()                     ? m_o.project
                                    : !Setting("FDTFRAME_PROJECT").empty() ? Setting("FDTFRAME_PROJECT")
                                                                           : std::string("fdtframe.project");
    Project project;
    std::string why;
    bool existed = false;
    if (!project.Load(projectPath, &why, &existed))
        return Fail(why);

    std::vector<DtmClass> classes;
    if (FAILED(FindDtmClasses(bus, classes)))
        return Fail("cannot read the registry " + orvplat::RegistryFilePath() + ": " + orvplat::ErrorMessage());
    // Null when the project has no instance for this bus. That decides much of what follows: which
    // class is taken, whether the DTM loads data or starts new, and where the tag comes from.
    ProjectInstance* saved = project.Find(bus->name);
    const DtmClass* cls = nullptr;
    // A saved instance can only be opened by its own class, so the CLSID must match. For a new
    // instance the first class in registry order is taken; the inner choice keeps the first hit
    // and ignores later ones.
    for (const DtmClass& c : classes)
        if (!saved || orvplat::EqualNoCase(c.clsidText, saved->clsid))
            cls = cls ? cls : &c;
    if (!cls) {
        if (saved)
            return Fail("the DTM class " + saved->clsid + " of the project's " + bus->label + " instance is not registered");
        // The advice to register is added only when the search found no class and the bus is not
        // the fieldbus.
        return Fail(std::string("no DTM for ") + bus->label + " is registered in " + orvplat::RegistryFilePath() +
                    (classes.empty() && std::string(bus->name) != "ff" ? " (run: fdtframe register)" : ""));
    }

    CComPtr<FrameContainer> frame = FrameContainer::New();
    // The script is filled before the DTM exists, because a DTM may ask a question as early as its
    // creation. Single answers go in ahead of the answer files, whatever their order on the
    // command line.
    for (const std::string& a : m_o.answers)
        if (!frame->script.Add(a, &why))
            return Fail(why);
    for (const std::string& f : m_o.answerFiles)
        if (!frame->script.AddFile(f, &why))
            return Fail(why);
    frame->note = [this](const std::string& line) { std::fprintf(m_err, "fdtframe: %s\n", line.c_str()); };
    // Message boxes, file dialogs and waiting dialogs of the DTM come to the frame and take the
    // scripted answers; an error among them fails the command.
    FrameAgent agent([this](const std::string& line) { Note(line); }, &frame->script);
    // Declared after the agent it refers to, so it is destroyed first. It stays in force to the
    // end of this method, on the early returns too.
    orvplat::ScopedUserAgent scopedAgent(agent);

    // A given tag wins over the saved one, and the save below then stores it with the instance.
    // Without either, the bus name completes a default, such as SDRX730-hart.
    const std::string tag = !m_o.tag.empty() ? m_o.tag : saved ? saved->tag : std::string("SDRX730-") + bus->name;
    DtmSession session(frame);
    // True for upload, download and status, and for the presentation commands unless --offline is
    // given. The link, the status query and the end of communication all depend on it.
    const bool online =
        !IsOfflineCommand(m_o.command) && !(IsPresentationCommand(m_o.command) && m_o.presentation.offline);
    // Adds the session's last error, so it has to be called directly after the step that failed,
    // before another session call.
    auto failed = [&](const std::string& what) { return Fail(what + ": " + session.Error()); };
    // The errors the DTM showed during a step, as the step's failure; "" when it showed none.
    auto shown = [&](const char* step) {
        std::string text;
        // Several errors become one line, so that the step fails once: A and B are reported as "A;
        // B".
        for (const std::string& e : agent.TakeErrors())
            text += (text.empty() ? "" : "; ") + e;
        return text.empty() ? text : tag + ": " + step + ": the DTM showed an error: " + text;
    };
    if (FAILED(session.Create(*cls)))
        return Fail(session.Error());
    const char* open = saved ? "Load" : "InitNew";
    // A null pointer asks for a new instance; otherwise the DTM gets the data the project kept.
    if (FAILED(session.Open(saved ? &saved->data : nullptr)))
        return failed(saved ? projectPath : tag);
    // Checked although the call succeeded: a DTM can return success and still have shown an error
    // in a message box.
    if (const std::string e = shown(open); !e.empty())
        return Fail(e);
    // The tag and user level are set after the instance is open and before it is connected to the
    // device.
    if (FAILED(session.Configure(tag, m_o.userLevel)))
        return failed(tag);
    if (!saved)
        Note("new " + std::string(bus->label) + " instance " + tag + " (" + cls->progId + ")");

    // Stays null for offline commands, which is why later uses test it. The Unhook object below is
    // declared after it and so destroyed before it: the progress callback, which holds a bare
    // pointer to the link, is gone when the link goes.
    std::unique_ptr<DeviceLink> channel;
    // The DTM's progress goes to the link's lines only while the link exists.
    struct Unhook {
        FrameContainer& frame;
        ~Unhook() { frame.progress = nullptr; }
    } unhook{*frame};
    if (online) {
        LinkOptions lo;
        lo.bus = bus;
        // The simulated device gets the sdrx730 subfolder of the product folder, not the module
        // folder itself.
        lo.productFolder = (std::filesystem::path(ProductFolder(m_o)) / "sdrx730").string();
        lo.faults = m_o.faults;
        lo.variant = m_o.presentation.variant;
        lo.factoryMode = m_o.presentation.factoryMode;
        lo.statusValues = m_o.deviceStatus;
        lo.trace = m_o.trace;
        lo.progress = !m_o.quiet;
        lo.err = m_err;
        channel = DeviceLink::Open(lo, why);
        if (!channel)
            return Fail(m_o.command + " needs the device: " + why);
        // Set before the session is connected, so that progress from connecting is shown as well.
        frame->progress = [link = channel.get()](const std::string& text) { link->SetProgress(text); };
        if (FAILED(session.Communicate(channel->Communication())))
            return failed(tag);
    }

    std::string xml;
    bool applied = false;
    if (m_o.command == "upload" || m_o.command == "status" || (online && IsPresentationCommand(m_o.command))) {
        // The status still answers when the device stopped answering or never did.
        if (FAILED(session.Upload())) {
            // The link's explanation is joined to the session's error here, because the session
            // knows the DTM's side of the failure and the link what happened with the device. For
            // status the failure becomes a note and the run goes on.
            const std::string why = session.Error() + (channel ? channel->Explain() : std::string());
            if (m_o.command != "status")
                return Fail(why);
            Note(why);
        }
    } else if (m_o.command == "download") {
        // A download can fail halfway, with some parameters already in the device. The message
        // therefore lists what was written, and the return comes before the save, so the project
        // file keeps its earlier state.
        if (FAILED(session.Download()))
            return Fail(session.Error() + (channel ? channel->Explain() : std::string()) + "; " +
                        ReachedTheDevice(channel ? channel->WrittenParameters() : std::vector<std::string>()));
    }
    if (IsPresentationCommand(m_o.command)) {
        std::string failure;
        // A function and not a number, because the count grows while the presentation commands
        // run. Offline there is no link and it gives 0.
        const std::function<uint64_t()> transactions = [&channel]() -> uint64_t {
            return channel ? channel->Transactions() : 0;
        };
        // Sets applied when values were taken over, which makes the project save below run for
        // presentation commands too.
        if (RunPresentation(session, *frame, agent, m_o, m_out, m_err, applied, failure, transactions) != kExitOk)
            return Fail(failure + (channel ? channel->Explain() : std::string()));
    }
    // The device status is the connected device's: ask before the communication ends.
    std::string status;
    // Asked for every online command, but a failure matters only to status, which has nothing else
    // to show. Upload simply leaves the status out.
    const bool haveStatus = online && SUCCEEDED(session.DeviceStatus(status));
    if (m_o.command == "status" && !haveStatus)
        return Fail(session.Error());
    std::vector<DeviceStatusEntry> entries;
    // Skipped with --xml, since that prints the status document as it came and has no use for the
    // entries.
    const bool haveEntries = haveStatus && !m_o.xml && SUCCEEDED(session.DeviceStatusEntries(entries));
    // Has to follow both status queries. What is printed after this comes from texts already
    // fetched or from the instance itself.
    if (online)
        session.EndCommunication();

    // A failure to show what the device gave fails the command, after the project has kept it.
    std::string shownFailure;
    if (m_o.command == "upload") {
        // Failures here are remembered, not returned, so that the uploaded data still reaches the
        // project below.
        if (FAILED(session.Documentation(xml)))
            shownFailure = session.Error();
        else if (!PrintDocumentation(xml, why))
            shownFailure = "the DTM's documentation is refused: " + why;
        // PrintStatus stands before the test of shownFailure, so the status is printed even when
        // the documentation failed. The test only keeps the first reason from being overwritten.
        if (haveStatus && !PrintStatus(status, haveEntries ? &entries : nullptr, why) && shownFailure.empty())
            shownFailure = "the DTM's device status is refused: " + why;
    } else if (m_o.command == "status") {
        xml = status;
        if (m_o.xml)
            std::fprintf(m_out, "%s", xml.c_str());
        else if (!PrintStatus(xml, haveEntries ? &entries : nullptr, why))
            shownFailure = "the DTM's device status is refused: " + why;
    } else if (m_o.command == "params") {
        // Not getting the document at all ends the command here; a document that came but cannot
        // be read is reported at the end, after the session is released.
        if (FAILED(session.Parameters(xml)))
            return Fail(session.Error());
        if (m_o.xml)
            std::fprintf(m_out, "%s", xml.c_str());
        else if (!PrintParameters(session, xml, why))
            shownFailure = "the DTM's parameter document is refused: " + why;
    } else if (m_o.command == "functions") {
        // The reason is already printed, so the code is passed on as it is.
        if (const int rc = PrintFunctions(session); rc != kExitOk)
            return rc;
    } else if (m_o.command == "load") {
        // Made absolute so that the path given to the DTM does not depend on the working folder,
        // and so that the message names the file in full.
        const std::string file = std::filesystem::absolute(m_o.file).string();
        if (FAILED(session.LoadParameterFile(file)))
            return Fail(session.Error());
        std::fprintf(m_out, "loaded %s into %s\n", file.c_str(), tag.c_str());
    }

    // What the device gave, what was written to it and what was loaded belong to the project.
    if (m_o.command == "upload" || m_o.command == "download" || m_o.command == "load" || applied) {
        // The fourth member, the instance data, starts empty and is filled by session.Save. The
        // entry is put together anew, with the tag and class used in this run.
        ProjectInstance instance{bus->name, tag, cls->clsidText, {}};
        if (FAILED(session.Save(instance.data)))
            return Fail(session.Error());
        project.Put(std::move(instance));
        // This is the only place here that writes the project file, so a command that returned
        // earlier has left it untouched.
        if (!project.Save(projectPath, &why))
            return Fail(why);
        Note("project saved: " + std::filesystem::absolute(projectPath).string());
    }
    // Released explicitly because a destructor could not report a failure. The project is already
    // saved at this point and stays saved if the release fails.
    if (FAILED(session.Release()))
        return Fail(session.Error());
    // Errors the DTM showed since it was opened are collected after the save and the release. The
    // command then fails with exit code 1, though the project has kept the data.
    if (const std::string e = shown(m_o.command.c_str()); !e.empty())
        return Fail(e);
    // Comes last, so an error shown by the DTM is reported in preference to a document that could
    // not be printed.
    if (!shownFailure.empty())
        return Fail(shownFailure);
    return kExitOk;
}

}  // namespace

const char* VersionText() { return "fdtframe 3.0.0\n"; }

// Written by hand and not derived from the parser: options, defaults and exit codes have to be
// changed here together with ParseCommandLine and the presentation options.
const char* UsageText()
{
    return "usage: fdtframe COMMAND [OPTIONS]\n"
           "commands:\n"
           "  register [--product DIR]     register the product's modules (DllRegisterServer)\n"
           "  unregister [--product DIR]   remove them again\n"
           "  list                         one line per DTM class: ProgID, bus category, DTM name\n"
           "  upload                       read the device into the project's instance\n"
           "  download                     write the instance's changed parameters to the device\n"
           "  params [--xml]               the instance's parameters (table, or the parameter document)\n"
           "  status [--xml]               the device status: its entries with their levels and remedies\n"
           "                               (or the FDT device-status document)\n"
           "  functions                    the instance's functions with their presentation objects\n"
           "  load FILE                    load a parameter file into the instance (HART 5 files are converted)\n"
           "  tree                         the navigation tree of the DTM's presentation object\n"
           "  page ITEM                    show a tree item (id or caption), act on it, picture it;\n"
           "                               an id the tree lacks opens what the DTM serves for it, and\n"
           "                               'audit' the audit trail (the toolbar's Audit Trail):\n"
           "    --set CONTROL=TEXT         type into a control (CONTROL: its id or its text; repeatable)\n"
           "                               (a date picker: pick the date, YYYY-MM-DD or the short date)\n"
           "    --click CONTROL            click a button or toolbar button\n"
           "    --check CONTROL            check a check box\n"
           "    --select CONTROL=INDEX     pick an entry of a combo box, list or tab\n"
           "    --goto ITEM                show another item (the steps act in their order)\n"
           "    --apply                    click Apply (the project keeps the values; on line the device too)\n"
           "    --cycles N                 N cyclic reads of the device, in their place among the steps\n"
           "                               (at once, not waiting; the page follows them)\n"
           "    --print                    then print the page (the toolbar's Print; PDF at $ORV_PRINTER_OUTPUT)\n"
           "    --file PATH                the file the next DTM file dialog chooses (none: cancelled)\n"
           "    --png FILE                 a picture of the presentation object's window\n"
           "    a wizard shown prints each step's message and presses Continue, Cancel or Help as\n"
           "    the answers say (button:Continue), until no answer is left; between the presses the\n"
           "    answers type (set:CONTROL=TEXT), choose (select:CONTROL=INDEX, check:CONTROL), spin\n"
           "    (spin:CONTROL=+1|-1) and click other buttons (button:Apply)\n"
           "  view ITEM [--png FILE] [--text]  show a tree item's view: a picture of all of it, and\n"
           "                               what it shows (values, labels, units), one item a line\n"
           "  report [ITEM] --pdf FILE     print the report view of ITEM (default 130) into FILE\n"
           "  (tree, page, view, report) --factory    open the factory tree first\n"
           "  (tree, page, view, report) --po PROGID  this presentation object in place of the DTM's own\n"
           "  (tree, page, view, report) --offline    no connection: the project's data\n"
           "  (tree, page, view, report) --function ID  the presentation object of that DTM function\n"
           "                               (default 2, Main Operation; 3 DTM Settings)\n"
           "options:\n"
           "  --bus hart|beamlink2|ff      the bus of the instance (default hart)\n"
           "  --project FILE               project file (default $FDTFRAME_PROJECT, else ./fdtframe.project)\n"
           "  --product DIR                module folder (default $FDTFRAME_PRODUCT, else ../lib beside fdtframe)\n"
           "  --registry FILE              registry file (default $ORVPLAT_REGISTRY, else the per-user one)\n"
           "  --tag TAG                    system tag of a new instance\n"
           "  --user-level LEVEL           observer, operator, maintenance, planning (default): the functions\n"
           "                               the DTM offers\n"
           "  --fault KIND[@N]             the simulated device fails transaction N (default 1):\n"
           "                               timeout, busy, delayed, garbled, wrongcount, disconnect\n"
           "  --device-status NAME=VALUE   a status value of the simulated device (repeatable): STAT2,\n"
           "                               DIAGER, DIAGER1, DIAGER_EXT, NAMURSTATUS, ALMLEVEL (numbers,\n"
           "                               0x hex, or hex bytes apart by commas), fieldbus DIAGNOSIS, FD_*\n"
           "  --trace                      every frame on the link to standard error\n"
           "  --variant 734SA|734SB        the simulated device starts from that variant's defaults\n"
           "  --device-mode factory        the simulated device starts in off-line factory mode\n"
           "  --answer [TEXT=]yes|no       answer for a DTM question (repeatable)\n"
           "  --answer [TEXT=]file:PATH    the file a DTM file dialog chooses\n"
           "  --answer [TEXT=]button:NAME  the button clicked when a DTM dialog waits (a wizard)\n"
           "  --answer [TEXT=]set:C=TEXT   on a waiting wizard: typed into C; likewise select:C=INDEX,\n"
           "                               check:C, spin:C=DELTA\n"
           "  --answers FILE               answers, one a line\n"
           "  --quiet                      no progress or notes on standard error\n"
           "  --help, --version\n"
           "exit codes: 0 success, 1 device, DTM or file error, 2 usage error\n";
}

// Works in two passes: the loop reads the arguments one by one, then the checks below it judge the
// combination. On false, error holds one line for the user and o may be partly filled, so it must
// not be used.
bool ParseCommandLine(const std::vector<std::string>& args, Options& o, std::string& error)
{
    // Starts from the defaults, so values left in o by an earlier call do not leak into this one.
    o = Options();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again. The value may begin with a dash: "--tag -x" sets the tag to "-x". A
        // missing or empty value is an error.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "option " + a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--bus") {
            if (!value(o.bus))
                return false;
            // Checked here so that Runner::Device can look the bus up again and rely on finding
            // it.
            if (!FindBus(o.bus)) {
                error = "unknown bus '" + o.bus + "' (hart, beamlink2, ff)";
                return false;
            }
        } else if (a == "--project") {
            if (!value(o.project))
                return false;
        } else if (a == "--product") {
            if (!value(o.product))
                return false;
        } else if (a == "--registry") {
            if (!value(o.registry))
                return false;
        } else if (a == "--tag") {
            if (!value(o.tag))
                return false;
            if (o.tag.find_first_of(" \t\r\n") != std::string::npos) {
                error = "the tag must not hold blanks";
                return false;
            }
        } else if (a == "--user-level") {
            std::string level;
            if (!value(level))
                return false;
            // Exact comparison, upper and lower case included. Options keeps the type-library
            // name, so "planning" and "planning-engineer" end up as the same level.
            const auto* known = std::find_if(std::begin(kUserLevels), std::end(kUserLevels),
                                             [&](const auto& l) { return level == l.first; });
            if (known == std::end(kUserLevels)) {
                error = "unknown user level '" + level + "' (observer, operator, maintenance, planning)";
                return false;
            }
            o.userLevel = known->second;
        } else if (a == "--fault") {
            std::string f;
            FaultRequest r;
            // Either call fills in error itself. The option may be repeated; each fault is added
            // to the list.
            if (!value(f) || !ParseFault(f, r, error))
                return false;
            o.faults.push_back(r);
        } else if (a == "--device-status") {
            std::string v;
            if (!value(v))
                return false;
            const auto eq = v.find('=');
            // Refuses a missing "=", an empty name and an empty value. Only the first "=" counts,
            // so in A=B=C the name is A and the value B=C. The text is stored whole.
            if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) {
                error = "--device-status takes NAME=VALUE";
                return false;
            }
            o.deviceStatus.push_back(v);
        } else if (a == "--answer") {
            std::string v;
            if (!value(v))
                return false;
            o.answers.push_back(v);
        } else if (a == "--answers") {
            std::string v;
            if (!value(v))
                return false;
            o.answerFiles.push_back(v);
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--quiet" || a == "-q") {
            o.quiet = true;
        } else if (a == "--xml") {
            o.xml = true;
        } else if (const int taken = ParsePresentationOption(args, i, o, error); taken != 0) {
            // A result of 0 means the argument is no presentation option, and the chain goes on to
            // the tests below; a negative one is a bad option whose reason is already in error.
            if (taken < 0)
                return false;
        } else if (!a.empty() && a[0] == '-') {
            // Reached after all known options have been tried, so whatever still begins with a
            // dash is unknown and is not mistaken for a command or file.
            error = "unknown option " + a;
            return false;
        } else if (o.command.empty()) {
            // The first free argument is the command. A second one is accepted only by commands
            // that take a file or an item, so in "load a.par" the file is a.par, while "upload
            // a.par" is refused.
            o.command = a;
        } else if (o.command == "load" && o.file.empty()) {
            o.file = a;
        } else if ((o.command == "page" || o.command == "view" || o.command == "report") &&
                   o.presentation.item.empty()) {
            o.presentation.item = a;
        } else {
            error = "unexpected argument '" + a + "'";
            return false;
        }
    }
    // Help and version need no command and skip the checks below. Errors found in the loop come
    // first, though: "--help --bus x" fails because of the bus.
    if (o.help || o.version)
        return true;
    if (o.command.empty()) {
        error = "no command given";
        return false;
    }
    const bool known = o.command == "register" || o.command == "unregister" || o.command == "list" ||
                       IsDeviceCommand(o.command);
    if (!known) {
        error = "unknown command '" + o.command + "'";
        return false;
    }
    // Detects use by comparing with the defaults. A --user-level that names the default level
    // therefore does not count as given, and --bus is not looked at.
    const bool deviceOptions = !o.faults.empty() || !o.deviceStatus.empty() || o.trace || !o.project.empty() ||
                               !o.tag.empty() || o.userLevel != Options().userLevel ||
                               !o.answers.empty() || !o.answerFiles.empty() || !o.presentation.variant.empty() ||
                               o.presentation.factoryMode;
    if (!IsDeviceCommand(o.command) && deviceOptions) {
        error = o.command + " takes no instance or device options";
        return false;
    }
    // Device commands take the module folder from the environment or the default, as ProductFolder
    // describes.
    if (!o.product.empty() && o.command != "register" && o.command != "unregister") {
        error = "--product belongs to register and unregister";
        return false;
    }
    if (o.xml && o.command != "params" && o.command != "status") {
        error = "--xml belongs to params and status";
        return false;
    }
    // These options shape the simulated device, which offline commands never open. Options on the
    // instance, such as --tag, --project and --answer, remain allowed.
    if (IsOfflineCommand(o.command) && (!o.faults.empty() || !o.deviceStatus.empty() || o.trace ||
                                        !o.presentation.variant.empty() || o.presentation.factoryMode)) {
        error = o.command + " works offline and takes no --fault, --device-status, --trace, --variant or --device-mode";
        return false;
    }
    // Runs for every known command, not just the presentation ones, and gives its own reason in
    // error.
    if (!CheckPresentationOptions(o, error))
        return false;
    if (o.command == "load" && o.file.empty()) {
        error = "load needs the parameter file";
        return false;
    }
    return true;
}

int Run(const Options& options, FILE* out, FILE* err)
{
    // Help and version are answered before a Runner exists, so they need neither COM nor a
    // registry. Both go to the output stream and count as success.
    if (options.help) {
        std::fputs(UsageText(), out);
        return kExitOk;
    }
    if (options.version) {
        std::fputs(VersionText(), out);
        return kExitOk;
    }
    // The temporary Runner lives until Run returns, within the lifetime of the options it refers
    // to.
    return Runner(options, out, err).Run();
}

int Main(int argc, char** argv)
{
    // Skips the program name in argv[0].
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!ParseCommandLine(args, options, error)) {
        // Goes to standard error even when --quiet was among the arguments. The separate exit code
        // lets a script tell a mistyped command from a device or file that failed.
        std::fprintf(stderr, "fdtframe: %s (fdtframe --help shows the usage)\n", error.c_str());
        return kExitUsage;
    }
    return Run(options, stdout, stderr);
}

}  // namespace orvframe
