/*
 * Lists the link objects of a device in a grid, one row for each. InitGrid reads their count,
 * sizes the grid, fills the rows with index cells computed from 0 and collects the
 * ServiceOperation names for the framework. SetValues later rewrites the same rows from the device
 * values. Both go through SetLinkObjects, which reads each field by a name built from the link
 * number and leaves the wording of the index cells to GetIndexAsString, since their meaning
 * depends on the service operation.
 */
#include "base/pages/LinkObject.h"

#include <cstdint>

#include "framework/resources/tildelist.h"
#include "platform/com/comvariant.h"

namespace {

constexpr int kColumns = 6;
const char* const kTitles[kColumns] = {"Link", "Service Operation", "Local", "Remote", "VCR Number",
                                       "Stale Count Limit"};
constexpr int kServiceOperationTexts = 35058;
constexpr int kReserve = 98;
constexpr double kWeights[5] = {1, 1, 1, 1, 1};
const char kUndefined[] = "UNDEFINED";

// A value as an integer of the given width, by its bits as a device sends it; false when the
// value is no number.
bool IntegerOfWidth(const VARIANT& value, int bits, bool isSigned, int& out)
{
    CComVariant wide;
    if (FAILED(VariantChangeType(&wide, &value, 0, VT_I8)))
        return false;
    // Keeps only the low bits, so the sign extension of a wider type does not matter: -1 read as 8
    // unsigned bits is 255. With 16 signed bits, 0xFFFF has its top bit set and becomes 65535 -
    // 65536 = -1. The width must stay below 64 for the shift to be defined.
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    const uint64_t raw = static_cast<uint64_t>(wide.llVal) & mask;
    const bool negative = isSigned && (raw >> (bits - 1)) != 0;
    out = static_cast<int>(negative ? static_cast<int64_t>(raw) - static_cast<int64_t>(mask + 1)
                                    : static_cast<int64_t>(raw));
    return true;
}

struct Field {
    const char* name;
    int bits;
};
// The order is fixed by the kind numbers: kind k reads entry k - 1 and is shown in column k + 1.
const Field kFields[] = {{"LocalIndex", 16}, {"RemoteIndex", 16}, {"VCRNumber", 16}, {"StaleCountLimit", 8}};

CString FieldName(int link, const char* field)
{
    CString name;
    name.Format("LinkObject[%d].%s", link, field);
    return name;
}

}  // namespace

CLinkObject::CLinkObject(OrvFDT::FDTXmtrDoc* doc) : CGridListPage(doc, 288) {}

CLinkObject::~CLinkObject() = default;

void CLinkObject::InitGrid()
{
    Opening open(*this);
    if (!open)
        return;
    const BOAccess& bo = open.bo;
    CComVariant value;
    int count = 0;
    // Without a usable count the page returns before m_bGridReady is set.
    if (FAILED(bo->getParameterValue(bo.Ocx(), CComBSTR("_NumberOfLinkObjects"), &value)) ||
        !IntegerOfWidth(value, 16, true, count))
        return;
    // A negative count is no count of rows: nothing is listed.
    m_nLinkObjects = count < 0 ? 0 : count;

    m_grid.SetColumnCount(kColumns);
    m_grid.SetRowCount(m_nLinkObjects);
    BOOL optionC = TRUE, optionD = FALSE;
    m_grid.SetupOption(6, 6, &optionC, &optionD, FALSE);
    WriteTitles(kTitles, kColumns, 0);
    SetLinkObjects(m_nLinkObjects, 1);
    open.fill.Restore();

    // Link numbers start at 1, as the rows do, so the first name is
    // LinkObject[1].ServiceOperation.
    for (int i = 1; i <= m_nLinkObjects; ++i)
        m_statusParameters.push_back(FieldName(i, "ServiceOperation"));
    m_bGridReady = true;
}

