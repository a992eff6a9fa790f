/*
 * Keeps the numeric curves of the two page classes in step with the document, the dialog controls
 * and the curve file. SetValues copies the document into slots and texts, and UpdateDocument
 * writes the slots back. An edit passes through the base class, while the overrides change the
 * numeric slots at m_nActionPos, which FindEntry sets. Both classes share the templates of the
 * unnamed namespace; they differ mainly in Y's type and the scaling of X. A loaded file goes into
 * the document first and returns to the page through SetValues.
 */
#include "dtm/pages/X730CharacterizationPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/dialog/orvelleddx.h"
#include "dtm/pages/X730CharacterizationFile.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/mfc/ddx.h"
#include "platform/mfc/msgmap.h"

namespace {

constexpr UINT kAdd = 2155;
constexpr UINT kModify = 2156;
constexpr UINT kCurveType = 2159;
constexpr UINT kPointCount = 2162;
constexpr UINT kEditY = 2165;
constexpr UINT kEditX = 2166;
constexpr UINT kPoints = 2180;
constexpr UINT kTypeIcon = 2212;
constexpr UINT kTableIcon = 2221;
constexpr UINT kPageState = 2251;

constexpr UINT kHartCurveTypes = 27824;
constexpr UINT kFieldbusCurveTypes = 28604;
constexpr UINT kIdsTwoPointsLeft = 27940;
constexpr UINT kIdsBlockNotOutOfService = 35053;  // three %s: the choice, the block, the mode

constexpr int kHelpId = 0x20119;
constexpr int kMaxPoints = 32;
constexpr int kMinPoints = 2;
constexpr int kCustomPosition = 3;  // of the fieldbus list

constexpr float kHartMinX = -128.0f;
// 32767 / 256 is 127.99609375; rounded up to four decimals it still truncates to step 32767 in
// DeviceX, the largest 16-bit value.
constexpr float kHartMaxX = 127.9961f;
constexpr float kHartMinY = -128.0f;
constexpr float kHartMaxY = 127.0f;
constexpr float kFieldbusMin = -10.0f;
constexpr float kFieldbusMax = 110.0f;

// Formats into a text of 'size' characters at most, never past it.
template <size_t N, typename... Args>
void Put(char (&text)[N], const char* format, Args... args)
{
    std::snprintf(text, N, format, args...);
}

CString Name(const char* form, int i)
{
    // Indexes start at 0, so the 32 points are XVAL0 to XVAL31 and YVAL0 to YVAL31.
    CString name;
    name.Format(form, i);
    return name;
}

// The document's count of points, never more than the page holds.
int HeldCount(BYTE count) { return std::min<int>(count, kMaxPoints); }

// The HART X as the device holds it: 1/256 steps, truncated toward zero.
int DeviceX(float x) { return static_cast<int>(std::trunc(static_cast<double>(x) * 256.0)); }

void ShowDocumentError(OrvFDT::DTMPOPropertyPage& page) { page.GetAppInfo()->GetErrorInstance()->_DisplayError(); }

void UserMessage(OrvFDT::FDTXmtrDoc* doc, const CString& text)
{
    if (OrvFDT::DTMPO* po = doc ? doc->GetPO() : nullptr)
        po->IFdtDialog_UserDialog(text, 0);
}

// Sets a document parameter, showing the document's error when it fails, and marks it.
template <typename V>
void Store(OrvFDT::DTMPOPropertyPage& page, const char* name, V value, bool mark)
{
    OrvFDT::FDTXmtrDoc* doc = page.GetXmtrDoc();
    // A failed set is shown but not returned: the marking below still runs, and so do the caller's
    // remaining variables.
    if (!doc->SetVariable(name, value))
        ShowDocumentError(page);
    if (mark)
        doc->SetVariableModified(name, true);
}

void PutTypeAndCount(OrvFDT::DTMPOPropertyPage& page, int type, int count, bool mark)
{
    // The casts make Store deduce BYTE, the type in which SetValues reads both variables.
    Store(page, "CHARPV", static_cast<BYTE>(type), mark);
    Store(page, "NUMPAIRS", static_cast<BYTE>(count & 0xFF), mark);
}

// All 32 points as the document holds them; a point below 'markBelow' is marked, X then Y.
template <typename X, typename Y>
void PutPoints(OrvFDT::DTMPOPropertyPage& page, const X* xs, const Y* ys, int markBelow)
{
    // Slots past the count are written too, but not marked. With markBelow 5, points 0 to 4 are
    // marked; with 0, none is.
    for (int i = 0; i < kMaxPoints; ++i) {
        Store(page, Name("XVAL%d", i).GetString(), xs[i], i < markBelow);
        Store(page, Name("YVAL%d", i).GetString(), ys[i], i < markBelow);
    }
}

// After an edit: the points below the count, X then Y, then the count and the type.
void MarkEdited(OrvFDT::FDTXmtrDoc* doc, int count)
{
    for (int i = 0; i < count; ++i) {
        doc->SetVariableModified(Name("XVAL%d", i), true);
        doc->SetVariableModified(Name("YVAL%d", i), true);
    }
    doc->SetVariableModified("NUMPAIRS", true);
    doc->SetVariableModified("CHARPV", true);
}

// The pending point is exchanged only while the engineer works on it.
bool EnteringPoint(HWND page)
{
    // A click on Add or Modify moves the focus to that button before its handler runs, so the
    // buttons count as well; otherwise the handler's UpdateData would skip the two edit fields.
    // The test for a null focus keeps it from matching a control that does not exist.
    const HWND focus = ::GetFocus();
    return focus && page &&
           (focus == ::GetDlgItem(page, kEditX) || focus == ::GetDlgItem(page, kEditY) ||
            focus == ::GetDlgItem(page, kAdd) || focus == ::GetDlgItem(page, kModify));
}

// The text with each "%s" in turn replaced by the next argument; nothing else of the text is
// taken as a format.
CString FillIn(CString text, std::initializer_list<const char*> args)
{
    CString out;
    auto next = args.begin();
    for (int i = 0; i < text.GetLength(); ++i) {
        // Once the arguments are used up, a further "%s" is copied as it stands. The length test
        // comes before the look at the next character, so a '%' at the very end is plain text.
        if (text[i] == '%' && i + 1 < text.GetLength() && text[i + 1] == 's' && next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// ---- the point rules of both pages, on their slots --------------------------------------------

// 1 when x is in the curve (position its row), else 0 (position where x belongs).
int Find(const float* xs, int count, float x, int& position)
{
    // Relies on X ascending and compares floats exactly. With 10, 20, 30 in the curve, 20 returns
    // 1 at position 1, 25 returns 0 at position 2, and 40 returns 0 at position 3, the count.
    for (int i = 0; i < count; ++i) {
        if (x < xs[i]) {
            position = i;
            return 0;
        }
        if (x == xs[i]) {
            position = i;
            return 1;
        }
    }
    position = count;
    return 0;
}

// Moves the rows from the position upward by one, last row first so that none is overwritten
// before it is copied. With 3 points and position 1, row 2 goes to 3, row 1 to 2, and the new
// point into 1. Starting at 31 at most keeps the move inside the slots. The position must lie in 0
// to 31, and the count is left to the caller.
template <typename Y>
void Insert(float* xs, Y* ys, int count, int position, float x, Y y)
{
    for (int i = std::min(count, kMaxPoints - 1); i > position; --i) {
        xs[i] = xs[i - 1];
        ys[i] = ys[i - 1];
    }
    xs[position] = x;
    ys[position] = y;
}

// Closes the gap by moving the later rows down and zeroes the slot that falls free. With 4 points
// and position 1, rows 2 and 3 go to 1 and 2, and row 3 becomes 0. The count passed in is the one
// before the deletion and is not changed here.
template <typename Y>
void Delete(float* xs, Y* ys, int count, int position)
{
    if (count <= 0 || position < 0)
        return;
    for (int i = position; i <= count - 2; ++i) {
        xs[i] = xs[i + 1];
        ys[i] = ys[i + 1];
    }
    xs[count - 1] = 0.0f;
    ys[count - 1] = 0;
}

// Returns 1 when Y fits strictly between the rows that will surround a point inserted at p. With Y
// values 0, 10, 20 and p = 1, 5 passes, while 0 and 10 are refused because equal neighbours would
// break the ascending order. At either end only the one neighbour counts.
template <typename Y, typename P>
int ValidAdd(const Y* ys, int count, int p, P y)
{
    if (count == 0)
        return 1;
    if (p > 0 && y <= ys[p - 1])
        return 0;
    if (p >= count)
        return 1;
    return y >= ys[p] ? 0 : 1;
}

// Differs from ValidAdd in that row p is the one being replaced, so its own value is no limit and
// the upper neighbour is p + 1. With 0, 10, 20 and p = 1, 15 passes here, though ValidAdd would
// refuse it; 20 is refused.
template <typename Y, typename P>
int ValidModify(const Y* ys, int count, int p, P y)
{
    if (count == 0)
        return 1;
    if (p > 0 && y <= ys[p - 1])
        return 0;
    if (p >= count - 1)
        return 1;
    return y >= ys[p + 1] ? 0 : 1;
}

}  // namespace

// =============================================================================================
// HART and Beamlink2
// =============================================================================================

BEGIN_MESSAGE_MAP(C730CharacterizationPage, CCharacterizationPage)
    ON_CBN_SELCHANGE(kCurveType, &C730CharacterizationPage::OnSelchangeCurveType)
END_MESSAGE_MAP()

C730CharacterizationPage::C730CharacterizationPage(OrvFDT::FDTXmtrDoc* doc)
    : CCharacterizationPage(doc, kMaxPoints, kMinPoints)
{
    m_nMaxPoints = kMaxPoints;
    // Until SetValues runs, the slots hold an ascending curve, X 10 to 41 and Y 0 to 31.
    for (int i = 0; i < kSlots; ++i) {
        m_fX[i] = static_cast<float>(10 + i);
        m_cY[i] = static_cast<signed char>(i);
    }
    SetHelpID(kHelpId);
}

C730CharacterizationPage::~C730CharacterizationPage() = default;

void C730CharacterizationPage::DoDataExchange(CDataExchange* pDX)
{
    // A refused entry fails the exchange here.
    if (EnteringPoint(m_hWnd)) {
        // Each range check directly follows the exchange of its own field, because MFC returns the
        // focus to the field exchanged last when a check fails. The limits are the base's floats,
        // set in OnInitDialog; the Y limits are whole numbers, so the casts to int lose nothing.
        DDX_Text(pDX, kEditX, m_fPendingX);
        DDV_MinMaxFloat(pDX, m_fPendingX, m_fXLower, m_fXUpper);
        DDX_Text(pDX, kEditY, m_nPendingY);
        DDV_MinMaxInt(pDX, m_nPendingY, static_cast<int>(m_fYLower), static_cast<int>(m_fYUpper));
    }
    CCharacterizationPage::DoDataExchange(pDX);
}

void C730CharacterizationPage::SetValues()
{
    // A failed read is shown and the rest goes on. The type and the count then keep the page's
    // former values, while a point that cannot be read becomes 0.
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    BYTE type = 0;
    if (doc->GetVariable("CHARPV", &type))
        m_nCurveType = type;
    else
        ShowDocumentError(*this);
    BYTE count = 0;
    if (doc->GetVariable("NUMPAIRS", &count))
        m_nPointCount = HeldCount(count);
    else
        ShowDocumentError(*this);
    for (int i = 0; i < kSlots; ++i) {
        int x = 0;
        if (doc->GetVariable(Name("XVAL%d", i), &x)) {
            // 0.00390625 is 1/256, the reverse of DeviceX: 2560 steps become 10.0 and -128 steps
            // become -0.5.
            m_fX[i] = static_cast<float>(x * 0.00390625);
        } else {
            ShowDocumentError(*this);
            m_fX[i] = 0.0f;
        }
        BYTE y = 0;
        if (doc->GetVariable(Name("YVAL%d", i), &y)) {
            // The document holds Y as an unsigned byte with the same bits: 246 becomes -10.
            m_cY[i] = static_cast<signed char>(y);
        } else {
            ShowDocumentError(*this);
            m_cY[i] = 0;
        }
        Put(m_szXText[i], "%9.4f", m_fX[i]);
        Put(m_szYText[i], "%4d", m_cY[i]);
    }
    // Before initialisation only the numbers and texts are filled; the base's display and the
    // enabling of the table wait for the flag.
    if (m_bInitialised) {
        CCharacterizationPage::SetValues();
        EnableCustomCurveCtrl();
    }
    if (m_hWnd)
        UpdateData(FALSE);
}

void C730CharacterizationPage::UpdateDocument()
{
    // Takes in what the controls hold before the slots are converted.
    if (m_hWnd)
        UpdateData(TRUE);
    int xs[kSlots];
    BYTE ys[kSlots];
    for (int i = 0; i < kSlots; ++i) {
        // Truncation can change a typed value: 0.3 is 76.8 steps, is stored as 76 and reads back
        // as 0.296875.
        xs[i] = DeviceX(m_fX[i]);
        ys[i] = static_cast<BYTE>(m_cY[i]);
    }
    // Type, count and points are written without marks. Marks come from MarkEdited, and only after
    // an edit, so an untouched page does not flag its variables as modified. The flag is cleared
    // last because it decides that step.
    PutTypeAndCount(*this, m_nCurveType, m_nPointCount, false);
    PutPoints(*this, xs, ys, 0);
    if (m_bModified)
        MarkEdited(GetXmtrDoc(), m_nPointCount);
    m_bModified = FALSE;
}

void C730CharacterizationPage::ResetPageParamIcon()
{
    const int position = m_hWnd ? m_cbCurveType.GetCurSel() : -1;
    AddElement(kCurveType, kTypeIcon, CComVariant(position), "CHARPV");
    AddElement(kPointCount, kTableIcon, CComVariant(m_nPointCount), "NUMPAIRS");
    // The table is registered with a constant 0, so no value here reflects an edited point;
    // UpdateCurveIcons sets its modified flag by hand.
    AddElement(kPoints, kTableIcon, CComVariant(0), "XVAL1");
    ResetElementIcon(0);
    m_bModified = FALSE;
}

BOOL C730CharacterizationPage::OnInitDialog()
{
    // Texts and limits are in place before the base's OnInitDialog starts; the type list is filled
    // after it.
    for (int i = 0; i < m_nPointCount; ++i) {
        Put(m_szXText[i], "%9.4f", m_fX[i]);
        Put(m_szYText[i], "%4d", m_cY[i]);
    }
    m_fXLower = kHartMinX;
    m_fXUpper = kHartMaxX;
    m_fYLower = kHartMinY;
    m_fYUpper = kHartMaxY;
    const BOOL result = CCharacterizationPage::OnInitDialog(kCustomCurve);
    m_cbCurveType.ResetContent();
    m_cbCurveType.Initialize(kHartCurveTypes);
    return result;
}

BOOL C730CharacterizationPage::OnSetActive()
{
    // The reference for OnSelchangeCurveType, taken afresh on each activation. The call below goes
    // straight to DTMPOPropertyPage, past the direct base class.
    m_nTypeAtActivation = static_cast<BYTE>(m_nCurveType);
    return DTMPOPropertyPage::OnSetActive();
}

void C730CharacterizationPage::OnSelchangeCurveType()
{
    UpdateData(TRUE);
    int position = 0;
    ValidateCBIndex(kCurveType, position);
    SetElementIcon(kCurveType);
    const BYTE type = static_cast<BYTE>(m_nCurveType);
    if (type == m_nTypeAtActivation)
        return;
    // Only a step into or out of the custom curve changes what can be edited. From reference 0,
    // choosing 1 does nothing more; choosing 253 turns the table on and makes 253 the reference;
    // choosing 1 after that turns it off again.
    if (type == kCustomCurve || m_nTypeAtActivation == kCustomCurve) {
        m_nTypeAtActivation = type;
        m_bCustom = type == kCustomCurve;
        EnableCustomCurveCtrl();
    }
}

int C730CharacterizationPage::FindEntry() { return Find(m_fX, m_nPointCount, m_fPendingX, m_nActionPos); }

void C730CharacterizationPage::InsertEntry()
{
    // The base puts the taken point back with its own texts when it refuses a replacement.
    if (m_bModifying && (std::strcmp(m_szEnteredX, m_szPendingX) != 0 || std::strcmp(m_szEnteredY, m_szPendingY) != 0)) {
        // FormatPending left the entered and pending texts equal, so a difference during a modify
        // means that the base has changed the entered ones. The point then comes from the copies
        // made in DeleteEntry, because the texts carry four decimals and a 1/256 step can need
        // eight.
        Insert(m_fX, m_cY, m_nPointCount, m_nActionPos, m_fTakenX, m_cTakenY);
        return;
    }
    // The range check has already held Y to -128 to 127, so the mask and cast keep its value: -5
    // becomes 251 and then -5 again.
    Insert(m_fX, m_cY, m_nPointCount, m_nActionPos, m_fPendingX, static_cast<signed char>(m_nPendingY & 0xFF));
}

void C730CharacterizationPage::DeleteEntry()
{
    // Copied before Delete shifts the rows, for InsertEntry to put back if a modify is turned
    // back.
    if (m_nActionPos >= 0 && m_nActionPos < m_nPointCount) {
        m_fTakenX = m_fX[m_nActionPos];
        m_cTakenY = m_cY[m_nActionPos];
    }
    Delete(m_fX, m_cY, m_nPointCount, m_nActionPos);
}

int C730CharacterizationPage::ValidAddValue() { return ValidAdd(m_cY, m_nPointCount, m_nActionPos, m_nPendingY); }

int C730CharacterizationPage::ValidModifyValue()
{
    return ValidModify(m_cY, m_nPointCount, m_nActionPos, m_nPendingY);
}

void C730CharacterizationPage::FormatPending()
{
    Put(m_szEnteredX, "%9.4f", m_fPendingX);
    Put(m_szEnteredY, "%4d", m_nPendingY);
    // The copies are what InsertEntry compares with, so they must be made before the base's OnAdd
    // or OnModify runs.
    std::memcpy(m_szPendingX, m_szEnteredX, sizeof m_szPendingX);
    std::memcpy(m_szPendingY, m_szEnteredY, sizeof m_szPendingY);
}

void C730CharacterizationPage::OnAdd()
{
    // A refused entry ends here, before any text, slot or icon changes.
    if (!UpdateData(TRUE))
        return;
    FormatPending();
    CCharacterizationPage::OnAdd();
    UpdateCurveIcons();
}

void C730CharacterizationPage::OnModify()
{
    if (!UpdateData(TRUE))
        return;
    FormatPending();
    // Set only around the base call, so that a plain add never takes the restoring branch of
    // InsertEntry.
    m_bModifying = true;
    CCharacterizationPage::OnModify();
    m_bModifying = false;
    UpdateCurveIcons();
}

void C730CharacterizationPage::OnDelete()
{
    // Three points may go down to two; at two or fewer the engineer gets a message and the curve
    // stays as it is.
    if (m_nPointCount > kMinPoints) {
        CCharacterizationPage::OnDelete();
        UpdateCurveIcons();
        return;
    }
    CString text;
    text.LoadString(kIdsTwoPointsLeft);
    UserMessage(GetXmtrDoc(), text);
}

void C730CharacterizationPage::UpdateCurveIcons()
{
    // The count's display follows the table, or the next exchange would take the old count back.
    if (m_hWnd)
        SetDlgItemInt(kPointCount, static_cast<UINT>(m_nPointCount));
    ValidateText(-static_cast<int>(kPointCount), m_nPointCount, -32768, 32767);
    // An add or delete shows up in the count. A modify leaves the count alone, so the table is
    // flagged instead, provided the page is modified at all.
    if (GetCtrlModified(kPointCount) == 1) {
        SetElementIcon(kPointCount);
    } else if (GetModified()) {
        SetCtrlModified(kPoints, 1);
        SetElementIcon(kPoints);
    }
}

void C730CharacterizationPage::OnSave()
{
    chrfile::Curve curve;
    curve.type = static_cast<BYTE>(m_nCurveType);
    // Held to the 32 slots, as the loop below indexes the arrays with it.
    curve.count = std::clamp(m_nPointCount, 0, kSlots);
    for (int i = 0; i < curve.count; ++i) {
        curve.x[i] = m_fX[i];
        curve.y[i] = m_cY[i];
    }
    // The result is not needed: SaveCurve shows write failures itself, and the page does not
    // change either way.
    chrfile::SaveCurve(GetXmtrDoc(), curve, chrfile::Variant::Hart);
}

void C730CharacterizationPage::OnLoad()
{
    chrfile::Curve curve;
    if (!chrfile::LoadCurve(GetXmtrDoc(), chrfile::Variant::Hart, curve))
        return;
    m_nCurveType = curve.type;
    m_nPointCount = curve.count;
    // Covers all 32 slots, so points of the former curve past the new count become 0.
    for (int i = 0; i < kSlots; ++i) {
        m_fX[i] = curve.x[i];
        m_cY[i] = static_cast<signed char>(curve.y[i]);
    }
    int xs[kSlots];
    BYTE ys[kSlots];
    for (int i = 0; i < kSlots; ++i) {
        xs[i] = DeviceX(m_fX[i]);
        ys[i] = static_cast<BYTE>(m_cY[i]);
    }
    // The loaded curve goes into the document at once, with its type, count and used points
    // marked, and does not wait for UpdateDocument.
    PutTypeAndCount(*this, curve.type, curve.count, true);
    PutPoints(*this, xs, ys, curve.count);
    m_bModified = TRUE;
    // Reads everything back from the document, so it must follow the two writes above or the
    // former curve would return. It also brings X to the device's steps: 0.3 from a file shows as
    // 0.2969.
    SetValues();
    UpdateCurveIcons();
}

// =============================================================================================
// FOUNDATION Fieldbus H1
// =============================================================================================

BEGIN_MESSAGE_MAP(C730CharacterizationFFPage, CCharacterizationPage)
    ON_CBN_SELCHANGE(kCurveType, &C730CharacterizationFFPage::OnSelchangeCurveType)
END_MESSAGE_MAP()

C730CharacterizationFFPage::C730CharacterizationFFPage(OrvFDT::FDTXmtrDoc* doc)
    : CCharacterizationPage(doc, kMaxPoints, kMinPoints)
{
    m_nMaxPoints = kMaxPoints;
    SetHelpID(kHelpId);
}

C730CharacterizationFFPage::~C730CharacterizationFFPage() = default;

void C730CharacterizationFFPage::DoDataExchange(CDataExchange* pDX)
{
    // Here both values are floats, so Y keeps its fraction and is checked against float limits.
    if (EnteringPoint(m_hWnd)) {
        DDX_OrvelleFloat(pDX, kEditX, m_fPendingX, 4, 0, nullptr);
        DDV_OrvelleMinMaxFloat(pDX, m_fPendingX, m_fXLower, m_fXUpper, GetXmtrDoc());
        DDX_OrvelleFloat(pDX, kEditY, m_fPendingY, 4, 0, nullptr);
        DDV_OrvelleMinMaxFloat(pDX, m_fPendingY, m_fYLower, m_fYUpper, GetXmtrDoc());
    }
    CCharacterizationPage::DoDataExchange(pDX);
}

void C730CharacterizationFFPage::SetValues()
{
    OrvFDT::FDTXmtrDoc* doc = GetXmtrDoc();
    BYTE type = 0;
    if (doc->GetVariable("CHARPV", &type))
        m_nCurveType = type;
    else
        ShowDocumentError(*this);
    BYTE count = 0;
    if (doc->GetVariable("NUMPAIRS", &count))
        m_nPointCount = HeldCount(count);
    else
        ShowDocumentError(*this);
    // Reads only the points below the count; later slots keep what the page held. X and Y are
    // floats in the document too, so there is no scaling.
    for (int i = 0; i < m_nPointCount; ++i) {
        if (!doc->GetVariable(Name("XVAL%d", i), &m_fX[i])) {
            ShowDocumentError(*this);
            m_fX[i] = 0.0f;
        }
        if (!doc->GetVariable(Name("YVAL%d", i), &m_fY[i])) {
            ShowDocumentError(*this);
            m_fY[i] = 0.0f;
        }
        Put(m_szXText[i], "%9.4f", m_fX[i]);
        Put(m_szYText[i], "%9.4f", m_fY[i]);
    }
    if (m_bInitialised) {
        CCharacterizationPage::SetValues();
        EnableCustomCurveCtrl();
    }
    if (m_hWnd)
        UpdateData(FALSE);
}

void C730CharacterizationFFPage::UpdateDocument()
{
    if (m_hWnd)
        UpdateData(TRUE);
    PutTypeAndCount(*this, m_nCurveType, m_nPointCount, false);
    // The slots go out as they are, since Store deduces float; no step conversion is needed as on
    // the HART page.
    PutPoints(*this, m_fX, m_fY, 0);
    if (m_bModified)
        MarkEdited(GetXmtrDoc(), m_nPointCount);
    m_bModified = FALSE;
}

void C730CharacterizationFFPage::ResetPageParamIcon()
{
    const int position = m_hWnd ? m_cbCurveType.GetCurSel() : -1;
    AddElement(kCurveType, kTypeIcon, CComVariant(position), "");
    AddElement(kPointCount, kTableIcon, CComVariant(m_nPointCount), "");
    AddElement(kPoints, kTableIcon, CComVariant(0), "");
    ResetElementIcon(0);
    m_bModified = FALSE;
}

BOOL C730CharacterizationFFPage::OnInitDialog()
{
    for (int i = 0; i < m_nPointCount; ++i) {
        Put(m_szXText[i], "%9.4f", m_fX[i]);
        Put(m_szYText[i], "%9.4f", m_fY[i]);
    }
    // X and Y share one range, -10 to 110.
    m_fXLower = kFieldbusMin;
    m_fXUpper = kFieldbusMax;
    m_fYLower = kFieldbusMin;
    m_fYUpper = kFieldbusMax;
    const BOOL result = CCharacterizationPage::OnInitDialog(kCustomCurve);
    m_cbCurveType.Initialize(kFieldbusCurveTypes);
    m_cbCurveType.EnableWindow(TRUE);
    return result;
}

BOOL C730CharacterizationFFPage::OnSetActive()
{
    m_nTypeAtActivation = static_cast<BYTE>(m_nCurveType);
    const BOOL result = DTMPOPropertyPage::OnSetActive();
    if (m_hWnd) {
        const BOOL editable = GetPageState(kPageState, "TB~OOS~AI~OOS~") != 0;
        m_cbCurveType.EnableWindow(editable);
        // The point controls are touched only for the custom curve; for other types they stay as
        // they were. The type list itself follows the page state in both cases.
        if (m_nCurveType == kCustomCurve) {
            m_lcPoints.EnableWindow(editable);
            m_editX.EnableWindow(editable);
            m_editY.EnableWindow(editable);
        }
    }
    return result;
}

void C730CharacterizationFFPage::OnSelchangeCurveType()
{
    if (m_hWnd)
        UpdateData(TRUE);
    // Tested before any icon is set, so a refused choice leaves no trace as an edit. The type
    // falls back to m_nTypeAtActivation, which is the type at activation or at the last step into
    // or out of the custom curve, and UpdateData(FALSE) puts it back into the controls.
    if (m_hWnd && m_cbCurveType.GetCurSel() == kCustomPosition && !GetXmtrDoc()->CheckFBlockMode(2, "OOS")) {
        CString text;
        text.LoadString(kIdsBlockNotOutOfService);
        text = FillIn(text, {"Custom Curve", "TB", "OOS"});
        // Removes every asterisk from the finished text; none of the three arguments contains one.
        text.Remove('*');
        UserMessage(GetXmtrDoc(), text);
        m_nCurveType = m_nTypeAtActivation;
        UpdateData(FALSE);
        return;
    }
    int position = 0;
    ValidateCBIndex(kCurveType, position);
    SetElementIcon(kCurveType);
    const BYTE type = static_cast<BYTE>(m_nCurveType);
    if (type == m_nTypeAtActivation)
        return;
    // The custom curve is type value 4 here but position 3 in the list, which the mode test above
    // uses; the two numbers are not interchangeable.
    if (type == kCustomCurve || m_nTypeAtActivation == kCustomCurve) {
        m_nTypeAtActivation = type;
        m_bCustom = type == kCustomCurve;
        EnableCustomCurveCtrl();
    }
}

int C730CharacterizationFFPage::FindEntry() { return Find(m_fX, m_nPointCount, m_fPendingX, m_nActionPos); }

void C730CharacterizationFFPage::InsertEntry()
{
    // As on the HART page, changed entered texts mean that the taken point goes back. The kept
    // floats preserve digits that the texts drop: 33.33333 would read 33.3333 as text.
    if (m_bModifying && (std::strcmp(m_szEnteredX, m_szPendingX) != 0 || std::strcmp(m_szEnteredY, m_szPendingY) != 0)) {
        Insert(m_fX, m_fY, m_nPointCount, m_nActionPos, m_fTakenX, m_fTakenY);
        return;
    }
    Insert(m_fX, m_fY, m_nPointCount, m_nActionPos, m_fPendingX, m_fPendingY);
}

void C730CharacterizationFFPage::DeleteEntry()
{
    // The bounds test keeps the former copies when the position names no point.
    if (m_nActionPos >= 0 && m_nActionPos < m_nPointCount) {
        m_fTakenX = m_fX[m_nActionPos];
        m_fTakenY = m_fY[m_nActionPos];
    }
    Delete(m_fX, m_fY, m_nPointCount, m_nActionPos);
}

int C730CharacterizationFFPage::ValidAddValue() { return ValidAdd(m_fY, m_nPointCount, m_nActionPos, m_fPendingY); }

int C730CharacterizationFFPage::ValidModifyValue()
{
    return ValidModify(m_fY, m_nPointCount, m_nActionPos, m_fPendingY);
}

void C730CharacterizationFFPage::FormatPending()
{
    // Y is formatted with four decimals like X, where the HART page writes a whole number.
    Put(m_szEnteredX, "%9.4f", m_fPendingX);
    Put(m_szEnteredY, "%9.4f", m_fPendingY);
    std::memcpy(m_szPendingX, m_szEnteredX, sizeof m_szPendingX);
    std::memcpy(m_szPendingY, m_szEnteredY, sizeof m_szPendingY);
}

void C730CharacterizationFFPage::OnAdd()
{
    // The window is tested first because UpdateData needs one; without a window nothing is added.
    if (!m_hWnd || !UpdateData(TRUE))
        return;
    FormatPending();
    CCharacterizationPage::OnAdd();
    UpdateCurveIcons();
}

void C730CharacterizationFFPage::OnModify()
{
    if (!m_hWnd || !UpdateData(TRUE))
        return;
    FormatPending();
    // Spans just the base call, in which DeleteEntry and InsertEntry consult or fill the taken
    // point.
    m_bModifying = true;
    CCharacterizationPage::OnModify();
    m_bModifying = false;
    UpdateCurveIcons();
}

void C730CharacterizationFFPage::OnDelete()
{
    if (m_nPointCount > kMinPoints) {
        CCharacterizationPage::OnDelete();
        UpdateCurveIcons();
        return;
    }
    CString text;
    text.LoadString(kIdsTwoPointsLeft);
    UserMessage(GetXmtrDoc(), text);
}

void C730CharacterizationFFPage::UpdateCurveIcons()
{
    // The count's display follows the table, or the next exchange would take the old count back.
    if (m_hWnd)
        SetDlgItemInt(kPointCount, static_cast<UINT>(m_nPointCount));
    ValidateText(-static_cast<int>(kPointCount), m_nPointCount, -32768, 32767);
    // A changed count takes precedence; the table is flagged only when the count is unchanged, as
    // after a modify.
    if (GetCtrlModified(kPointCount) == 1) {
        SetElementIcon(kPointCount);
    } else if (GetModified()) {
        SetCtrlModified(kPoints, 1);
        SetElementIcon(kPoints);
    }
}

void C730CharacterizationFFPage::OnSave()
{
    chrfile::Curve curve;
    curve.type = static_cast<BYTE>(m_nCurveType);
    // The curve is taken from the slots, not from the controls, so a point still being typed is
    // not saved.
    curve.count = std::clamp(m_nPointCount, 0, kSlots);
    for (int i = 0; i < curve.count; ++i) {
        curve.x[i] = m_fX[i];
        curve.y[i] = m_fY[i];
    }
    chrfile::SaveCurve(GetXmtrDoc(), curve, chrfile::Variant::Fieldbus);
}

void C730CharacterizationFFPage::OnLoad()
{
    chrfile::Curve curve;
    if (!chrfile::LoadCurve(GetXmtrDoc(), chrfile::Variant::Fieldbus, curve))
        return;
    m_nCurveType = curve.type;
    m_nPointCount = curve.count;
    for (int i = 0; i < kSlots; ++i) {
        m_fX[i] = curve.x[i];
        m_fY[i] = curve.y[i];
    }
    // As on the HART page, the document must hold the new curve before SetValues reads it back.
    // With 5 points, all 32 slots are written and points 0 to 4 are marked.
    PutTypeAndCount(*this, curve.type, curve.count, true);
    PutPoints(*this, m_fX, m_fY, curve.count);
    // Leaves the page modified, so the next UpdateDocument marks the curve once more and
    // UpdateCurveIcons has an edit to show.
    m_bModified = TRUE;
    SetValues();
    UpdateCurveIcons();
}
