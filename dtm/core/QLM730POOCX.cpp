// The main presentation object: header, tree-group tables, status items, trend channels,
// requests and the page callbacks.
#include "dtm/core/QLM730POOCX.h"

#include <new>

#include "base/pages/AuditTrailView.h"
#include "base/pages/CharacterizationPage.h"
#include "base/pages/DeviceCommand.h"

#include "platform/com/combstr.h"
#include "platform/com/comvariant.h"
#include "platform/mfc/dynlinklibrary.h"
#include "platform/mfc/modulestate.h"
#include "platform/win32/resources.h"

namespace {

// Header bitmaps of the two sensor variants.
constexpr int kBitmapSASensor = 135;
constexpr int kBitmapSBSensor = 136;

// The help file of the DTM and the help id of this presentation object.
constexpr const char* kHelpFile = "sdrx730.chm";
constexpr int kHelpId = 0x203E8;

// What the framework gets for request 14.
constexpr int kRequest14Value = 2903;

// The lookup's outcome is not passed on: a name that leaves the text untouched gives an empty
// string.
CString TextOf(CQLM730Doc& doc, const char* name)
{
    CString text;
    doc.GetStringVariable(name, text);
    return text;
}

}  // namespace

// In the factory tree items 2 to 8 move up by 172, so 4 becomes 176, while 9 and 10 take 172 and
// 173, ahead of the moved pages. A number outside 2 to 13 comes back unchanged.
int QLM730POOCX::ItemOfPage(int n, bool factoryTree)
{
    if (!factoryTree)
        return n;
    switch (n) {
    case 9: return 172;
    case 10: return 173;
    case 11: return 181;
    case 12: return 12;  // alarm mapping has no factory twin
    case 13: return 182;
    default: return n >= 2 && n <= 8 ? n + 172 : n;
    }
}

// ---- header ---------------------------------------------------------------------------------------

bool QLM730POOCX::OnDTMPOGetHeader(HBITMAP& bitmap, CString& title, CString& model, CString& tag)
{
    // Makes this module's state current until the method returns, so that the MFC resource search
    // below starts from this module and not from the host program.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CQLM730Doc& doc = m_XmtrDoc;
    bitmap = nullptr;
    // Any sensor code other than 12 or 18 gives id 0: the bitmap stays null, and the header still
    // succeeds with its texts.
    const int id = doc.m_nSensorCode == 12 ? kBitmapSASensor : doc.m_nSensorCode == 18 ? kBitmapSBSensor : 0;
    if (id)
        if (HINSTANCE holder = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_BITMAP))
            bitmap = ::LoadBitmap(holder, MAKEINTRESOURCE(id));

    title = "Sondrix 730 Intelligent Level Transmitter " + doc.m_strSensorText;

    CString value = TextOf(doc, "MODELCODE");
    value.TrimRight();
    model = "Model:  " + value;

    const bool fieldbus = doc.IsRunningWithFFh1();
    value = TextOf(doc, fieldbus ? "PdTag" : "TAGNMB");
    value.TrimRight();
    tag = (fieldbus ? "Device Tag:  " : "Tag Number:  ") + value;
    // Tested apart from the fieldbus choice above: with HART the long tag is appended to whichever
    // tag was just built.
    if (doc.IsRunningWithHART())
        tag += "  Long Tag Number:  " + TextOf(doc, "TAGNMBL");
    return true;
}

// ---- tree groups and status items -----------------------------------------------------------------

bool QLM730POOCX::OnDTMPOGetGroupRanges(OrvFDT::DTMPOItemMap& ranges)
{
    // Each entry maps the first item number of a range to its last. Every value ItemOfPage returns
    // for pages 2 to 13 lies in the first or third range, so a new page number must fit there too.
    ranges.RemoveAll();
    ranges.SetAt(1, 13);
    ranges.SetAt(40, 57);
    ranges.SetAt(170, 182);
    return true;
}

