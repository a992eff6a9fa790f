// The parameter list: every parameter of the business object in one grid row, with its actual,
// device, stored and template values, unit, description and download behaviour. Missing
// device or stored values, and a template that differs from the actual value, are marked in
// light yellow; writable parameters get a marker of their inheritance state. The table is
// built when the page opens; afterwards single rows follow OnParamChangedPO.
#pragma once

#include "base/pages/GridListPage.h"

class CParameterList : public CGridListPage {
public:
    explicit CParameterList(OrvFDT::FDTXmtrDoc* doc);
    ~CParameterList() override;

    void SetValues() override;
    // Refreshes the value cells of the first row whose name (column 1) equals 'name' exactly;
    // only the name is used.
    void OnParamChangedPO(LPWSTR name, databaseSource source, VARIANT value, LPWSTR storageStatusText,
                          paramStatus storageStatus, LPWSTR deviceStatusText, paramStatus deviceStatus) override;

    bool IsEditingEnabled() const { return m_bEditingEnabled; }

protected:
    void InitGrid() override;
    void LayoutColumns(int width) override;
    void SetPrintWidths() override;
    // The screen widths come back after printing.
    void OnPrintDone(UINT code, IDispatch* grid) override;

private:
    void ApplyMarker(double row, ULONG marker);
    // Columns 4 to 6 of a row: device, stored and template values.
    void WriteValueColumns(const BOAccess& bo, BSTR name, double row, const CString& actual);

    bool m_bEditingEnabled = false;
};
