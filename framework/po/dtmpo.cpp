// The presentation object's life, its link to the business object and the framework
// operations pages call on it. The COM targets and the hook bodies are in dtmpo_com.cpp.
#include "framework/po/dtmpo.h"

#include <algorithm>

#include "fdt/fdterrors.h"
#include "framework/bo/dtmbo.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/model/devcmdset.h"
#include "framework/model/devparam.h"
#include "framework/po/pagehost.h"
#include "framework/resources/resourcemanager.h"
#include "framework/resources/tildelist.h"
#include "platform/com/cocreate.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/views.h"
#include "platform/com/combstr.h"
#include "platform/win32/locale.h"
#include "platform/win32/platlog.h"
#include "platform/win32/useragent.h"

namespace OrvFDT {

namespace {

CComBSTR Bstr(const CString& s) { return CComBSTR(s.GetString()); }

// A copy of a bitmap, or null.
HBITMAP CopyBitmap(HBITMAP source)
{
    // The zeroed struct and the size test turn a null or non-bitmap handle into a null result. A
    // copy that is returned belongs to the caller, who must delete it.
    BITMAP info{};
    if (!source || !GetObject(source, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;
    HDC screen = GetDC(nullptr);
    // Made from the screen DC because a fresh memory DC holds a monochrome bitmap, and a copy
    // compatible with that would lose its colours.
    HBITMAP copy = CreateCompatibleBitmap(screen, info.bmWidth, info.bmHeight);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, copy);
    BitBlt(to, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, SRCCOPY);
    // Both bitmaps are deselected before the DCs go, since GDI does not delete a bitmap that is
    // still selected into a DC.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(nullptr, screen);
    return copy;
}

}  // namespace

DTMPO::DTMPO() = default;

// Release runs while the host still exists because it calls ReleaseAll on it. The trend bitmaps
// outlast Release and are freed only here.
DTMPO::~DTMPO()
{
    if (m_state != stateReleased)
        Release();
    m_host.reset();
    for (HBITMAP& b : m_trend) {
        if (b)
            DeleteObject(b);
        b = nullptr;
    }
}

// Null hooks drop the host; the page and tree methods below then give their answers for "no host",
// such as null, false or -1.
void DTMPO::SetPageHostHooks(PageHostHooks* hooks)
{
    m_hooks = hooks;
    m_host = hooks ? std::make_unique<PageHost>(*this, *hooks) : nullptr;
}

void DTMPO::Request(int code, RequestRecord* record)
{
    if (!record || !m_hooks || !Live())
        return;
    // Noted before the hook runs, so the entry is made from the value that was passed in, whatever
    // the hook then does to the record.
    m_requests.emplace_back(code, record->value);
    m_hooks->Request(code, record);
}

// The common answer of a call made in the wrong state: the optional result is set to false, so the
// caller does not read an unset value, and the error code says why.
HRESULT DTMPO::Refuse(VARIANT_BOOL* result)
{
    if (result)
        *result = VARIANT_FALSE;
    return FDT_E_WRONGSTATE;
}

// ---- the COM object's life -------------------------------------------------------------------

HRESULT DTMPO::OnFinalConstruct()
{
    OnDTMPOConstruct();
    return S_OK;
}

void DTMPO::OnFinalRelease()
{
    if (m_state != stateReleased)
        Release();
}

void DTMPO::Release()
{
    // Pages and views first: they work on the document, which leaves the business object next.
    if (m_host)
        m_host->ReleaseAll();
    // The detach hook runs while m_bo is still held, so it can make its last calls on the business
    // object.
    if (m_bo)
        OnDTMPODetachFromBO();
    // The document is only cut off from its command set here; the pointer to it stays and the
    // document is not deleted.
    if (m_doc)
        m_doc->AttachCmdSet(nullptr);
    m_framework = nullptr;
    m_bo.Release();
    m_dtm.Release();
    m_container.Release();
    m_xmlManager.Release();
    m_navigation.Release();
    m_registered.clear();
    m_registeredWithBO.clear();
    // Set last, so that the host's release and the detach hook run in the state before.
    // OnFinalRelease and the destructor test it, which keeps the teardown from running a second
    // time.
    m_state = stateReleased;
}

HRESULT DTMPO::OnDraw(ATL_DRAWINFO&)
{
    // The header, the tree and the pages are windows that draw themselves.
    return S_OK;
}

void DTMPO::OnControlWindowCreated(HWND window)
{
    if (!Live() || !m_host || !m_host->Attach(window))
        return;
    // The initialise hook waits for the window: it runs only after the host has attached to it,
    // and only if the state is already stateInitialised at that moment.
    if (m_state == stateInitialised)
        OnDTMPOInitialize();
}

void DTMPO::ConnectXmtrDoc(FDTXmtrDoc* doc) { m_doc = doc; }

// A failed call and a language of 0 both fall back to the user's default language. There is no
// test of Live() here; after Release the null m_bo leads to the same fallback.
LANGID DTMPO::languageId()
{
    LONG language = 0;
    if (m_bo && SUCCEEDED(m_bo->getLanguageId(Bstr(m_ocxId), &language)) && language)
        return static_cast<LANGID>(language);
    return GetUserDefaultLangID();
}

void DTMPO::ErrorMessage(CString text) { IFdtDialog_UserDialog(text, 0); }

// ---- business object, user dialog, identity ---------------------------------------------------

int DTMPO::IFdtDialog_UserDialog(CString text, int kind)
{
    if (!Live())
        return 0;
    CComPtr<IFdtDialog> dialog;
    if (m_container)
        m_container->QueryInterface(IID_IFdtDialog, reinterpret_cast<void**>(&dialog));
    if (!dialog)
        return orvplat::UserDialog("", text.GetString(), kind);
    LONG answer = 0;
    if (FAILED(dialog->UserDialog(CComBSTR(u""), Bstr(text), kind, &answer)))
        return 0;
    // For kind 1 the answer is reduced to 1 or 0, so an answer of 2 comes back as 0. Other kinds
    // hand the container's answer through unchanged.
    return kind == 1 ? (answer == 1 ? 1 : 0) : static_cast<int>(answer);
}

// The pointer comes back with a reference added for the caller, who must release it; otherwise the
// business object stays alive after this object has let go of it.
IDtmOrvBO* DTMPO::GetDtm()
{
    if (!Live() || !m_bo)
        return nullptr;
    m_bo.p->AddRef();
    return m_bo;
}

// A dead object, a missing business object and a failed call all count as offline. The comparison
// is with VARIANT_TRUE, which is -1, so any other value also reads as false.
bool DTMPO::isonline()
{
    VARIANT_BOOL online = VARIANT_FALSE;
    return Live() && m_bo && SUCCEEDED(m_bo->isonline(Bstr(m_ocxId), &online)) && online == VARIANT_TRUE;
}

bool DTMPO::privatedialogenabled()
{
    VARIANT_BOOL enabled = VARIANT_FALSE;
    return Live() && m_bo && SUCCEEDED(m_bo->PrivateDialogEnabled(Bstr(m_ocxId), &enabled)) &&
           enabled == VARIANT_TRUE;
}

bool DTMPO::TestFunction(CString interfaceName, CString methodName, CString input, CString& output)
{
    if (!Live() || !m_bo)
        return false;
    BSTR out = nullptr;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = m_bo->TestFunction(Bstr(interfaceName), Bstr(methodName), Bstr(input), &out, &ok);
    // Taken over before the success test, so output is overwritten even when the call fails. It
    // keeps its old content only if no call was made.
    output = CString(out);
    // The callee allocates the string and this side frees it; SysFreeString accepts null, so a
    // call that returned nothing needs no special case.
    SysFreeString(out);
    return SUCCEEDED(hr) && ok == VARIANT_TRUE;
}

void DTMPO::TraceMessage(CString text)
{
    if (Live() && m_bo)
        m_bo->TraceMessage(Bstr(m_ocxId), 1, Bstr(text));
}

void DTMPO::AuditTrailFunctionEvent(CString text)
{
    if (Live() && m_bo)
        m_bo->AuditTrail_FunctionEvent(Bstr(m_ocxId), Bstr(text));
}

// ---- cyclic reading and uploads -----------------------------------------------------------------

void DTMPO::RegisterCyclicParameter(const std::list<CString>& names, LONG cycle)
{
    if (!Live())
        return;
    for (const CString& n : names)
        if (std::find(m_registered.begin(), m_registered.end(), n) == m_registered.end())
            m_registered.push_back(n);
    m_cycle = cycle;
    UpdateCyclicRegistration();
}

void DTMPO::RegisterCyclicParameter(const CStringList& names, LONG cycle)
{
    std::list<CString> list;
    for (POSITION pos = names.GetHeadPosition(); pos;)
        list.push_back(names.GetNext(pos));
    RegisterCyclicParameter(list, cycle);
}

void DTMPO::RegisterCyclicParameter(const CStringArray& names, LONG cycle)
{
    std::list<CString> list;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        list.push_back(names[i]);
    RegisterCyclicParameter(list, cycle);
}

// Drops only the names registered through this object. Names the page host polls are merged in
// again by PolledNames, so reading may go on for those.
void DTMPO::UnregisterCyclicParameter()
{
    m_registered.clear();
    UpdateCyclicRegistration();
}

// Registered names come first, then those of the host that are not yet in the list: PV, SV and SV,
// TV give PV, SV, TV. The stable order matters because UpdateCyclicRegistration compares whole
// lists.
std::list<CString> DTMPO::PolledNames()
{
    std::list<CString> names = m_registered;
    if (m_host)
        for (const CString& n : m_host->PolledNames())
            if (std::find(names.begin(), names.end(), n) == names.end())
                names.push_back(n);
    return names;
}

void DTMPO::UpdateCyclicRegistration()
{
    if (!Live() || !m_bo)
        return;
    const std::list<CString> names = PolledNames();
    // Lists are compared element by element, including their order, so repeated updates with the
    // same names make no calls to the business object.
    if (names == m_registeredWithBO)
        return;
    const CComBSTR ocx = Bstr(m_ocxId);
    // The registration is replaced as a whole: the old one goes first, then the merged list is
    // registered. When no array is made of the names, it ends with nothing registered.
    m_bo->UnregisterCyclicParameter(ocx);
    if (SAFEARRAY* array = ListToSafearray(names)) {
        m_bo->RegisterCyclicParameter(ocx, &array, m_cycle);
        // The business object gets the array by address, but it still belongs to this method,
        // which destroys it after the call.
        SafeArrayDestroy(array);
    }
    m_registeredWithBO = names;
}

bool DTMPO::UploadParameterList(const std::list<CString>& names)
{
    if (!Live() || !m_bo)
        return false;
    SAFEARRAY* array = ListToSafearray(names);
    // Without an array there is nothing to read, which counts as success; no call is made and the
    // update hook does not run.
    if (!array)
        return true;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = m_bo->UploadParameterListStart(Bstr(m_ocxId), &array, &ok);
    SafeArrayDestroy(array);
    // Both the HRESULT and the returned flag must report success. Only then does the hook run, so
    // pages are not refreshed after a failed upload.
    const bool done = SUCCEEDED(hr) && ok == VARIANT_TRUE;
    if (done)
        OnDTMPOUpdateData();
    return done;
}

bool DTMPO::UploadParameterList(const CStringList& names)
{
    std::list<CString> list;
    for (POSITION pos = names.GetHeadPosition(); pos;)
        list.push_back(names.GetNext(pos));
    return UploadParameterList(list);
}

bool DTMPO::UploadParameterList(const CStringArray& names)
{
    std::list<CString> list;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        list.push_back(names[i]);
    return UploadParameterList(list);
}

void DTMPO::SetConfirmationUpdate(bool update)
{
    if (Live() && m_bo)
        m_bo->SetConfirmationUpdate(Bstr(m_ocxId), update ? VARIANT_TRUE : VARIANT_FALSE);
}

namespace {

// The coded list ("code~text~...") that names a parameter's values, or "".
CString CodedListOf(const DevParam& p, IDtmOrvBO* bo, const CComBSTR& ocx, ResourceManager* resources)
{
    CString list;
    BSTR token = nullptr;
    VARIANT_BOOL found = VARIANT_FALSE;
    // The sources are tried in order until one gives a list: the business object's token string,
    // the string resource of the parameter, the qualifiers of its enumeration. With a null
    // business object only the resource is left.
    if (bo && SUCCEEDED(bo->getParameterTokenString(ocx, CComBSTR(p.name().GetString()), &token, &found)) &&
        found == VARIANT_TRUE)
        list = CString(token);
    // Freed outside the condition, because a string may have been returned even though the found
    // flag was not set.
    SysFreeString(token);
    if (list.IsEmpty() && p.tokenizeid() > 0 && resources)
        resources->LoadString(p.tokenizeid(), list);
    // Asked last, and only for a parameter that names an enumeration.
    if (list.IsEmpty() && bo && !p.enumid().IsEmpty()) {
        BSTR qualifiers = nullptr;
        if (SUCCEEDED(bo->GetParameterEnumQualifiers(ocx, CComBSTR(p.name().GetString()), &qualifiers)))
            list = CString(qualifiers);
        SysFreeString(qualifiers);
    }
    return list;
}

// A value as a person reads it: a code of a coded list as its text, anything else as the
// description formats it.
CString DisplayText(const DevParam& p, IDtmOrvBO* bo, const CComBSTR& ocx, ResourceManager* resources)
{
    const VARIANT& v = p.variantvalue();
    if (v.vt == VT_EMPTY)
        return CString();
    const CString raw = p.FormatValue(v);
    CComVariant code;
    // Text values are left out explicitly, since a text such as "12" would convert to a number and
    // then be looked up as a code. Values that do not convert to a long, such as byte arrays, also
    // keep their plain form.
    if (FAILED(VariantChangeType(&code, &v, 0, VT_I4)) || v.vt == VT_BSTR)
        return raw;
    const CString list = CodedListOf(p, bo, ocx, resources);
    if (list.IsEmpty())
        return raw;
    const CString text = ResourceTokenizerWithCode(code.lVal, list);
    // With the list "2~Off~3~On" a value of 3 shows as "On". A code that is not in the list gives
    // no text, and the formatted value is shown instead of a blank.
    return text.IsEmpty() ? raw : text;
}

}  // namespace

// Reads from the document's command set and starts no upload, so the value is the one held there
// at the moment. When the parameter is not found, the three outputs keep what the caller had in
// them.
bool DTMPO::GetParameterInfo(CString name, CString& value, CString& unit, CString& label)
{
    DevCmdSet* set = Live() && m_doc ? m_doc->GetCmdSet() : nullptr;
    const DevParam* p = set ? set->GetParameter(name.GetString()) : nullptr;
    if (!p)
        return false;
    const CComBSTR ocx = Bstr(m_ocxId);
    ResourceManager* resources = GetResourceManager();
    label = p->label();
    value = DisplayText(*p, m_bo, ocx, resources);
    unit = p->GetUnitStr();
    // A unit string of the parameter itself wins. Otherwise the unit is the value of another
    // parameter, shown through its own coded list: 5 with "5~bar" gives "bar". If that parameter
    // is missing, the unit stays empty and the call still succeeds.
    if (unit.IsEmpty() && !p->unitparam().IsEmpty())
        if (const DevParam* u = set->GetParameter(p->unitparam().GetString()))
            unit = DisplayText(*u, m_bo, ocx, resources);
    return true;
}

bool DTMPO::GetParameterDataType(CString name, int& type)
{
    DevCmdSet* set = Live() && m_doc ? m_doc->GetCmdSet() : nullptr;
    const DevParam* p = set ? set->GetParameter(name.GetString()) : nullptr;
    if (!p)
        return false;
    type = static_cast<int>(p->datatype());
    return true;
}

// ---- download behaviour, DTM settings, live blocks ----------------------------------------------

bool DTMPO::SetParameterDownloadBehavior(CString name, DownloadBehaviour behaviour)
{
    return Live() && m_bo && SUCCEEDED(m_bo->SetDownloadBehaviour(Bstr(m_ocxId), Bstr(name), behaviour));
}

bool DTMPO::SetParameterTokenString(CString name, CString codedList)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    return Live() && m_bo && SUCCEEDED(m_bo->setParameterTokenString(Bstr(m_ocxId), Bstr(name), Bstr(codedList), &ok)) &&
           ok == VARIANT_TRUE;
}

// The settings belong to the DTM instance: its business object keeps them for every
// presentation object and saves them with its data set.
DWORD DTMPO::GetFromDTMSetting()
{
    return Live() && m_framework ? m_framework->GetDTMSetting() : 0;
}

void DTMPO::SetToDTMSetting(DWORD setting)
{
    if (Live() && m_framework)
        m_framework->SetDTMSetting(setting);
}

short DTMPO::GetRequestBlockSize()
{
    return Live() && m_framework ? m_framework->GetRequestBlockSize() : 0;
}

void DTMPO::SetRequestBlockSize(short size)
{
    // The business object decides which sizes it takes.
    if (Live() && m_bo)
        m_bo->SetNewRequestBlockSize(Bstr(m_ocxId), size);
}

// The caller's variables go straight to the business object, so their content counts only when the
// result is true.
bool DTMPO::GetDtmDeviceType(LONG& deviceType, LONG& subDeviceType)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    return Live() && m_bo && SUCCEEDED(m_bo->GetDtmDeviceType(Bstr(m_ocxId), &deviceType, &subDeviceType, &ok)) &&
           ok == VARIANT_TRUE;
}

