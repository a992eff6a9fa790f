// The configuration page "Sensor" of the two sensor variants: the sensor type, the measuring
// task, the upper sensor limit with its unit and the sensor's construction data, every value
// held in the records of the page's parameter table.
//
// A page made while the factory tree is closed lets the engineer change only the measuring
// task; one made while it is open the construction data too. The sensor type, the limit and
// its unit are shown only: the page never writes them. The page writes its editable rows on
// apply also when its window was never made, and shows no error for its reads and writes.
#pragma once

#include "dtm/pages/X730ConfigPage.h"
#include "dtm/pages/X730ParamTable.h"

namespace OrvFDT {
class DTMPOStyleGuideDlg;
}
class QLM730POOCX;

class CX730SensorPage : public CX730ConfigPage {
public:
    // Rows of both tables.
    enum Row : int { rowSensorType = 0, rowMeasuringTask = 1, rowUpperLimit = 2, rowLimitUnit = 3, rowFirstConstruction = 4 };

    ~CX730SensorPage() override;

    // The limit given by the factory configuration: shown from now on, in place of the
    // document's USL, also by later SetValues. The lower limit is not used.
    void SetUpperSensorLimit(float upperLimit, float lowerLimit);

    BOOL OnSetActive() override;
    void SetValues() override;
    void UpdateDocument() override;
    void ResetPageParamIcon() override;

    // The records, in row order.
    const CDisplayCtrlTable& Rows() const { return m_rows; }
    int ForcedMode() const { return m_nForcedMode; }
    bool KeepsUpperLimit() const { return m_bKeepLimit != 0; }

protected:
    // 'firstIcon': the icon of row 0; the limit and its unit share the icon of row 2, the
    // rows after them take the next ones.
    CX730SensorPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host, bool editable, UINT dlgId,
                    const PageDescriptorRow* table, int firstIcon);

    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnSelchangeSensorType();
    afx_msg void OnSelchangeMeasuringTask();
    afx_msg void OnChangeUpperSensorLimit();
    afx_msg void OnSelchangeUslUnit();
    afx_msg void OnSelchangeConstruction(UINT ctrlId);

private:
    int SensorCode() const;
    // The measuring task is editable wherever it applies; every other row takes the page's
    // forced mode.
    int ModeOfRow(int row) const { return row == rowMeasuringTask ? CDisplayCtrlRecord::modeEditable : m_nForcedMode; }
    int Ctrl(int row) const { return m_rows[row].GetCtrlId(); }
    int Icon(int row) const { return m_nFirstIcon + (row <= rowUpperLimit ? row : row - 1); }
    // Registers the coded lists of the measuring task and the limit unit with the document's
    // presentation object.
    void RegisterTokenLists();

    CDisplayCtrlTable m_rows;
    QLM730POOCX* m_pPO;
    int m_bKeepLimit;
    int m_nForcedMode;
    int m_nFirstIcon;
};

// The page of sensor type code 12.
class CX730SASensorPage : public CX730SensorPage {
public:
    static constexpr UINT kDialogId = 1018;
    CX730SASensorPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host, bool editable);

protected:
    DECLARE_MESSAGE_MAP()
};

// The page of sensor type code 18.
class CX730SBSensorPage : public CX730SensorPage {
public:
    static constexpr UINT kDialogId = 1020;
    CX730SBSensorPage(CQLM730Doc* doc, OrvFDT::DTMPOStyleGuideDlg* host, bool editable);

protected:
    DECLARE_MESSAGE_MAP()
};
