// The trend view's files: the trend file (.TRD), an archive stream of what the chart shows,
// and its tab-separated text export.
//
// The trend file, little-endian: u16 1, u16 2, the file base name and the device type as
// archive strings, u16 C curves, the time axis's shown part (two doubles), C records of a
// label (archive string), the shown part of its scale (two doubles) and the curve's visible
// flag (i32), u32 N, N time stamps (doubles), then C blocks of N values, curve by curve.
// Archive strings are written in their single-byte form only; both forms are read.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/pages/TrendViewPage.h"
#include "framework/po/dtmpo.h"
#include "framework/document/fdtxmtrdoc.h"
#include "platform/com/combstr.h"
#include "platform/mfc/archive.h"
#include "platform/mfc/commondialogs.h"
#include "platform/mfc/messagebox.h"
#include "platform/win32/platlog.h"

namespace {

constexpr WORD kFormatWord = 1;
constexpr WORD kFormatVersion = 2;
constexpr const char* kTrendFilter = "Trend File (*.TRD)|*.trd||";
// The file dialogs take names as long as the file system's paths.
constexpr size_t kPathBuffer = 4096;

// A string in the archive's single-byte form (code page 1252; characters it lacks become '?').
void WriteArchiveString(CArchive& ar, const CString& text)
{
    const std::string bytes = text.ToCp1252();
    const size_t n = bytes.size();
    if (n < 0xFF) {
        ar << static_cast<BYTE>(n);
    } else if (n < 0xFFFE) {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(n);
    } else {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(n);
    }
    ar.Write(bytes.data(), static_cast<UINT>(n));
}

// What is left of a file read through an archive.
ULONGLONG BytesLeft(CArchive& ar, CFile& file)
{
    ar.Flush();
    const ULONGLONG length = file.GetLength();
    const ULONGLONG position = file.GetPosition();
    return length > position ? length - position : 0;
}

// Whether a printf format takes exactly the arguments 'kinds' names, in order: i an int, f a
// double, s a text. No widths or precisions from arguments, no length modifiers.
bool FormatTakes(const char* format, const char* kinds)
{
    const char* kind = kinds;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        if (*++p == '%')
            continue;
        p += std::strspn(p, "-+ #0");
        p += std::strspn(p, "0123456789");
        if (*p == '.')
            p += 1 + std::strspn(p + 1, "0123456789");
        if (!*p)
            return false;
        const char wanted = std::strchr("diouxXc", *p) ? 'i' : std::strchr("fFeEgG", *p) ? 'f' : *p == 's' ? 's' : 0;
        if (!wanted || *kind != wanted)
            return false;
        ++kind;
    }
    return *kind == 0;
}

// A resource format filled in with printf conventions. A format whose conversions do not take
// these arguments (a faulty translation) is used as it stands.
CString FormatResource(UINT id, const char* kinds, ...)
{
    CString format;
    format.LoadString(id);
    if (!FormatTakes(format.GetString(), kinds)) {
        orvplat::LogFormat("string %u does not take the arguments %s; it is used unformatted", id, kinds);
        return format;
    }
    CString text;
    va_list args;
    va_start(args, kinds);
    text.FormatV(format.GetString(), args);
    va_end(args);
    return text;
}

// Single-byte text into a file, written in blocks rather than line by line.
class TextWriter {
public:
    explicit TextWriter(CFile& file) : m_file(file) {}
    void Add(const CString& text)
    {
        m_buffer += text.ToCp1252();
        if (m_buffer.size() >= kBlock)
            Flush();
    }
    void Flush()
    {
        m_file.Write(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
        m_buffer.clear();
    }

private:
    static constexpr size_t kBlock = 1 << 16;
    CFile& m_file;
    std::string m_buffer;
};

// The doubles of an array a chart answered, at most 'count'.
std::vector<double> DoublesOf(const VARIANT& v, size_t count)
{
    std::vector<double> out;
    if (v.vt != (VT_ARRAY | VT_R8) || !v.parray)
        return out;
    LONG low = 0, high = -1;
    SafeArrayGetLBound(v.parray, 1, &low);
    SafeArrayGetUBound(v.parray, 1, &high);
    const size_t n = high >= low ? static_cast<size_t>(high - low) + 1 : 0;
    double* data = nullptr;
    if (FAILED(SafeArrayAccessData(v.parray, reinterpret_cast<void**>(&data))))
        return out;
    out.assign(data, data + std::min(n, count));
    SafeArrayUnaccessData(v.parray);
    return out;
}

// The class library's report of a failed file or archive operation.
void Report(CException* e)
{
    AfxMessageBox(e->GetMessage(), MB_OK | MB_ICONERROR);
    e->Delete();
}

}  // namespace

