// The characterization curve file (.chr): the curve type, the point count and the points of
// one page, raw and little-endian with no header. HART and Beamlink2 records are an X float
// and a signed byte Y (5 bytes), FOUNDATION Fieldbus H1 records two floats (8 bytes); nothing
// in the file tells the variants apart.
//
// A file is read whole into a scratch curve and taken only when all of it is sound, so a
// refused file changes neither the page nor the document.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/win32/types.h"

class CArchive;
namespace OrvFDT {
class FDTXmtrDoc;
}

namespace chrfile {

enum class Variant { Hart, Fieldbus };

constexpr int kMaxPoints = 32;

struct Curve {
    BYTE type = 0;
    int count = 0;
    float x[kMaxPoints] = {};
    float y[kMaxPoints] = {};  // HART: the signed byte's value
};

// Writes the type, the count and the points 0 to count - 1.
void Store(CArchive& ar, const Curve& curve, Variant variant);
// Reads a file into 'curve' (slots from the count on zero). False, with 'curve' unchanged,
// for a file that ends early, a count outside 0 to 32, a value that is not finite, or a HART
// X whose 1/256 steps leave 16 bits.
bool Load(CArchive& ar, Variant variant, Curve& curve);

// The file dialogs and messages of the pages' Save and Load buttons. Save writes 'curve' to
// the file the engineer chooses (or the default file when the frame allows no dialogs of the
// DTM's own); false when nothing was written. Load reads the chosen file; true with 'curve'
// filled when one was taken.
bool SaveCurve(OrvFDT::FDTXmtrDoc* doc, const Curve& curve, Variant variant);
bool LoadCurve(OrvFDT::FDTXmtrDoc* doc, Variant variant, Curve& curve);

}  // namespace chrfile
