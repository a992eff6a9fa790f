// What every configuration page of the transmitter shares: the page base on the transmitter's
// document, the error display of failed document calls and the page's own errors, the
// protocol's sets (HART or FOUNDATION Fieldbus H1, asked of the document at each use), unit
// texts by code, and the window guards that let setters and SetValues work on members alone
// while the page has no window.
//
// Reads and writes go through the helpers below: a failure shows the error the document left
// pending at once and the page goes on; a failed read leaves the member as it was.
#pragma once

#include <vector>

#include "dtm/core/CQLM730Doc.h"
#include "framework/po/dtmpopropertypage.h"
#include "platform/mfc/cstring.h"

class CX730ConfigPage : public OrvFDT::DTMPOPropertyPage {
public:
    // Unit codes and coded lists of both protocol sets.
    static constexpr int kSpecialUnitHart = 253;
    static constexpr int kSpecialUnitFieldbus = 1999;
    static constexpr int kPercentUnitHart = 57;
    static constexpr int kPercentUnitFieldbus = 1342;
    static constexpr int kKilogramUnitHart = 61;
    static constexpr int kKilogramUnitFieldbus = 1088;
    static constexpr UINT kOutputUnitsHart = 27965;
    static constexpr UINT kOutputUnitsFieldbus = 27968;
    static constexpr UINT kInputUnitsHart = 27966;
    static constexpr UINT kInputUnitsFieldbus = 27969;
    static constexpr UINT kMeasuringTasksHart = 27804;
    static constexpr UINT kMeasuringTasksFieldbus = 27803;
    static constexpr UINT kSensorTypes = 27819;
    // The force of gravity where the document's GRAVITY is of no use, in m/s².
    static constexpr float kStandardGravity = 9.80665f;

    CQLM730Doc* GetDoc() const { return static_cast<CQLM730Doc*>(GetXmtrDoc()); }

    // The dialog's own start; it notes what the exact floats' edits show.
    BOOL OnInitDialog() override;

protected:
    // Caption 0, help id 0x20000 + the dialog id.
    CX730ConfigPage(CQLM730Doc* doc, UINT dlgId);

    // ---- protocol sets: every protocol but FOUNDATION Fieldbus H1 takes the HART set
    bool Fieldbus() const { return GetDoc() && GetDoc()->IsRunningWithFFh1(); }
    int SpecialUnitCode() const { return Fieldbus() ? kSpecialUnitFieldbus : kSpecialUnitHart; }
    int PercentUnitCode() const { return Fieldbus() ? kPercentUnitFieldbus : kPercentUnitHart; }
    int KilogramUnitCode() const { return Fieldbus() ? kKilogramUnitFieldbus : kKilogramUnitHart; }
    UINT OutputUnitList() const { return Fieldbus() ? kOutputUnitsFieldbus : kOutputUnitsHart; }
    UINT InputUnitList() const { return Fieldbus() ? kInputUnitsFieldbus : kInputUnitsHart; }
    UINT MeasuringTaskList() const { return Fieldbus() ? kMeasuringTasksFieldbus : kMeasuringTasksHart; }
    bool Connected() const { return GetDoc() && GetDoc()->ConnectedToXmtr(); }

    // ---- failures
    // Shows the error a failed document call left pending.
    void ShowDocumentError();
    // The page's own error: the message of that string id made the pending error and shown.
    void ShowOwnError(UINT messageId);

    // ---- document reads (false: the error is shown, the member keeps its value)
    bool Read(const char* name, float& member);
    bool Read(const char* name, BYTE& member);
    bool Read(const char* name, int& member);
    bool Read(const char* name, CString& member);
    // A unit or list code: int under FOUNDATION Fieldbus H1, a byte otherwise.
    bool ReadCode(const char* name, int& code);
    // The input range value at 100 %: PRIM_EU100 (with PRIM_EU0, which must read too) under
    // FOUNDATION Fieldbus H1, CONGAIN x 100 + CONOFFS otherwise; both reads must succeed.
    bool ReadInputRangeValue(float& value);
    // GRAVITY, or the standard gravity when it fails to read (the error is shown) or is not
    // above 0.
    float Gravity();

    // ---- document writes (false: the error is shown)
    bool Write(const char* name, float value);
    bool Write(const char* name, BYTE value);
    bool Write(const char* name, const CString& value);
    bool WriteCode(const char* name, int code);
    // Clears the change mark of a value the page computed itself.
    void Unmark(const char* name);

    // ---- texts
    static CString LoadText(UINT id);
    // The text of a code in a coded list; the special unit's text is the description
    // parameter instead (a failed read shows its error and leaves 'text' as it was).
    bool UnitText(int code, UINT listId, const char* descriptionName, CString& text);

    // ---- the window: each does nothing while the page has none
    bool HasWindow() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd); }
    // UpdateData(FALSE), then notes what the exact floats' edits show.
    void ShowMembers();
    // UpdateData(TRUE); an exact float whose edit still shows what ShowMembers put there keeps
    // the value it had then. FALSE without a window or when the exchange failed.
    BOOL TakeMembers();
    void EnableControl(int id, bool enable);
    void ShowControl(int id, bool show);
    void SetControlText(int id, const CString& text);
    void SetReadOnly(int id, bool readOnly);

    // A float member shown with fewer decimals than it holds, in the edit 'ctrlId': the value
    // goes back to the document as it was, not as rounded for the edit, unless the engineer
    // changed the edit's text.
    void ExactFloat(int ctrlId, float* member);

private:
    // After the members were shown: what each exact float's edit shows, for the value shown.
    void NoteExactFloats();

    struct ShownFloat {
        int ctrlId = 0;
        float* member = nullptr;
        bool noted = false;
        CString text;
        float value = 0.0f;
    };
    std::vector<ShownFloat> m_exactFloats;
};