bool DTMPO::SetDtmDeviceType(LONG deviceType, LONG subDeviceType)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    return Live() && m_bo && SUCCEEDED(m_bo->SetDtmDeviceType(Bstr(m_ocxId), deviceType, subDeviceType, &ok)) &&
           ok == VARIANT_TRUE;
}

bool DTMPO::LoadDefaultFromFile(CString name, bool relative)
{
    if (!Live() || !m_bo)
        return false;
    // Success is the HRESULT alone here. The update hook follows because the loaded defaults may
    // differ from what the pages show.
    const bool ok = SUCCEEDED(m_bo->LoadDefaultFromFile(Bstr(m_ocxId), Bstr(name), relative ? VARIANT_TRUE : VARIANT_FALSE));
    if (ok)
        OnDTMPOUpdateData();
    return ok;
}

bool DTMPO::DTMSettingChanged()
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    return Live() && m_bo && SUCCEEDED(m_bo->DTMSettingChanged(Bstr(m_ocxId), &ok)) && ok == VARIANT_TRUE;
}

bool DTMPO::IsSettingEnable(int n)
{
    // The mask has 32 bits, and shifting it by a negative count or by more than 31 would be
    // undefined.
    if (n < 0 || n > 31)
        return false;
    CLSID clsid{};
    CComPtr<IRegistryManager2> manager;
    ULONG mask = 0;
    // Each step runs only if the one before succeeded, and any failure reads as "not enabled".
    // With a mask of 0x5 the settings 0 and 2 are enabled and 1 is not. The object is created anew
    // on each call, which needs COM initialised on the calling thread.
    return SUCCEEDED(CLSIDFromProgID(u"OrvFDTCOM_3l.RegistryManager2", &clsid)) &&
           SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IRegistryManager2,
                                      reinterpret_cast<void**>(&manager))) &&
           SUCCEEDED(manager->GetSettingMask(&mask)) && ((mask >> n) & 1u) != 0;
}

