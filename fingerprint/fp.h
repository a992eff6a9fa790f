// Sensor fingerprint reader: reads one block of a ".cal" file, checks it, fits the
// compensation curves and hands back one of the device data images (setstrct.h).
//
// The reader keeps its state in the module (line buffer, token table, records and
// images); it serves one read at a time on one thread.
#pragma once

#include <cstdint>
#include <cstdio>

// Result codes of the reader. Warnings are FP_WARNING plus bits; they are collected,
// the read still succeeds and its image may be downloaded.
enum FpResult : int {
    FP_OK = 0,
    FP_ERR_MEMORY = 1,            // no memory for the working records (line of "END")
    FP_ERR_OPEN = 257,            // file cannot be opened (line 0)
    FP_ERR_EOF = 258,             // end of file before a block or before its "END" (last line + 1)
    FP_ERR_PASSES = 260,          // the two passes disagree on the number of TEMP or LIN lines
    FP_ERR_CHECKSUM = 513,        // a line's checksum does not match
    FP_ERR_TEMP_TOKENS = 514,     // a TEMP line without exactly six values
    FP_ERR_LIN_TOKENS = 515,      // a LIN line without exactly two values
    FP_ERR_TEMP_COUNT = 516,      // fewer than 2 or more than 5 TEMP lines (line of "END")
    FP_ERR_LIN_COUNT = 517,       // one or two LIN lines (line of "END")
    FP_ERR_POS_POINTS = 518,      // positive branch with fewer than 2 points after merging
    FP_ERR_NEG_POINTS = 519,      // negative branch with fewer than 2 points after merging
    FP_ERR_POS_NEGATIVE = 520,    // positive branch holds a negative position
    FP_ERR_NEG_POSITIVE = 521,    // negative branch holds a positive position
    FP_ERR_POS_START = 528,       // positive branch does not start at 0
    FP_ERR_POS_END = 529,         // positive branch does not end at +100
    FP_ERR_NEG_START = 530,       // negative branch does not start at 0
    FP_ERR_NEG_END = 531,         // negative branch does not end at -100
    FP_ERR_MIXED_BRANCH = 532,    // with two branches, one holds positive and negative positions
    FP_ERR_BRANCH_POINTS = 533,   // a branch holds more than 30 points after merging (line 0)
    FP_ERR_LINE_TOKENS = 534,     // a line holds more than 64 tokens (line of that line)
    // A curve fit failed, a span or reference is zero, or a number of the records or of an
    // image (in single precision) is not finite; no image is handed out.
    FP_ERR_FIT = 769,
    FP_ERR_TEMP_RANGE = 770,      // a temperature does not fit its image field
    FP_ERR_POS_SPAN_RANGE = 771,  // a positive span code does not fit its image field
    FP_ERR_NEG_SPAN_RANGE = 772,  // a negative span code does not fit its image field
    FP_ERR_OFFSET_RANGE = 773,    // an offset code does not fit its image field

    FP_WARNING = 0x8000,
    FP_WARN_NI100 = 0x0001,       // a base resistance differs from the mean by more than 3 ohm
    FP_WARN_POS_SPAN = 0x0002,    // positive span below 0.00135
    FP_WARN_POS_RATIO = 0x0004,   // output at +100 % / reference below 0.00145
    FP_WARN_NEG_SPAN = 0x0008,    // negative span below 0.00135
    FP_WARN_NEG_RATIO = 0x0010,   // output at -100 % / reference above -0.00145
    FP_WARN_OFFSET = 0x0020,      // |offset ratio| above 0.0005
    // The last DEBUG line names no file, a name that is not a bare file name (it holds a
    // folder separator or is "." or ".."), the fingerprint file itself or another ".cal" file
    // of its folder (in any case); no report is written.
    FP_WARN_DEBUG_NAME = 0x0040,
    // The last DEBUG line's name is longer than 511 characters; no report is written.
    FP_WARN_DEBUG_NAME_LENGTH = 0x0080,
};

// Data types: which image fp_read_fingerprint returns and in which byte order.
enum FpDataType : int {
    FP_TYPE_FLOAT_1 = 1,     // float image, most significant byte first
    FP_TYPE_FLOAT_2 = 2,     // float image, most significant byte first
    FP_TYPE_PARAM = 4,       // parameter image, most significant byte first
    FP_TYPE_EEPROM = 8,      // EEPROM image, most significant byte first
    FP_TYPE_FLOAT_HOST = 16  // float image in host order
};