// ---- messages and dialogs -----------------------------------------------------------------------

void CTrendViewPage::ShowMessage(const CString& text)
{
    OrvFDT::DTMPO* po = m_pPO ? m_pPO : GetXmtrDoc()->GetPO();
    if (po)
        po->IFdtDialog_UserDialog(text, 0);
    else
        AfxMessageBox(text, MB_OK);
}

void CTrendViewPage::ShowMessage(UINT id)
{
    CString text;
    text.LoadString(id);
    ShowMessage(text);
}

bool CTrendViewPage::MayOpenDialogs()
{
    OrvFDT::DTMPO* po = m_pPO ? m_pPO : GetXmtrDoc()->GetPO();
    if (po && po->privatedialogenabled())
        return true;
    ShowMessage(119);
    return false;
}

bool CTrendViewPage::ChooseFile(BOOL open, LPCTSTR defExt, const CString& initialName, DWORD flags,
                                const CString& filter, const CString& title, const CString& invalidArgument,
                                CString& path)
{
    CFileDialog dialog(open, defExt, nullptr, flags, filter, this);
    // A buffer of the dialog's own would cut a long initial name.
    std::vector<char> buffer(std::max<size_t>(initialName.GetByteLength() + 1, kPathBuffer), '\0');
    std::memcpy(buffer.data(), initialName.GetString(), initialName.GetByteLength());
    dialog.m_ofn.lpstrFile = buffer.data();
    dialog.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    if (!title.IsEmpty())
        dialog.m_ofn.lpstrTitle = title.GetString();
    if (dialog.DoModal() != IDOK) {
        if (CommDlgExtendedError() == FNERR_INVALIDFILENAME)
            ShowMessage(FormatResource(105, "s", invalidArgument.GetString()));
        return false;
    }
    path = dialog.GetPathName();
    return true;
}

// ---- the chart's samples ------------------------------------------------------------------------

void CTrendViewPage::ReadSamples(std::vector<double>& stamps, std::vector<std::vector<double>>& values)
{
    CTrendData first(Data(0));
    const LONG count = std::max<LONG>(first.GetXDataCount(), 0);
    VARIANT answer;
    VariantInit(&answer);
    first.GetXData(0, &answer, count);
    stamps = DoublesOf(answer, static_cast<size_t>(count));
    VariantClear(&answer);
    // The file holds as many stamps as the chart gave, and every curve that many values.
    const LONG n = static_cast<LONG>(stamps.size());
    values.assign(static_cast<size_t>(std::max(m_nCurves, 0)), {});
    for (int i = 0; i < m_nCurves; ++i) {
        CTrendData data(Data(i));
        VARIANT unused;
        VariantInit(&unused);
        data.GetYData(0, &answer, &unused, 0, n);
        values[i] = DoublesOf(answer, stamps.size());
        values[i].resize(stamps.size(), std::numeric_limits<double>::quiet_NaN());
        VariantClear(&answer);
        VariantClear(&unused);
    }
}

// ---- the trend file -----------------------------------------------------------------------------