bool DTMPO::GetNextDeviceFlag()
{
    VARIANT_BOOL next = VARIANT_FALSE;
    return Live() && m_bo && SUCCEEDED(m_bo->GetNextDeviceFlag(Bstr(m_ocxId), &next)) && next == VARIANT_TRUE;
}

void DTMPO::SetNextDeviceFlag(bool nextDevice)
{
    if (Live() && m_bo)
        m_bo->SetNextDeviceFlag(Bstr(m_ocxId), nextDevice ? VARIANT_TRUE : VARIANT_FALSE);
}

bool DTMPO::GetLiveBlocks(int blockIndex)
{
    // Outside this running mode no block counts as live, whatever the command set says; an index
    // without a block gives false as well.
    if (!Live() || !m_doc || !m_doc->IsRunningWithFFh1() || !m_doc->GetCmdSet())
        return false;
    const DevBlock* block = m_doc->GetCmdSet()->GetBlock(blockIndex);
    return block && block->live;
}

// ---- trend pictures ------------------------------------------------------------------------------

int DTMPO::GetAddRemoveStep()
{
    INT step = 0;
    return Live() && m_bo && SUCCEEDED(m_bo->GetAddRemoveStep(Bstr(m_ocxId), &step)) ? step : 0;
}

void DTMPO::SetAddRemoveStep(int step)
{
    if (Live() && m_bo)
        m_bo->SetAddRemoveStep(Bstr(m_ocxId), step);
}

