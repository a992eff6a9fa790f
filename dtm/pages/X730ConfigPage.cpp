// The configuration pages' shared protocol: errors, protocol sets, reads and writes with their
// error display, unit texts and the window guards.
#include "dtm/pages/X730ConfigPage.h"

#include "framework/errors/fdtappinfo.h"
#include "framework/resources/tildelist.h"

// Gives derived pages typed reads and writes of document variables by name; a failed call is
// displayed at once and reported as false. The class also keeps a list of float members with the
// text their edits last showed. NoteExactFloats records text and value after a display, and
// TakeMembers puts the recorded value back where the text has not changed. Floats therefore have
// to be registered with ExactFloat before they are displayed, and later displays belong in
// ShowMembers so that the record stays current.
CX730ConfigPage::CX730ConfigPage(CQLM730Doc* doc, UINT dlgId) : DTMPOPropertyPage(doc, dlgId, 0)
{
    SetHelpID(static_cast<int>(0x20000 + dlgId));
}

BOOL CX730ConfigPage::OnInitDialog()
{
    // The dialog's start shows the members.
    const BOOL result = DTMPOPropertyPage::OnInitDialog();
    // Has to follow the base call: only then do the edits hold the text that TakeMembers compares
    // with.
    NoteExactFloats();
    return result;
}

// ---- failures ---------------------------------------------------------------------------------

void CX730ConfigPage::ShowDocumentError() { GetAppInfo()->GetErrorInstance()->_DisplayError(); }

void CX730ConfigPage::ShowOwnError(UINT messageId)
{
    OrvFDT::FDTConfigError* error = GetAppInfo()->GetErrorInstance();
    // The text is stored in the error instance first, because _DisplayError takes no message of
    // its own.
    error->_SetError(0, LoadText(messageId), true);
    error->_DisplayError();
}

// ---- reads ----------------------------------------------------------------------------------------

namespace {

// Reads into a local, so a failed call cannot leave a half-written member. It displays nothing
// itself; the Read overloads do that.
template <class T>
bool ReadValue(OrvFDT::FDTXmtrDoc* doc, const char* name, T& member)
{
    T value{};
    if (!doc || !doc->GetVariable(name, &value))
        return false;
    member = value;
    return true;
}

}  // namespace

bool CX730ConfigPage::Read(const char* name, float& member)
{
    if (ReadValue(GetDoc(), name, member))
        return true;
    ShowDocumentError();
    return false;
}

bool CX730ConfigPage::Read(const char* name, BYTE& member)
{
    if (ReadValue(GetDoc(), name, member))
        return true;
    ShowDocumentError();
    return false;
}

bool CX730ConfigPage::Read(const char* name, int& member)
{
    if (ReadValue(GetDoc(), name, member))
        return true;
    ShowDocumentError();
    return false;
}

bool CX730ConfigPage::Read(const char* name, CString& member)
{
    CString value;
    if (GetDoc() && GetDoc()->GetStringVariable(name, value)) {
        member = value;
        return true;
    }
    ShowDocumentError();
    return false;
}

// The variable's type follows the protocol: a fieldbus code such as 1342 does not fit the byte
// used otherwise.
bool CX730ConfigPage::ReadCode(const char* name, int& code)
{
    if (Fieldbus())
        return Read(name, code);
    BYTE value = 0;
    if (!Read(name, value))
        return false;
    code = value;
    return true;
}

bool CX730ConfigPage::ReadInputRangeValue(float& value)
{
    float first = 0.0f, second = 0.0f;
    if (Fieldbus()) {
        // The || stops at the first failed read, so only one error is shown.
        if (!Read("PRIM_EU100", first) || !Read("PRIM_EU0", second))
            return false;
        value = first;
        return true;
    }
    if (!Read("CONGAIN", first) || !Read("CONOFFS", second))
        return false;
    // With CONGAIN 0.5 and CONOFFS 10 the value at 100 % is 0.5 x 100 + 10 = 60.
    value = first * 100.0f + second;
    return true;
}

float CX730ConfigPage::Gravity()
{
    float g = 0.0f;
    // Written as !(g > 0) so that a NaN also falls back to the standard gravity.
    if (!Read("GRAVITY", g) || !(g > 0.0f))
        g = kStandardGravity;
    return g;
}

