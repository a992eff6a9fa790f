// The instance's parameters as a person reads them: for each variable of the parameter
// document its label, its value as text (a code by the text the DTM gives it), its unit (a
// unit parameter by its value's text) beside the raw value of the document.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "frame/host/fdtxml.h"
#include "frame/host/session.h"

namespace orvframe {

struct ParameterRow {
    std::string name, label, text, unit, raw;
};

// The text of a code in a coded list "code~text~..."; "" when the list does not name it.
std::string CodeText(const std::string& codes, const std::string& value);

// The rows of the document's variables; false with the session's error when the DTM refuses
// a text.
bool ReadableParameters(DtmSession& session, const ParameterDocument& doc, std::vector<ParameterRow>& rows);

void PrintParameterTable(const ParameterDocument& doc, const std::vector<ParameterRow>& rows, FILE* out);

}  // namespace orvframe