// The slot keeps its own copy, so the caller still owns the bitmap passed in. A null bitmap
// empties the slot.
void DTMPO::SetTrendView(int slot, HBITMAP bitmap)
{
    if (slot < 0 || slot > 1 || !Live())
        return;
    if (m_trend[slot])
        DeleteObject(m_trend[slot]);
    m_trend[slot] = CopyBitmap(bitmap);
}

void DTMPO::GetTrendView(int slot, HBITMAP& bitmap)
{
    // The slot range is tested before m_trend is indexed. The caller gets a fresh copy to delete,
    // never the stored handle, so a later SetTrendView cannot pull a bitmap from under it.
    bitmap = slot >= 0 && slot <= 1 && Live() ? CopyBitmap(m_trend[slot]) : nullptr;
}

// ---- the tree and the page host -------------------------------------------------------------------

DTMPOTreeGroupMap& DTMPO::OnGetTreeGroup()
{
    // The method returns a reference, so something must exist to refer to when there is no host.
    // This map is shared by all objects and emptied on each such call, because an earlier caller
    // may have added entries to it.
    static DTMPOTreeGroupMap none;
    if (!Host()) {
        none.RemoveAll();
        return none;
    }
    return Host()->Groups();
}

// Differs from OnInsertItemPage only in the last argument to Insert: false here for a plain tree
// item, true there for an item with a page.
HTREEITEM DTMPO::OnInsertTreeItem(CString caption, HTREEITEM parent, int id, HTREEITEM after)
{
    return Live() && Host() ? Host()->Insert(caption, parent, id, after, false) : nullptr;
}