void CTrendViewPage::SaveTrendFile(CFile& file)
{
    CArchive ar(&file, CArchive::store);
    ar << kFormatWord << kFormatVersion;
    WriteArchiveString(ar, m_strFileName);
    WriteArchiveString(ar, m_strDevType);
    ar << static_cast<WORD>(m_nCurves);
    CTrendXScale axis(XScale(0));
    CTrendRange time(axis.GetRange());
    ar << time.GetActualMin() << time.GetActualMax();
    for (int i = 0; i < m_nCurves; ++i) {
        CTrendYScale scale(YScale(i));
        WriteArchiveString(ar, scale.GetText());
        CTrendRange range(scale.GetRange());
        ar << range.GetActualMin() << range.GetActualMax();
        CTrendCurve curve(Curve(i));
        ar << static_cast<int>(curve.GetVisible());
    }
    std::vector<double> stamps;
    std::vector<std::vector<double>> values;
    ReadSamples(stamps, values);
    ar << static_cast<DWORD>(stamps.size());
    for (double t : stamps)
        ar << t;
    for (const std::vector<double>& curve : values)
        for (double v : curve)
            ar << v;
    ar.Close();
}

UINT CTrendViewPage::LoadTrendFile(CFile& file)
{
    ClearCurves(false);
    CArchive ar(&file, CArchive::load);
    WORD format = 0, version = 0;
    ar >> format;
    if (format != kFormatWord)
        return 102;
    ar >> version;
    if (version != kFormatVersion)
        return 103;
    ar >> m_strFileName;
    ar >> m_strDevType;
    CString caption;
    AfxFormatString2(caption, 104, m_strDevType.GetString(), m_strFileName.GetString());
    if (m_hWnd)
        SetWindowText(caption + " " + file.GetFilePath());

    // The curves beyond what the page and the chart hold are read and dropped.
    WORD count = 0;
    ar >> count;
    const int chartCurves = m_pTrendViewer ? m_pTrendViewer->GetCurves() + 1 : 0;
    m_nCurves = std::min({static_cast<int>(count), static_cast<int>(kMaxCurves), std::max(chartCurves, 0)});
    DisableUnusedCurves();

    double from = 0, to = 0;
    ar >> from >> to;
    CTrendXScale axis(XScale(0));
    CTrendRange time(axis.GetRange());
    time.SetActualMin(from);
    time.SetActualMax(to);

    for (int i = 0; i < count; ++i) {
        CString label;
        double shownMin = 0, shownMax = 0;
        int visible = 0;
        if (i >= m_nCurves) {
            ar >> label >> shownMin >> shownMax >> visible;
            continue;
        }
        CTrendCurve curve(Curve(i));
        CTrendYScale scale(YScale(i));
        curve.SetEnabled(TRUE);
        scale.SetEnabled(TRUE);  // an earlier load may have disabled it
        ar >> label;
        scale.SetText(label);
        ar >> shownMin >> shownMax;
        CTrendRange range(scale.GetRange());
        range.SetActualMin(shownMin);
        range.SetActualMax(shownMax);
        ar >> visible;  // every loaded curve is shown
        curve.SetVisible(TRUE);
    }

    DWORD n = 0;
    ar >> n;
    // Not even the stamps are there: the count is damaged.
    if (8ULL * n > BytesLeft(ar, file))
        AfxThrowArchiveException(CArchiveException::endOfFile, file.GetFilePath());
    CTrendData stamps(Data(0));
    for (DWORD k = 0; k < n; ++k) {
        double t = 0;
        ar >> t;
        stamps.SetXValue(t);
    }
    for (int i = 0; i < count; ++i) {
        CTrendData data(i < m_nCurves ? Data(i) : nullptr);
        for (DWORD k = 0; k < n; ++k) {
            double v = 0;
            ar >> v;
            if (data.m_lpDispatch)
                data.SetYValue(v);
        }
    }
    ar.Close();
    return 0;
}

// ---- the text export ----------------------------------------------------------------------------