void CLinkObject::SetValues()
{
    {
        UpdateSwitch fill(m_grid);
        SetLinkObjects(m_nLinkObjects, 0);
    }
    if (m_hWnd)
        UpdateData(FALSE);
}

void CLinkObject::SetLinkObjects(int count, int initial)
{
    BOAccess bo(m_pXmtrDoc);
    if (!bo)
        return;
    CString operations;
    operations.LoadString(kServiceOperationTexts);
    for (int i = 1; i <= count; ++i) {
        CString text;
        text.Format("%d", i);
        SetCellValue(i, 0, text, BACK_BUTTON_FACE, 0);

        CComVariant value;
        int operation = 0;
        if (FAILED(bo->getDeviceParameterValue(bo.Ocx(), CComBSTR(FieldName(i, "ServiceOperation")), &value)) ||
            !IntegerOfWidth(value, 8, false, operation))
            continue;  // the rest of the row keeps what it showed
        text = operation == 0 ? CString() : OrvFDT::ResourceTokenizerWithCode(operation, operations);
        SetCellValue(i, 1, text, BACK_IVORY, 0);

        for (int kind = 1; kind <= 4; ++kind) {
            const Field& field = kFields[kind - 1];
            CComVariant fieldValue;
            int number = 0;
            // The first field that fails ends the row: its cell and those to its right keep their
            // contents, and the next link goes on as usual.
            if (FAILED(bo->getDeviceParameterValue(bo.Ocx(), CComBSTR(FieldName(i, field.name)), &fieldValue)) ||
                !IntegerOfWidth(fieldValue, field.bits, false, number))
                break;
            // The device value is read in the initial pass too; only the number passed on is
            // replaced by 0.
            text = GetIndexAsString(operation, kind, initial ? 0 : number);
            SetCellValue(i, 1 + kind, text, BACK_IVORY, 0);
        }
    }
}

// Operation 0 gives an empty cell, 1 to 7 resolve the two indexes to names, 10 shows plain numbers
// except for the remote index, and other operations give UNDEFINED for every kind. So operation 10
// with kind 3 and value 5 gives "5", while kind 2 gives UNDEFINED.
CString CLinkObject::GetIndexAsString(int serviceOperation, int kind, int value)
{
    BOAccess bo(m_pXmtrDoc);
    if (!bo)
        return CString();
    const int s = serviceOperation;
    CString number;
    number.Format("%d", value);
    if (s == 0)
        return CString();
    if (s >= 1 && s <= 7) {
        if (kind == 3 || kind == 4)
            return number;
        if (kind != 1 && kind != 2)
            return kUndefined;
        CComBSTR blockName, paramName;
        VARIANT_BOOL found = VARIANT_FALSE;
        // The result is judged by the names alone; a block name that was not filled in leads to
        // the fallbacks below.
        bo->GetBlockParam(bo.Ocx(), value, &blockName, &paramName, &found);
        const CString block(blockName), param(paramName);
        if (!block.IsEmpty()) {
            CString text;
            text.Format("%s.%s", block.GetString(), param.GetString());
            return text;
        }
        // Operation 6 treats index 0 specially: without a block name the local cell reads "All
        // Alarms/Events" and the remote one UNDEFINED. Other values show the parameter name, even
        // an empty one, whereas the remaining operations replace an empty name by UNDEFINED.
        if (s == 6)
            return value == 0 ? CString(kind == 1 ? "All Alarms/Events" : kUndefined) : param;
        return param.IsEmpty() ? CString(kUndefined) : param;
    }
    if (s == 10)
        return kind == 1 || kind == 3 || kind == 4 ? number : CString(kUndefined);
    return kUndefined;
}

void CLinkObject::LayoutColumns(int width)
{
    SetWidth(0, 0, 80);
    // The five columns after the link number have equal weights; kWeights needs one entry for each
    // of them.
    SetWeightedWidths(1, kWeights, 5, width, kReserve, true);
}