HTREEITEM DTMPO::OnInsertItemPage(CString caption, HTREEITEM parent, int id, HTREEITEM after)
{
    return Live() && Host() ? Host()->Insert(caption, parent, id, after, true) : nullptr;
}

// Without a host the caller's handle is still cleared, so it does not keep pointing at an item of
// a tree that is gone. OnDeleteTreeItem does the same.
void DTMPO::OnDeleteItemPage(HTREEITEM& item, int id)
{
    if (Host())
        Host()->DeleteItemPage(item, id);
    else
        item = nullptr;
}

void DTMPO::OnDeleteTreeItem(HTREEITEM& item)
{
    if (Host())
        Host()->DeleteTreeItem(item);
    else
        item = nullptr;
}

HTREEITEM DTMPO::OnGetTreeItem(int id, HTREEITEM parent) { return Host() ? Host()->Find(id, parent) : nullptr; }
HTREEITEM DTMPO::OnGetSelectedItem() { return Host() ? Host()->Selected() : nullptr; }
HTREEITEM DTMPO::OnGetParentItem(HTREEITEM item) { return Host() ? Host()->Parent(item) : nullptr; }

void DTMPO::OnSetItemData(HTREEITEM item, int id)
{
    if (Host())
        Host()->SetId(item, id);
}

