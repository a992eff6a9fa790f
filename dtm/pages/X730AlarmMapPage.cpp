// The alarm mapping page: the four FD_*_MAP words as 72 check boxes.
#include "dtm/pages/X730AlarmMapPage.h"

#include "platform/mfc/ddx.h"

namespace {

// Each map has a block of 20 ids, of which the first 18 are check boxes. The last box is map 4,
// row 17: 4230 + 60 + 17 = 4307.
constexpr int idcFirstBox = 4230;
constexpr int idcLastBox = 4307;
constexpr int idcPageState = 4348;
constexpr int kMapIcons[CX730AlarmMapPage::kMaps] = {4249, 4269, 4289, 4309};
constexpr const char* kMapParameters[CX730AlarmMapPage::kMaps] = {"FD_FAIL_MAP", "FD_OFFSPEC_MAP", "FD_MAINT_MAP",
                                                                  "FD_CHECK_MAP"};

}  // namespace

BEGIN_MESSAGE_MAP(CX730AlarmMapPage, CX730ConfigPage)
ON_CONTROL_RANGE(BN_CLICKED, idcFirstBox, idcLastBox, &CX730AlarmMapPage::OnClickMapBox)
END_MESSAGE_MAP()

CX730AlarmMapPage::CX730AlarmMapPage(CQLM730Doc* doc) : CX730ConfigPage(doc, kDialogId), m_nChecked{}, m_ulMap{} {}

CX730AlarmMapPage::~CX730AlarmMapPage() = default;

const char* CX730AlarmMapPage::MapParameter(int map)
{
    return map >= 1 && map <= kMaps ? kMapParameters[map - 1] : "";
}

DWORD CX730AlarmMapPage::GetMap(int map) const
{
    return map >= 1 && map <= kMaps ? static_cast<DWORD>(m_ulMap[map - 1]) : 0;
}

void CX730AlarmMapPage::DoDataExchange(CDataExchange* pDX)
{
    CX730ConfigPage::DoDataExchange(pDX);
    for (int m = 1; m <= kMaps; ++m)
        for (int r = 0; r < kRows; ++r)
            DDX_Check(pDX, CheckBox(m, r), m_nChecked[m - 1][r]);
}

BOOL CX730AlarmMapPage::OnSetActive()
{
    const BOOL result = CX730ConfigPage::OnSetActive();
    // One answer governs all 72 boxes and is asked for again each time the page becomes active.
    const bool editable = GetPageState(idcPageState, "TB~OOS~AI~OOS~") != 0;
    for (int m = 1; m <= kMaps; ++m)
        for (int r = 0; r < kRows; ++r)
            EnableControl(CheckBox(m, r), editable);
    return result;
}

void CX730AlarmMapPage::SetValues()
{
    for (int m = 1; m <= kMaps; ++m) {
        // A 32-bit read takes the unsigned word by its bits.
        long word = 0;
        if (!GetDoc() || !GetDoc()->GetVariable(MapParameter(m), &word)) {
            ShowDocumentError();
            // A map that cannot be read keeps its previous word and boxes, while the remaining
            // maps are still loaded.
            continue;
        }
        m_ulMap[m - 1] = static_cast<DWORD>(word);
        for (int r = 0; r < kRows; ++r)
            m_nChecked[m - 1][r] = (static_cast<DWORD>(word) & RowMask(r)) ? 1 : 0;
    }
    ShowMembers();
}

void CX730AlarmMapPage::UpdateDocument()
{
    if (!HasWindow())
        return;
    // The boxes must be taken from the window first, because ComposeMap reads only m_nChecked.
    TakeMembers();
    for (int m = 1; m <= kMaps; ++m) {
        m_ulMap[m - 1] = ComposeMap(m);
        if (!GetDoc() || !GetDoc()->SetVariable(MapParameter(m), m_ulMap[m - 1]))
            ShowDocumentError();
    }
}

void CX730AlarmMapPage::ResetPageParamIcon()
{
    // The map number is the element id, the same one RebuildMap marks after a click.
    for (int m = 1; m <= kMaps; ++m)
        AddElement(m, kMapIcons[m - 1], CComVariant(static_cast<ULONG>(m_ulMap[m - 1])), MapParameter(m));
    ResetElementIcon(0);
}

DWORD CX730AlarmMapPage::ComposeMap(int map) const
{
    DWORD word = 0;
    // Rows 0, 3 and 17 checked give 0x1 | 0x8 | 0x80000000 = 0x80000009.
    for (int r = 0; r < kRows; ++r)
        if (m_nChecked[map - 1][r])
            word |= RowMask(r);
    return word;
}

void CX730AlarmMapPage::RebuildMap(int map)
{
    if (map < 1 || map > kMaps)
        return;
    TakeMembers();
    m_ulMap[map - 1] = ComposeMap(map);
    // The limits span the whole unsigned 32-bit range, because row 17 sets the top bit.
    ValidateText(-map, m_ulMap[map - 1], 0, 0xFFFFFFFF);
    SetElementIcon(map);
}

void CX730AlarmMapPage::OnClickMapBox(UINT id)
{
    const int offset = static_cast<int>(id) - idcFirstBox;
    // The handler's range also covers the unused ids between the blocks, which this test drops. Id
    // 4271 has offset 41, so row 1 of map 3; id 4249 has offset 19 and is ignored.
    if (offset % 20 < kRows)
        RebuildMap(offset / 20 + 1);
}
