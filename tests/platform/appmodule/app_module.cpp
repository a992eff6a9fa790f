// A loadable module that defines an application object, as a component module does.
#include "platform/mfc/winapp.h"

ORV_DEFINE_MODULE_ANCHOR();

namespace {

class ModuleApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        startedUnderOwnState = AfxGetApp() == this;
        return CWinApp::InitInstance();
    }
    bool startedUnderOwnState = false;
};

ModuleApp theApp;

}  // namespace

extern "C" AFX_MODULE_STATE* AppModuleState() { return AfxGetStaticModuleState(); }
extern "C" CWinApp* AppModuleApp() { return &theApp; }
extern "C" int AppModuleStartedUnderOwnState() { return theApp.startedUnderOwnState ? 1 : 0; }
