/*
 * Turns the variables of a parameter document into rows of readable text and prints them as an
 * aligned table. ReadableParameters asks the session for each variable's label, unit and code
 * list, lets CodeText find the text for a coded value, and fills in missing units from the
 * document's exported entries in a second pass. PrintParameterTable works on the finished rows
 * alone and needs no session.
 */
#include "frame/host/paramtable.h"

#include <algorithm>
#include <map>

namespace orvframe {

// Codes are compared as numbers, so leading zeros do not matter: in "0~Off~1~On" the value "01"
// gives "On". A value that is empty or holds anything but digits gives "".
std::string CodeText(const std::string& codes, const std::string& value)
{
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
        return {};
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = codes.find('~', start)) != std::string::npos; start = at + 1)
        parts.push_back(codes.substr(start, at - start));
    if (start < codes.size())
        parts.push_back(codes.substr(start));
    // Parts go in pairs of code and text; a last code without a text after it is passed over.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string& code = parts[i];
        if (!code.empty() && code.find_first_not_of("0123456789") == std::string::npos &&
            std::stoull(code) == std::stoull(value))
            return parts[i + 1];
    }
    return {};
}

bool ReadableParameters(DtmSession& session, const ParameterDocument& doc, std::vector<ParameterRow>& rows)
{
    rows.clear();
    std::map<std::string, std::string> codesOf;
    std::map<std::string, size_t> rowOf;
    for (const ParameterDocument::Variable& v : doc.variables) {
        ParameterRow r;
        r.name = v.name;
        r.raw = v.value;
        std::string codes;
        if (FAILED(session.ParameterTexts(v.name, r.label, r.unit, codes)))
            return false;
        r.text = CodeText(codes, v.value);
        // A value without a code text, such as a measured number, reads as it stands in the
        // document.
        if (r.text.empty())
            r.text = v.value;
        codesOf[v.name] = codes;
        // The index is taken before the row is pushed, so it is the place this row is about to
        // get.
        rowOf[v.name] = rows.size();
        rows.push_back(std::move(r));
    }
    // A unit named by a unit parameter reads as that parameter's value.
    for (const ParameterDocument::Exported& e : doc.exported) {
        auto row = rowOf.find(e.name);
        // A unit the DTM gave itself wins. This pass waits until every row exists, because the
        // unit parameter may stand after the variable that names it.
        if (row == rowOf.end() || !rows[row->second].unit.empty())
            continue;
        if (!e.unit.empty()) {
            rows[row->second].unit = e.unit;
        } else if (auto unit = rowOf.find(e.unitparam); !e.unitparam.empty() && unit != rowOf.end()) {
            rows[row->second].unit = rows[unit->second].text;
        }
    }
    return true;
}

namespace {

// Characters, not bytes: units such as "°C" line up.
size_t Width(const std::string& s)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "°C" has three bytes and
    // counts 2.
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::string Pad(const std::string& s, size_t width)
{
    const size_t w = Width(s);
    return w >= width ? s : s + std::string(width - w, ' ');
}

}  // namespace

void PrintParameterTable(const ParameterDocument& doc, const std::vector<ParameterRow>& rows, FILE* out)
{
    std::fprintf(out, "Parameters of %s (data set %s, %s)\n", doc.tag.c_str(), doc.datasetState.c_str(),
                 doc.storageState.c_str());
    // Columns as wide as their entries, up to a width beyond which a long text stands out.
    constexpr size_t kWidest = 32;
    // The starting widths are those of the headings, 4 for "name" and 5 for "label".
    size_t name = 4, label = 5, text = 5, unit = 4;
    for (const ParameterRow& r : rows) {
        name = std::max(name, std::min(Width(r.name), kWidest));
        label = std::max(label, std::min(Width(r.label), kWidest));
        text = std::max(text, std::min(Width(r.text), kWidest));
        unit = std::max(unit, std::min(Width(r.unit), kWidest));
    }
    auto line = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                    const std::string& e) {
        std::fprintf(out, "  %s  %s  %s  %s  %s\n", Pad(a, name).c_str(), Pad(b, label).c_str(), Pad(c, text).c_str(),
                     Pad(d, unit).c_str(), e.c_str());
    };
    line("name", "label", "value", "unit", "raw");
    for (const ParameterRow& r : rows)
        line(r.name, r.label, r.text, r.unit, r.raw);
}

}  // namespace orvframe
