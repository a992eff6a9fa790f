// The device status list: one grid row per status entry of the business object (name, current
// and historical NE 107 severity, category, description, remedial action). Which optional
// columns show is read once, when the grid is set up; the device-status parameters go to the
// framework, which reads them cyclically and then refreshes the page.
#pragma once

#include <list>

#include "base/pages/GridListPage.h"

class CStatusList : public CGridListPage {
public:
    explicit CStatusList(OrvFDT::FDTXmtrDoc* doc);
    ~CStatusList() override;

    void SetValues() override;
    std::list<CString> GetStatusParameters() override { return m_statusParameters; }

    // The severity cell writer: "(%i) %s" with the severity's NE 107 label on its colour, black
    // text, locked.
    void SetCellStatusSeverity(double row, double column, eSeverityFlag severity);

    int HistoricalShown() const { return m_nHistorical; }
    int CategoryShown() const { return m_nCategory; }
    int DescriptionShown() const { return m_nDescription; }
    int ActionShown() const { return m_nAction; }

protected:
    void InitGrid() override;
    void LayoutColumns(int width) override;

private:
    std::list<CString> m_statusParameters;
    int m_nHistorical = 0;
    int m_nCategory = 0;
    int m_nDescription = 0;
    int m_nAction = 0;
};