void DTMPO::OnSetTreeItemText(HTREEITEM item, CString caption)
{
    if (Host())
        Host()->SetText(item, caption);
}

bool DTMPO::OnGetFactoryOpen() { return Host() && Host()->FactoryOpen(); }
bool DTMPO::OnGetFactorySettingReady() { return Host() && Host()->FactorySettingReady(); }

void DTMPO::OnSetFactoryOpen(bool open)
{
    if (Live() && m_host)
        Host()->SetFactoryOpen(open);
}

CPropertyPage* DTMPO::OnGetPage(int itemId) { return Live() && Host() ? Host()->Page(itemId) : nullptr; }

// Ownership of the view passes with the call, whether or not it can be shown, so the caller must
// not delete it or rely on it afterwards.
void DTMPO::OnCreateScrollView(CView* view, int id, int kind, int itemId)
{
    if (Live() && m_host)
        Host()->ShowView(view, id, kind, itemId);
    else
        delete view;  // handed over, so it goes
}

// The page is handed over in the same way as a view, and deleted at once when no host can take it.
void DTMPO::OnCreateAuditTrail(CPropertyPage* page, int dlgId)
{
    if (Live() && m_host)
        Host()->SetAuditPage(page, dlgId);
    else
        delete page;
}

CPropertyPage* DTMPO::OnGetAudittrailPage() { return Host() ? Host()->AuditPage() : nullptr; }
CPropertyPage* DTMPO::OnGetCurrentPage() { return Host() ? Host()->CurrentPage() : nullptr; }
CView* DTMPO::OnGetCurrentView() { return Host() ? Host()->CurrentView() : nullptr; }
// -1 means that there is no host; OnOK relies on real page types being 0 or more.
int DTMPO::OnGetPageType() { return Host() ? Host()->CurrentType() : -1; }
int DTMPO::OnGetCurrentItem() { return Host() ? Host()->CurrentItem() : -1; }