void CTrendViewPage::ExportTrendFile(CFile& file)
{
    TextWriter out(file);
    out.Add(FormatResource(117, "ii", static_cast<int>(kFormatWord), static_cast<int>(kFormatVersion)));
    out.Add(FormatResource(110, "s", m_strFileName.GetString()));
    out.Add(FormatResource(111, "s", m_strDevType.GetString()));
    out.Add(FormatResource(112, "i", m_nCurves));
    CTrendXScale axis(XScale(0));
    CTrendRange time(axis.GetRange());
    out.Add(FormatResource(113, "f", time.GetActualMin()));
    out.Add(FormatResource(114, "f", time.GetActualMax()));
    std::vector<CString> labels;
    for (int i = 0; i < m_nCurves; ++i) {
        CTrendYScale scale(YScale(i));
        labels.push_back(scale.GetText());
        CTrendRange range(scale.GetRange());
        const double shownMin = range.GetActualMin();
        const double shownMax = range.GetActualMax();
        CTrendCurve curve(Curve(i));
        out.Add(FormatResource(115, "isffi", i, labels.back().GetString(), shownMin, shownMax,
                               static_cast<int>(curve.GetVisible())));
    }
    CString line;
    line.LoadString(116);
    for (const CString& label : labels)
        line.AppendFormat("\t%s", label.GetString());
    line += "\r\n";
    out.Add(line);

    std::vector<double> stamps;
    std::vector<std::vector<double>> values;
    ReadSamples(stamps, values);
    for (size_t k = 0; k < stamps.size(); ++k) {
        // An invalid date gives -1 in every field.
        SYSTEMTIME t{};
        const bool valid = COleDateTime(stamps[k]).GetAsSystemTime(t);
        const auto field = [valid](WORD v) { return valid ? static_cast<int>(v) : -1; };
        line.Format("%4d\t%02d/%02d/%04d\t%02d:%02d:%02d", static_cast<int>(k), field(t.wMonth), field(t.wDay),
                    field(t.wYear), field(t.wHour), field(t.wMinute), field(t.wSecond));
        for (const std::vector<double>& curve : values)
            line.AppendFormat("\t%12.2f", curve[k]);
        line += "\r\n";
        out.Add(line);
    }
    out.Flush();
}

// ---- the buttons --------------------------------------------------------------------------------

void CTrendViewPage::WriteChosenFile(const CString& path, void (CTrendViewPage::*write)(CFile&))
{
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) {
        ShowMessage(106);
        return;
    }
    try {
        (this->*write)(file);
        file.Close();
    } catch (CException* e) {
        file.Abort();  // the file keeps what it held before
        Report(e);
    }
}

void CTrendViewPage::OnClickedSave()
{
    if (!m_pTrendViewer || !MayOpenDialogs())
        return;
    CString defaultPath;
    defaultPath.Format("%s\\trendview.%s.trd", m_strDataPath.GetString(), m_strFileName.GetString());
    CString path;
    if (!ChooseFile(FALSE, "TRD", defaultPath, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, kTrendFilter, CString(),
                    m_strFileName, path))
        return;
    WriteChosenFile(path, &CTrendViewPage::SaveTrendFile);
}

void CTrendViewPage::OnClickedLoad()
{
    if (!m_pTrendViewer || !MayOpenDialogs())
        return;
    CString initialName;
    initialName.Format("%s\\*.trd", m_strDataPath.GetString());
    CString path;
    if (!ChooseFile(TRUE, "TRD", initialName, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, kTrendFilter,
                    CString(), m_strFileName, path))
        return;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
        ShowMessage(101);
        return;
    }
    UINT refused = 0;
    try {
        refused = LoadTrendFile(file);
    } catch (CException* e) {
        // What was read stays on the chart.
        Report(e);
    }
    file.Abort();
    if (refused)
        ShowMessage(refused);
}

void CTrendViewPage::OnClickedExport()
{
    if (!m_pTrendViewer || !MayOpenDialogs())
        return;
    CString defaultPath;
    defaultPath.Format("%s\\trendview.%s.txt", m_strDataPath.GetString(), m_strFileName.GetString());
    CString title, text, all;
    title.LoadString(109);
    text.LoadString(107);
    all.LoadString(108);
    const CString filter = text + "|*.TXT|" + all + "|*.*||";
    CString path;
    if (!ChooseFile(FALSE, nullptr, defaultPath, OFN_HIDEREADONLY, filter, title, defaultPath, path))
        return;
    WriteChosenFile(path, &CTrendViewPage::ExportTrendFile);
}
