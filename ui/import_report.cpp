/*
 * Builds a short report from the JSON parameters and result of a file open or import command, and
 * turns such a report into JSON. The field readers treat a missing member and one of the wrong
 * type alike, as absent, so a malformed result yields a thinner report instead of a failure.
 * Warnings are gathered first, because whether there were any helps decide if a report is made at
 * all.
 */
#include "ui/import_report.h"

#include <filesystem>
#include <limits>

#include "base/ascii.h"
#include "base/unicode.h"

namespace brendosta::ui {

namespace {

const json::Json* member(const json::Json& v, std::string_view key) {
    if (!v.is_object()) return nullptr;
    auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}

// The pointer refers into `v`, so it must not outlive the JSON it was read from.
const std::string* text_member(const json::Json& v, std::string_view key) {
    const json::Json* m = member(v, key);
    return m && m->is_string() ? &m->get_ref<const std::string&>() : nullptr;
}

// 3 gives 3, while -1, 2.0 and "3" give nullopt, which the report later shows as null instead of a
// false zero.
std::optional<std::uint64_t> count_member(const json::Json& v, std::string_view key) {
    const json::Json* m = member(v, key);
    if (!m) return std::nullopt;
    // The unsigned test comes first because the JSON library also counts unsigned values as
    // integers, and one above the signed maximum would not survive the signed read below.
    if (m->is_number_unsigned()) return m->get<std::uint64_t>();
    if (m->is_number_integer() && m->get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(m->get<std::int64_t>());
    return std::nullopt;
}

std::string first_chars(std::string_view text, std::size_t count) {
    return std::string(base::char_substr(text, 0, count));
}

json::Json optional_count(const std::optional<std::uint64_t>& v) {
    return v ? json::json_uint(*v) : json::Json(nullptr);
}

}  // namespace

std::optional<ImportReport> build_import_report(std::string_view id, const json::Json& params,
                                                const json::Json& result) {
    const bool open = id == "file.open" || id == "file.openRecent";
    if (!open && id != "file.import") return std::nullopt;
    ImportReport r;
    if (const json::Json* warnings = member(result, "warnings"); warnings && warnings->is_array()) {
        for (const json::Json& w : *warnings) {
            if (!w.is_string()) continue;
            // The count goes on after the list is full, so it can exceed the number of notes kept;
            // it stops at its maximum instead of wrapping to zero.
            if (r.warning_count < std::numeric_limits<std::uint64_t>::max()) ++r.warning_count;
            if (r.warnings.size() < kMaxReportNotes)
                r.warnings.push_back(first_chars(w.get_ref<const std::string&>(), kMaxReportNoteChars));
        }
    }
    const std::string* path = text_member(params, "path");
    // An .svg opened without warnings, in upper or lower case, needs no report. Other extensions,
    // or an open without a path, still get one.
    if (open && r.warning_count == 0 && path) {
        const std::string ext = std::filesystem::path(*path).extension().string();
        if (base::ascii_iequal(ext, ".svg")) return std::nullopt;
    }
    if (!open) {
        // The presence of `pages` is what matters here, whatever its type. Without it an import is
        // reported as placed if it gave warnings, and not at all otherwise.
        if (member(result, "pages"))
            r.appended = true;
        else if (r.warning_count == 0)
            return std::nullopt;
        else
            r.placed = true;
    }
    // The result's own name wins over the requested one, then comes the file name of the path. An
    // empty string in either `name` counts as given.
    if (const std::string* name = text_member(result, "name"))
        r.name = *name;
    else if (const std::string* given = text_member(params, "name"))
        r.name = *given;
    else if (path && !std::filesystem::path(*path).filename().empty())
        r.name = std::filesystem::path(*path).filename().string();
    else
        r.name = "Imported document";
    r.name = first_chars(r.name, kMaxReportNameChars);
    r.pages = count_member(result, "pages");
    r.layers = count_member(result, "layers");
    r.images = count_member(result, "images");
    return r;
}

json::Json import_report_to_json(const ImportReport& report) {
    json::Json warnings = json::Json::array();
    for (const std::string& w : report.warnings)
        warnings.push_back(w);
    return json::Json{{"appended", report.appended},
                      {"images", optional_count(report.images)},
                      {"layers", optional_count(report.layers)},
                      {"name", report.name},
                      {"pages", optional_count(report.pages)},
                      {"placed", report.placed},
                      {"warningCount", json::json_uint(report.warning_count)},
                      {"warnings", std::move(warnings)}};
}

}  // namespace brendosta::ui