// The argument works in both directions: a selector goes in and is replaced by what was read. If a
// step fails, text still holds the selector, so callers must test the result before using it.
bool DTMPO::OnValidateFactoryAccess(CString& text)
{
    // The selectors of the external and the internal code; both come from the installation's
    // access code, which is never logged.
    if (text != "E" && text != "I")
        return false;
    CLSID clsid{};
    CComPtr<IRegistryManager2> manager;
    BSTR code = nullptr;
    if (FAILED(CLSIDFromProgID(u"OrvFDTCOM_3l.RegistryManager2", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IRegistryManager2,
                                reinterpret_cast<void**>(&manager))) ||
        FAILED(manager->FToolAccess(&code)))
        return false;
    text = CString(code);
    SysFreeString(code);
    return !text.IsEmpty();
}

// Only shrinks, and keeps the top left corner: with an area of 600 x 400 a rectangle from (10, 10)
// to (800, 300) gets its right edge at 610 and keeps its bottom at 300.
void DTMPO::OnPageWithinDefaultSize(CRect& rect)
{
    if (!Host())
        return;
    const CRect area = Host()->PageArea();
    if (rect.Width() > area.Width())
        rect.right = rect.left + area.Width();
    if (rect.Height() > area.Height())
        rect.bottom = rect.top + area.Height();
}

void DTMPO::OnDTMPOWindowUpdate(int code, int, int, int)
{
    if (!Live() || !m_host)
        return;
    // Code 8 locks the navigation only while m_navigationTree is false; with it set, 8 goes to the
    // host like every other code.
    if (code == 8 && !m_navigationTree)
        Host()->EnableNavigation(false);
    else
        Host()->WindowUpdate(code);
}

void DTMPO::OnClickedSimulate(int command)
{
    if (Live() && m_host)
        Host()->Command(command);
}

bool DTMPO::OnGetIOCancelled() const { return Host() && Host()->IOCancelled(); }
bool DTMPO::OnGetLoadSaveFileSuccess() const { return Host() && Host()->LoadSaveFileSuccess(); }

