// The view base of every view the page host shows: a scroll view on one document that names
// the parameters the framework reads for it.
//
// As with the page bases, the default bodies stay inline for the framework's virtual table
// and are compiled and exported by the base-class library.
#pragma once

#include <list>

#include "framework/errors/fdtappinfo.h"
#include "platform/mfc/views.h"

namespace OrvFDT {

class FDTXmtrDoc;

class DTMPOScrollView : public CScrollView {
    DECLARE_DYNAMIC(DTMPOScrollView)
public:
    ~DTMPOScrollView() override;

    // ---- virtual operations behind those of the scroll view, in this order
    // Parameters the framework reads cyclically while the view is shown, and once.
    virtual std::list<CString> GetCyclicParameters() { return {}; }
    virtual std::list<CString> GetConfiguredParameters() { return {}; }
    virtual void SetReportTime(CString start, CString end)
    {
        (void)start;
        (void)end;
    }
    virtual void PrintReport() {}
    virtual void ExternalUpdate() {}
    virtual BOOL OnStartTest() { return TRUE; }
    virtual void OnStopTest() {}

    // The window class of every view, by which a frame finds the view a presentation object
    // shows.
    static constexpr const char* kWindowClass = "OrvFDTView";
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    FDTXmtrDoc* GetXmtrDoc() const { return m_pXmtrDoc; }
    // The document's error object (the process-wide one without a document).
    FDTAppInfo* _GetAppInfo() const;
    void SetHelpID(int id) { m_nHelpID = id; }
    int GetHelpID() const { return m_nHelpID; }

    // A number text again with 'decimals' decimals ("12.3456", 2 gives "12.35"); a text
    // that is no number comes back as it is.
    static CString FormatFloat(const CString& text, int decimals);

protected:
    explicit DTMPOScrollView(FDTXmtrDoc* doc = nullptr) : m_pXmtrDoc(doc) {}

    FDTXmtrDoc* m_pXmtrDoc;

    DECLARE_MESSAGE_MAP()

private:
    int m_nHelpID = 0;
};

}  // namespace OrvFDT
