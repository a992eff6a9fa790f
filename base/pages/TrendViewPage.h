// The trend view: a diagnosis page that records the device's cyclically read measured values
// as curves over time (UTC) on a trend chart control it creates itself. The engineer clears
// the recording, resets the zoom, puts up to two pictures of the chart into the device report,
// and saves, loads and exports recordings (.TRD files and tab-separated text).
//
// Which values become curves, with their ranges and units, the page asks of the business
// object; at most ten curves, and no more than the chart holds. The framework reads the
// page's parameters cyclically and then calls SetValues, which appends one sample per curve.
#pragma once

#include <list>
#include <memory>
#include <utility>

#include "OrvFdt2.h"
#include "base/pages/TrendViewer.h"
#include "framework/po/dtmpostatusdlg.h"
#include "platform/com/datetime.h"
#include "platform/mfc/file.h"

namespace OrvFDT {
class DTMPO;
}

class CTrendViewPage : public OrvFDT::DTMPOStatusDlg {
public:
    // What InitTrend sets up.
    enum eSetting {
        settingChart = 0,     // the chart's look
        settingTimeAxis = 1,  // a time axis
        settingCurve = 2,     // a curve with its value scale
    };
    static constexpr int kMaxCurves = 10;
    static constexpr int kChartId = 1001;
    static constexpr int kDialogId = 285;

    explicit CTrendViewPage(OrvFDT::FDTXmtrDoc* doc);
    ~CTrendViewPage() override;

    BOOL OnInitDialog() override;
    void SetValues() override;
    std::list<CString> GetStatusParameters() override { return m_TrendParams; }

    void InitTrend(eSetting setting, int index, LPCTSTR text, LPCTSTR curveText, double minimum, double maximum,
                   double shownMinimum, double shownMaximum);
    void InitEnvrionment();
    // Disables the value scale and the curve of every index from the curve count up to the
    // chart's highest index.
    void DisableUnusedCurves();
    // The current system time in UTC.
    COleDateTime CurrentTime();

    // ---- the trend file and the text export on an open file; the handlers of the buttons
    // choose and open the file. An archive or file error is thrown (CException*).
    void SaveTrendFile(CFile& file);
    // Returns 0, or the message id of a refused format word (102) or version (103).
    UINT LoadTrendFile(CFile& file);
    void ExportTrendFile(CFile& file);

    // ---- for inspection
    CTrendViewer* GetTrendViewer() const { return m_pTrendViewer.get(); }
    int GetCurveCount() const { return m_nCurves; }
    bool IsRecording() const { return m_bRecording; }
    const CString& GetFileBaseName() const { return m_strFileName; }
    const CString& GetDeviceType() const { return m_strDevType; }
    const CString& GetDataFolder() const { return m_strDataPath; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnClickedLoad();
    afx_msg void OnClickedSave();
    afx_msg void OnClickedExport();
    afx_msg void OnClickedClear();
    afx_msg void OnClickedUnzoom();
    afx_msg void OnClickedAddToReport();
    afx_msg void OnSize(UINT nType, int cx, int cy);

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    // The objects of curve, value scale, time axis and their ranges (null without a chart).
    LPDISPATCH Curve(int index);
    LPDISPATCH Data(int index);
    LPDISPATCH YScale(int index);
    LPDISPATCH XScale(int index);
    // The business object (released by the caller), or null.
    IDtmOrvBO* BusinessObject() const;
    void ShowFrameworkError();
    // The message of a resource string through the frame's user dialog.
    void ShowMessage(UINT id);
    void ShowMessage(const CString& text);
    // The common start of the file handlers: false, with message 119, when the presentation
    // object does not allow the page's own dialogs.
    bool MayOpenDialogs();
    // Runs a file dialog whose buffer takes the whole initial name; false when it was
    // cancelled (message 105 with 'invalidArgument' for an invalid name).
    bool ChooseFile(BOOL open, LPCTSTR defExt, const CString& initialName, DWORD flags, const CString& filter,
                    const CString& title, const CString& invalidArgument, CString& path);
    // Empties the curves and starts the recording again (the measurement resumed) or stops it
    // (paused).
    void ClearCurves(bool record);
    // Creates the chosen file and writes it with SaveTrendFile or ExportTrendFile (message 106
    // when it cannot be created; a file that cannot be written keeps what it held).
    void WriteChosenFile(const CString& path, void (CTrendViewPage::*write)(CFile&));
    // The chart's samples: N stamps of curve 0 and each curve's N values, padded with gaps.
    void ReadSamples(std::vector<double>& stamps, std::vector<std::vector<double>>& values);

    std::unique_ptr<CTrendViewer> m_pTrendViewer;
    int m_nCurves = 0;
    std::list<CString> m_TrendParams;
    CString m_strDataPath;
    CString m_strFileName;
    CString m_strDevType;
    bool m_bRecording = true;
    OrvFDT::DTMPO* m_pPO = nullptr;
    CString m_strOCXId;
    COleDateTime m_TimeStart;
    COleDateTime m_TimeEnd;
    std::pair<double, double> m_ZoomReset[kMaxCurves] = {};
};