bool QLM730POOCX::OnDTMPOGetGroupDefaults(OrvFDT::DTMPOItemMap& defaults)
{
    defaults.RemoveAll();
    defaults.SetAt(1, 2);
    defaults.SetAt(40, 41);
    defaults.SetAt(45, 46);
    defaults.SetAt(130, 131);
    defaults.SetAt(140, 141);
    defaults.SetAt(160, 161);
    defaults.SetAt(170, 171);
    return true;
}

bool QLM730POOCX::OnDTMPOGetStatusItems(OrvFDT::DTMPOItemMap& items)
{
    items.RemoveAll();
    // Both keys lie inside the range 40 to 57 given above; the levels are those the document holds
    // at the moment of the call.
    items.SetAt(56, m_XmtrDoc.m_nStatusLevel);
    items.SetAt(57, m_XmtrDoc.m_nExtStatusLevel);
    return true;
}

// ---- trend channels -------------------------------------------------------------------------------

void QLM730POOCX::OnTrendParameterHandling()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CComPtr<IDtmOrvBO> bo;
    // Attach takes over the reference without adding one, and the smart pointer releases it on
    // every way out.
    bo.Attach(GetDtm());
    if (!bo)
        return;
    const CComBSTR ocx(GetOCXId().GetString());
    // Channels count from 1 and the document's first refusal ends the loop, so its channel numbers
    // must have no gaps: if 3 is refused, 4 is never asked for.
    for (int channel = 1;; ++channel) {
        CString name, unit;
        double minimum = 0, maximum = 0;
        if (!m_XmtrDoc.GetTrendParameterInfo(channel, name, unit, &minimum, &maximum))
            break;
        CComVariant low(minimum), high(maximum);
        // The result is not checked, so a channel the business object refuses does not keep the
        // later ones from being registered.
        bo->SetTrendParameter(ocx, VARIANT_TRUE, low, high, CComBSTR(unit.GetString()), CComBSTR(name.GetString()));
    }
}

// ---- requests and callbacks -----------------------------------------------------------------------

void QLM730POOCX::OnDTMPORequest(int code, OrvFDT::RequestRecord* record)
{
    if (!record)
        return;
    // The record carries both question and answer: some codes read value as a sub-code first, and
    // replies overwrite value, result or text in place. An unlisted code leaves it untouched.
    switch (code) {
    case 0:
        record->value = m_XmtrDoc.m_nOverviewLevel;
        break;
    case 1:
        if (record->value == 0) {
            // The page is looked up under its number in the tree now open, 4 or 176. If it has not
            // been created or is of another class, the answer is "not modified".
            auto* page = dynamic_cast<CCharacterizationPage*>(OnGetPage(ItemOfPage(4, OnGetFactoryOpen())));
            record->result = page && page->GetModified();
        }
        break;
    case 9:
        // Sub-code 6 opens the audit trail and 7 delivers a text to it; a text that arrives while
        // no such view exists is dropped.
        if (record->value == 6) {
            AFX_MANAGE_STATE(AfxGetStaticModuleState());
            // If memory runs out, the non-throwing new gives null and no trail opens, so no
            // exception leaves through the framework's callback.
            if (auto* view = new (std::nothrow) CAuditTrailView(&m_XmtrDoc))
                OnCreateAuditTrail(view, 290);
        } else if (record->value == 7) {
            if (auto* view = dynamic_cast<CAuditTrailView*>(OnGetAudittrailPage()))
                view->OnReceiveMessage(record->text);
        }
        break;
    case 10:
        record->text = kHelpFile;
        break;
    case 11:
        if (record->value == 1)
            record->value = kHelpId;
        break;
    case 12:
        // The finished command is reported to the page current now, which need not be the one that
        // started it; a page without the CDeviceCommand interface is passed over.
        if (auto* page = dynamic_cast<CDeviceCommand*>(OnGetCurrentPage()))
            page->OnDeviceCommandFinished(static_cast<eDeviceCommand>(record->value), record->result);
        break;
    case 14:
        record->value = kRequest14Value;
        break;
    case 15:
        record->result = !m_XmtrDoc.IsRunningWithFFh1();
        break;
    default:
        break;
    }
}