// ---- writes -----------------------------------------------------------------------------------

bool CX730ConfigPage::Write(const char* name, float value)
{
    if (GetDoc() && GetDoc()->SetVariable(name, value))
        return true;
    ShowDocumentError();
    return false;
}

bool CX730ConfigPage::Write(const char* name, BYTE value)
{
    if (GetDoc() && GetDoc()->SetVariable(name, value))
        return true;
    ShowDocumentError();
    return false;
}

bool CX730ConfigPage::Write(const char* name, const CString& value)
{
    if (GetDoc() && GetDoc()->SetVariable(name, value))
        return true;
    ShowDocumentError();
    return false;
}

bool CX730ConfigPage::WriteCode(const char* name, int code)
{
    if (Fieldbus()) {
        // GetDoc() needs no null check here, since Fieldbus() is true only with a document.
        if (GetDoc()->SetVariable(name, code))
            return true;
        ShowDocumentError();
        return false;
    }
    // Codes must lie in 0 to 255 on this path; the cast would turn 1342 into 62.
    return Write(name, static_cast<BYTE>(code));
}

void CX730ConfigPage::Unmark(const char* name)
{
    if (GetDoc())
        GetDoc()->SetVariableModified(name, false);
}

// ---- texts ------------------------------------------------------------------------------------

CString CX730ConfigPage::LoadText(UINT id)
{
    CString text;
    if (!text.LoadString(id))
        text.Empty();
    return text;
}

bool CX730ConfigPage::UnitText(int code, UINT listId, const char* descriptionName, CString& text)
{
    // The special code depends on the protocol: 253 leads to the description only outside
    // fieldbus, 1999 only under it.
    if (code == SpecialUnitCode())
        return Read(descriptionName, text);
    text = OrvFDT::ResourceTokenizerWithCode(code, LoadText(listId));
    return true;
}

// ---- the window -------------------------------------------------------------------------------

void CX730ConfigPage::ExactFloat(int ctrlId, float* member)
{
    ShownFloat f;
    f.ctrlId = ctrlId;
    f.member = member;
    m_exactFloats.push_back(f);
}

void CX730ConfigPage::NoteExactFloats()
{
    for (ShownFloat& f : m_exactFloats) {
        f.noted = HasWindow();
        if (f.noted)
            GetDlgItemText(f.ctrlId, f.text);
        f.value = *f.member;
    }
}

void CX730ConfigPage::ShowMembers()
{
    if (!HasWindow())
        return;
    // The exchange comes first; noting before it would record the previous text.
    UpdateData(FALSE);
    NoteExactFloats();
}

BOOL CX730ConfigPage::TakeMembers()
{
    if (!HasWindow())
        return FALSE;
    const BOOL ok = UpdateData(TRUE);
    // UpdateData has just overwritten the members with the rounded texts. A member of 1.23456
    // shown as 1.23 is now 1.23; if the edit still reads 1.23, it gets 1.23456 back. A member
    // changed by code since the last ShowMembers is also reset to the noted value.
    for (const ShownFloat& f : m_exactFloats) {
        CString now;
        if (f.noted && GetDlgItemText(f.ctrlId, now) >= 0 && now == f.text)
            *f.member = f.value;
    }
    return ok;
}

void CX730ConfigPage::EnableControl(int id, bool enable)
{
    // An id the dialog does not have gives a null pointer and is ignored.
    if (CWnd* c = HasWindow() ? GetDlgItem(id) : nullptr)
        c->EnableWindow(enable ? TRUE : FALSE);
}

void CX730ConfigPage::ShowControl(int id, bool show)
{
    if (CWnd* c = HasWindow() ? GetDlgItem(id) : nullptr)
        c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CX730ConfigPage::SetControlText(int id, const CString& text)
{
    if (HasWindow() && GetDlgItem(id))
        SetDlgItemText(id, text);
}

void CX730ConfigPage::SetReadOnly(int id, bool readOnly)
{
    if (HasWindow() && GetDlgItem(id))
        SendDlgItemMessage(id, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}