// Locks the navigation for the length of a wizard. Both the error and the end call unlock it, so
// one of them must follow each begin or the navigation stays locked.
void DTMPO::OnDTMPOStyleGuideWizardBegin()
{
    if (Host())
        Host()->EnableNavigation(false);
}

void DTMPO::OnDTMPOStyleGuideWizardError()
{
    if (Host())
        Host()->EnableNavigation(true);
}

void DTMPO::OnDTMPOStyleGuideWizardEnd()
{
    if (Host())
        Host()->EnableNavigation(true);
}

bool DTMPO::SelectItem(int itemId) { return Live() && Host() && Host()->Select(itemId); }
bool DTMPO::ShowItem(int itemId) { return Live() && Host() && Host()->ShowItem(itemId); }

bool DTMPO::OnApply() { return Live() && Host() && Host()->Apply(); }

void DTMPO::OnOK()
{
    if (!Live() || !m_host)
        return;
    // A failed apply stops here and keeps the frame open, so the user does not lose the entries.
    // With no current page, or one of negative type, there is nothing to apply and closing goes
    // ahead.
    if (m_host->CurrentPage() && m_host->CurrentType() >= 0 && !m_host->Apply())
        return;
    OnCancel();
}

void DTMPO::OnCancel()
{
    // The frame closes the presentation object; unapplied entries go with it.
    if (!Live() || !m_bo)
        return;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // This only asks for closing; nothing is released here, as that is left to Release.
    m_bo->CloseActiveXControlRequest(Bstr(m_ocxId), &ok);
}

// ---- window routing -------------------------------------------------------------------------------

int DTMPO::GetHandledMessageCount(UINT msg) const
{
    // Looked up with find, so asking about a message that never came adds no entry to the map.
    const auto it = m_handled.find(msg);
    return it == m_handled.end() ? 0 : it->second;
}

LRESULT DTMPO::OnDTMPOMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    // Counted before the state test, so messages that arrive without a host or after the release
    // show up in the count too.
    ++m_handled[msg];
    if (!Live() || !m_host)
        return 0;
    switch (msg) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // BN_CLICKED is 0, the same high word a menu command carries, so menu picks pass this test
        // as well; other control notifications are dropped.
        if (code != BN_CLICKED)
            break;
        if (id == kDTMPOApplyId)
            OnApply();
        else if (id == kDTMPOOkId)
            OnOK();
        else if (id == kDTMPOCancelId)
            OnCancel();
        else if (id >= kDTMPOToolbarBase && id < kDTMPOToolbarBase + 100)
            m_host->Command(id - kDTMPOToolbarBase);
        break;
    }
    case kDTMPOMsgUpdateTree:
        m_host->Build();
        break;
    case kDTMPOMsgUpdateData:
        m_host->FillAll();
        break;
    case kDTMPOMsgMeasureData:
        m_host->FillShown();
        break;
    case kDTMPOMsgReselect:
        m_host->Reselect();
        break;
    default:
        // WM_SIZE, the mouse and WM_TIMER: the framework sets no timer of its own here (the
        // cyclic reading runs on the business object's timer).
        break;
    }
    return 0;
}

LRESULT DTMPO::OnDTMPONotify(int ctrlId, NMHDR* header, bool& handled)
{
    // Set before any test, so a notification counts as handled even when it is ignored. The result
    // of 0 lets the tree carry on with a selection change.
    handled = true;
    ++m_handled[WM_NOTIFY];
    if (!Live() || !m_host || !header)
        return 0;
    if (ctrlId == kDTMPOTreeId) {
        // NMTREEVIEW begins with the NMHDR, but its further fields exist only for certain codes,
        // so nm is not used until the code has been checked.
        const auto* nm = reinterpret_cast<const NMTREEVIEW*>(header);
        if (header->code == TVN_SELCHANGING)
            m_host->OnSelChanging(*nm);
        else if (header->code == TVN_SELCHANGED)
            m_host->OnSelChanged(*nm);
    }
    return 0;
}

}  // namespace OrvFDT
