#pragma once
// `info <file> [--json]`: a summary of a design file built once as a JSON value; the text form is
// printed from the same value.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "apps/brendosta-cli/cli_error.h"
#include "apps/brendosta-cli/console.h"
#include "apps/brendosta-cli/files.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::cli {

// The families text layers ask for that neither installed nor built-in fonts have, with how many text
// layers use each, in the order the families are first met (pages in order, layers in tree order).
std::vector<std::pair<std::string, std::size_t>> missing_fonts_report(const model::Document& doc);

// "FRAME", "BOOLEAN_OPERATION", "COMPONENT_SET", ...
std::string_view kind_type_name(const model::NodeKind& kind);

json::Json info_summary(const std::string& path, const OpenedFile& file);
// The standard-output lines of the text form (the notes go to standard error separately).
std::string info_text(const json::Json& summary);

TextResult<void> print_info(Console& io, const std::string& path, bool json);

}  // namespace brendosta::cli
