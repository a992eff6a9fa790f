// One DTM instance driven by the frame through the FDT life cycle:
//
//     Create -> Open (Load of a saved data set, or InitNew) -> Configure (Environment,
//     Config, SetLanguage) -> Communicate (SetCommunication) -> Upload / Download ...
//     -> EndCommunication (PrepareToReleaseCommunication, ReleaseCommunication)
//     -> Save -> Release (PrepareToRelease, last reference, unused modules unloaded)
//
// Configure also tells the frame's container which instance hears the events of that tag.
//
// Every step answers the DTM's HRESULT; a failure also leaves one line in Error() that says
// which call failed and why: what its HRESULT means and the reason the DTM left in the thread's
// error object. The destructor releases what is still held.
#pragma once

#include <string>
#include <vector>

#include "Fdt100.h"
#include "frame/host/catalog.h"
#include "frame/host/container.h"
#include "platform/com/comptr.h"

namespace orvframe {

// The text of an HRESULT a DTM answers, for messages ("the device is not connected").
std::string DtmResultText(HRESULT hr);

// One entry of a DTM's device-status list with its NE 107 levels (4 none to 8 failure).
struct DeviceStatusEntry {
    int number = 0;
    std::string name;
    int currentLevel = 0;
    int historicalLevel = 0;
    std::string category, description, action;
};

class DtmSession {
public:
    explicit DtmSession(FrameContainer* frame) : m_frame(frame) {}
    ~DtmSession();
    DtmSession(const DtmSession&) = delete;
    DtmSession& operator=(const DtmSession&) = delete;

    HRESULT Create(const DtmClass& cls);
    // data: a saved data set for Load; null for a new instance (InitNew).
    HRESULT Open(const std::string* data);
    HRESULT Configure(const std::string& systemTag, const std::string& userLevel = "fdtPlanningEngineer",
                      LONG languageId = 0x0409);
    HRESULT Communicate(IFdtCommunication* channel);
    // The whole data set (empty path) or the named parameters; waits for the completion.
    HRESULT Upload(const std::string& parameterPath = {});
    HRESULT Download(const std::string& parameterPath = {});
    HRESULT EndCommunication();
    HRESULT Save(std::string& data);
    HRESULT Release();

    // The documents the DTM answers.
    HRESULT Information(std::string& xml);
    HRESULT Functions(std::string& xml);
    HRESULT Parameters(std::string& xml, const std::string& parameterPath = {});
    HRESULT Documentation(std::string& xml);
    HRESULT DeviceStatus(std::string& xml);
    // The entries of the device status, evaluated anew, from a DTM with the maker's
    // business-object interface; E_NOINTERFACE from any other.
    HRESULT DeviceStatusEntries(std::vector<DeviceStatusEntry>& entries);
    HRESULT Verify(std::string& xml);
    // Runs a function of the DTM (InvokeFunctionRequest with that invoke id). A function shown
    // by a presentation object comes back to the frame as the container's
    // OpenActiveXControlRequest before this returns.
    HRESULT InvokeFunction(const std::string& invokeId, int functionId);
    // Whether the DTM may show its own dialogs (file dialogs, printing) through the frame's user.
    HRESULT PrivateDialogs(bool enabled);
    // The instance is about to be deleted from the project.
    HRESULT PrepareToDelete();
    // The version-independent ProgID of a function's presentation object ("" for none).
    HRESULT ActiveXProgId(int functionId, std::string& progId);

    // Through the maker's business-object interface: the DTM's help file, and a parameter file
    // loaded into the instance (its values become the instance's, as by a default file).
    HRESULT HelpFile(std::string& name);
    // How the DTM names a parameter to a person: its label, its unit and the texts of its codes
    // as a coded list "code~text~..." (empty when its values are no codes).
    HRESULT ParameterTexts(const std::string& name, std::string& label, std::string& unit, std::string& codes);
    HRESULT LoadParameterFile(const std::string& path);

    IDtm* Dtm() const { return m_dtm; }
    const std::string& Error() const { return m_error; }
    const DtmClass& Class() const { return m_class; }
    const std::string& SystemTag() const { return m_tag; }

private:
    // "<call> failed: <what the HRESULT means>: <the DTM's reason>".
    std::string Failure(HRESULT hr, const char* call);
    HRESULT Check(HRESULT hr, const VARIANT_BOOL& ok, const char* call);
    HRESULT Text(HRESULT hr, BSTR& text, std::string& out, const char* call);
    template <class I>
    CComPtr<I> As() const;
    HRESULT Online(bool upload, const std::string& path);

    FrameContainer* m_frame;
    CComPtr<IDtm> m_dtm;
    DtmClass m_class;
    std::string m_tag;
    std::string m_error;
    bool m_communicating = false;
    int m_invoke = 0;
};

}  // namespace orvframe
