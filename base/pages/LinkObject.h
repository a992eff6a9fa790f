// The link-object list of a FOUNDATION Fieldbus device: one grid row per link object with its
// number, service operation, local and remote index, VCR number and stale count limit. An
// index that names a block parameter shows as block and parameter name. The service
// operations go to the framework, which reads them cyclically and then refreshes the page.
#pragma once

#include <list>

#include "base/pages/GridListPage.h"

class CLinkObject : public CGridListPage {
public:
    explicit CLinkObject(OrvFDT::FDTXmtrDoc* doc);
    ~CLinkObject() override;

    void SetValues() override;
    std::list<CString> GetStatusParameters() override { return m_statusParameters; }

    // Writes rows 1 to count; with initial not 0 the index cells are computed from 0 instead
    // of the device values.
    void SetLinkObjects(int count, int initial);
    // The text of an index cell: kind 1 local index, 2 remote index, 3 VCR number, 4 stale
    // count limit.
    CString GetIndexAsString(int serviceOperation, int kind, int value);

    int GetLinkObjectCount() const { return m_nLinkObjects; }

protected:
    void InitGrid() override;
    void LayoutColumns(int width) override;

private:
    std::list<CString> m_statusParameters;
    int m_nLinkObjects = 0;
};
