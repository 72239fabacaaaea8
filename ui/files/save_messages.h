#pragma once
// The toasts that confirm a written file, made from the JSON answer of the command that wrote it:
// "Saved {name}" after a save, "Exported {name}" after an export to the foreign design format, with a
// note when the exporter left kinds of content out.

#include <string>

#include "json/json_type.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The last component of the answer's `path`, split only at "/" (a backslash is a legal file-name
// character here); empty when `path` is missing or not a string, or the path has no last component (it
// is empty, ends in "/" or in "..").
std::string result_file_name(const json::Json& result);

// An answer whose `format` is exactly "fig" is an export; anything else says "Saved {name}".
void saved_status(AppState& app, const json::Json& result);
// "Exported {name}", with the count of `warnings` when it holds at least one entry.
void exported_status(AppState& app, const json::Json& result);

}  // namespace brendosta::ui