constexpr int FP_MAX_TEMPS = 5;
constexpr int FP_MAX_BRANCH_POINTS = 30;
constexpr int FP_LINE_SIZE = 1024;        // a line holds at most 1,023 bytes
constexpr int FP_MAX_TOKENS = 64;
constexpr int FP_DEBUG_NAME_SIZE = 512;   // debug file names of up to 511 characters

// New-style compensation data (feeds the float image).
struct FpNewData {
    uint8_t count;                 // temperature points, 2 to 5
    double temp[FP_MAX_TEMPS];     // ascending; entries beyond count are not written
    // Per temperature point: negative-branch c3, c2, c1, offset ratio, positive-branch c3, c2, c1.
    double coeff[FP_MAX_TEMPS][7];
    double ni100R;                 // mean Ni100 base resistance in ohm
    double posSpan[FP_MAX_TEMPS];
    double negSpan[FP_MAX_TEMPS];
};

// Old-style compensation data over five fixed slots (feeds the parameter and EEPROM images).
struct FpOldData {
    uint8_t count;                 // always 5
    double temp[FP_MAX_TEMPS];
    double offset[FP_MAX_TEMPS];   // output at 0 % / reference
    double posRatio[FP_MAX_TEMPS]; // output at +100 % / reference
    double negRatio[FP_MAX_TEMPS]; // output at -100 % / reference
    double kP[4];                  // positive-branch error coefficients k0..k3
    double kN[4];                  // negative-branch error coefficients k0..k3
    double ni100Mult;              // mean base resistance / 100
};

// One linearity point: position in percent, output, fit weight.
struct FpLinPoint {
    double x;
    double y;
    double w;
};

// Reads the first block of fileName (or the first whose SENSOR_IDENT line names
// sensorIdent), validates and fits it, builds all images and sets *image to the one of
// dataType. *lineNumber receives the line of the finding, 0 where it refers to none.
// *image is set for results 0, warnings and 770 to 773 of a known data type; it points
// into module storage that stays valid until the next read. A DEBUG line's report is
// written into the folder of fileName.
int fp_read_fingerprint(const char* fileName, const char* sensorIdent, unsigned char** image,
                        int dataType, int* lineNumber);

// Reads the next non-comment line, verifies its checksum and fills the token table.
// Result: 0, FP_ERR_EOF, FP_ERR_CHECKSUM or FP_ERR_LINE_TOKENS.
int fp_read_line(FILE* file);
// Positions the file after the "BEGIN" line of the selected block (sensorIdent may be
// null) and returns that position in *offset. Result: 0 or an error of fp_read_line.
int fp_find_block(FILE* file, const char* sensorIdent, long* offset);
// Parses the block found at offset into the records; debugName (FP_DEBUG_NAME_SIZE bytes)
// receives the bare file name of the last DEBUG line, or "" when there is none or it was
// refused. Result: 0, warnings (FP_WARNING and above) or an error code.
int fp_parse_block(FILE* file, long offset, FpNewData* newData, FpOldData* oldData, char* debugName);

// Tokens of the last line read: fp_token_count() counts all of them, fp_data_token_count()
// those without the checksum token; fp_token(i) is "" beyond the count.
int fp_token_count();
int fp_data_token_count();
const char* fp_token(int index);
// Line number of the last line read by the reader (the reader's running count).
int fp_line_number();

// Sorts one branch by absolute position, merges equal positions (mean output) and sets
// the weights (1,000 at both ends, 0.001 between).
void fp_merge_points(int* count, FpLinPoint* points);
// New-style fit of one merged branch (true position over normalised output) and old-style
// fit (linearity error over normalised output). Result: 0, FP_ERR_FIT or FP_ERR_BRANCH_POINTS.
int fp_fit_linearity(int count, const FpLinPoint* points, double k[4]);
int fp_fit_error(int count, const FpLinPoint* points, double k[4]);
// Spreads n given values over five slots (the last given value to slot 4, linear between).
void fp_fill_five(double* values, int n);
