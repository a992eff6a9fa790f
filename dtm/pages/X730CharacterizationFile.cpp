/*
 * Moves one characterization curve between a page's Curve and a file on disk. SaveCurve and
 * LoadCurve settle the path, open the file and pass a CArchive to Store or Load, which alone know
 * the record layout, so those two must keep the same field order and widths. Failures are shown to
 * the engineer through the document's DTMPO and come back as false, while a cancelled dialog
 * returns false without a message.
 */
#include "dtm/pages/X730CharacterizationFile.h"

#include <cmath>
#include <cstring>

#include "base/pages/RegistryManagerAccess.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/po/dtmpo.h"
#include "platform/mfc/archive.h"
#include "platform/mfc/commondialogs.h"
#include "platform/mfc/file.h"

namespace chrfile {
namespace {

constexpr const char* kFilter = "Characterization Files (*.chr)|*.CHR||";
constexpr const char* kDefExt = "CHR";
constexpr const char* kDefaultFile = "characterization_QLM.chr";
constexpr const char* kPattern = "*.chr";

// Texts of the satellite.
constexpr UINT kIdsNoDialogLoad = 28561;
constexpr UINT kIdsCannotRead = 28562;
constexpr UINT kIdsNoDialogSave = 28563;  // followed by the path
constexpr UINT kIdsCannotWrite = 28564;

void Show(OrvFDT::FDTXmtrDoc* doc, const CString& text)
{
    if (OrvFDT::DTMPO* po = doc ? doc->GetPO() : nullptr)
        po->IFdtDialog_UserDialog(text, 0);
}

void Show(OrvFDT::FDTXmtrDoc* doc, UINT id)
{
    CString text;
    text.LoadString(id);
    Show(doc, text);
}

// A missing document or DTMPO counts as no dialogs allowed: SaveCurve then writes the default file
// and LoadCurve refuses.
bool PrivateDialogs(OrvFDT::FDTXmtrDoc* doc)
{
    OrvFDT::DTMPO* po = doc ? doc->GetPO() : nullptr;
    return po && po->privatedialogenabled();
}

// The folder's file; without a folder the name alone, never a path from the root.
CString FileIn(Variant variant, const char* name)
{
    const CString folder = COrvRegistryManager::GetFolder(variant == Variant::Hart ? COrvRegistryManager::folderLogfile
                                                                                   : COrvRegistryManager::folderAppData);
    return COrvRegistryManager::FolderFile(folder, name);
}

// The file dialog's choice; false when the engineer cancels.
bool Choose(bool open, const CString& initial, DWORD flags, CString& path)
{
    // The dialog appends the default extension when a name is typed without one.
    CFileDialog dialog(open ? TRUE : FALSE, kDefExt, initial.GetString(), flags, kFilter, nullptr);
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    return true;
}

}  // namespace

void Store(CArchive& ar, const Curve& curve, Variant variant)
{
    // One byte of type, then four bytes of count. Two points therefore make a HART file of 5 + 2 *
    // 5 = 15 bytes and a Fieldbus file of 5 + 2 * 8 = 21.
    ar << curve.type << static_cast<int>(curve.count);
    for (int k = 0; k < curve.count && k < kMaxPoints; ++k) {
        ar << curve.x[k];
        // The cast selects the one-byte overload of the archive; without it Y would take four
        // bytes and Load would read the following X from the wrong place.
        if (variant == Variant::Hart)
            ar << static_cast<signed char>(curve.y[k]);
        else
            ar << curve.y[k];
    }
}

bool Load(CArchive& ar, Variant variant, Curve& curve)
{
    Curve scratch;
    int count = 0;
    try {
        ar >> scratch.type >> count;
        // Tested before the loop because the count bounds the index into the 32 slots. Zero passes
        // and gives an empty curve.
        if (count < 0 || count > kMaxPoints)
            return false;
        scratch.count = count;
        for (int k = 0; k < count; ++k) {
            float x = 0.0f;
            ar >> x;
            if (!std::isfinite(x))
                return false;
            if (variant == Variant::Hart) {
                // Uses the page's own truncation to 1/256 steps: 127.9961 gives 32767 and passes,
                // 128.0 gives 32768 and is refused, -128.0 gives -32768 and passes.
                const float steps = std::trunc(x * 256.0f);
                if (steps < -32768.0f || steps > 32767.0f)
                    return false;
                signed char y = 0;
                ar >> y;
                scratch.y[k] = y;
            } else {
                float y = 0.0f;
                ar >> y;
                if (!std::isfinite(y))
                    return false;
                scratch.y[k] = y;
            }
            scratch.x[k] = x;
        }
    } catch (CException* e) {
        e->Delete();  // the file ends before its count
        return false;
    }
    curve = scratch;
    return true;
}

bool SaveCurve(OrvFDT::FDTXmtrDoc* doc, const Curve& curve, Variant variant)
{
    CString path = FileIn(variant, kDefaultFile);
    // The path is both the suggestion and the result; Choose assigns it only after OK.
    if (PrivateDialogs(doc)) {
        // No option flags: an existing file is replaced without a question.
        if (!Choose(false, path, 0, path))
            return false;
    } else {
        CString text;
        text.LoadString(kIdsNoDialogSave);
        Show(doc, text + path);
    }
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) {
        Show(doc, kIdsCannotWrite);
        return false;
    }
    try {
        CArchive ar(&file, CArchive::store, 4096);
        Store(ar, curve, variant);
        // Closing flushes the archive's 4096-byte buffer, so a full disk may show up only here. It
        // has to stay inside the try block and ahead of closing the file.
        ar.Close();
        file.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();  // the file keeps what it held before
        Show(doc, kIdsCannotWrite);
        return false;
    }
    return true;
}

bool LoadCurve(OrvFDT::FDTXmtrDoc* doc, Variant variant, Curve& curve)
{
    CString path = FileIn(variant, kPattern);
    if (!PrivateDialogs(doc)) {
        // The pattern is no file to open: "*.chr" may well name a real one.
        Show(doc, kIdsNoDialogLoad);
        Show(doc, kIdsCannotRead);
        return false;
    }
    // The flags make the dialog itself turn down a name that does not exist.
    if (!Choose(true, path, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, path))
        return false;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
        Show(doc, kIdsCannotRead);
        return false;
    }
    bool taken = false;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        taken = Load(ar, variant, curve);
        // The archive works on the file object, so it is closed while the file is still open.
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        taken = false;
    }
    // Abort closes the file without throwing, so it can stand outside the try block on both
    // outcomes; nothing was written that could be lost.
    file.Abort();
    if (!taken)
        Show(doc, kIdsCannotRead);
    return taken;
}

}  // namespace chrfile
