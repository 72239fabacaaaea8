#include "ui/state/import_report.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "base/ascii.h"
#include "base/unicode.h"
#include "ui/i18n/lookup.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

const json::Json* member(const json::Json& v, std::string_view key) {
    if (!v.is_object()) return nullptr;
    auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}

const std::string* text_member(const json::Json& v, std::string_view key) {
    const json::Json* m = member(v, key);
    return m && m->is_string() ? &m->get_ref<const std::string&>() : nullptr;
}

std::optional<std::uint64_t> count_member(const json::Json& v, std::string_view key) {
    const json::Json* m = member(v, key);
    if (!m) return std::nullopt;
    if (m->is_number_unsigned()) return m->get<std::uint64_t>();
    if (m->is_number_integer() && m->get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(m->get<std::int64_t>());
    return std::nullopt;
}

std::string first_chars(std::string_view text, std::size_t count) {
    // No more bytes than characters allowed: nothing to cut, no walk over it.
    if (text.size() <= count) return std::string(text);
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
        r.warnings.reserve(std::min<std::size_t>(warnings->size(), kMaxReportNotes));
        auto w = warnings->begin();
        for (; w != warnings->end() && r.warnings.size() < kMaxReportNotes; ++w)
            if (w->is_string())
                r.warnings.push_back(first_chars(w->get_ref<const std::string&>(), kMaxReportNoteChars));
        // The rest are only counted.
        r.warning_count =
            r.warnings.size() + static_cast<std::uint64_t>(std::count_if(
                                    w, warnings->end(), [](const json::Json& v) { return v.is_string(); }));
    }
    const std::string* path = text_member(params, "path");
    // A file of our own or an SVG opened cleanly has nothing to report.
    if (open && r.warning_count == 0 && path) {
        const std::string ext = std::filesystem::path(*path).extension().string();
        if (base::ascii_iequal(ext, ".svg") || base::ascii_iequal(ext, ".pelto")) return std::nullopt;
    }
    // The counts and the name are under `summary`; `file.import`'s own `pages` lists the new page ids.
    const json::Json* summary = member(result, "summary");
    if (summary && !summary->is_object()) summary = nullptr;
    const auto counted = [&](std::string_view key) {
        if (summary)
            if (auto n = count_member(*summary, key)) return n;
        return count_member(result, key);
    };
    if (!open) {
        const json::Json* added = member(result, "pages");
        const bool has_pages = (added && !(added->is_array() && added->empty()) && !added->is_null()) ||
                               (summary && counted("pages").value_or(0) > 0);
        if (has_pages)
            r.appended = true;
        else if (r.warning_count == 0)
            return std::nullopt;
        else
            r.placed = true;
    }
    if (const std::string* name = summary ? text_member(*summary, "name") : nullptr)
        r.name = *name;
    else if (const std::string* name = text_member(result, "name"))
        r.name = *name;
    else if (const std::string* given = text_member(params, "name"))
        r.name = *given;
    else if (path && !std::filesystem::path(*path).filename().empty())
        r.name = std::filesystem::path(*path).filename().string();
    else
        r.name = "Imported document";
    r.name = first_chars(r.name, kMaxReportNameChars);
    r.pages = counted("pages");
    r.layers = counted("layers");
    r.images = counted("images");
    return r;
}

std::string_view import_report_placement(const ImportReport& report) {
    if (report.appended) return i18n::tr_or_key("Pages added to the document");
    if (report.placed) return i18n::tr_or_key("Placed on the current page");
    return i18n::tr_or_key("Opened as a new document");
}

std::string import_report_counts(const ImportReport& report) {
    std::string out;
    const std::pair<std::string_view, const std::optional<std::uint64_t>*> parts[] = {
        {i18n::tr_key("Pages"), &report.pages},
        {i18n::tr_key("Layers"), &report.layers},
        {i18n::tr_key("Images"), &report.images}};
    for (const auto& [label, count] : parts) {
        if (!*count) continue;
        if (!out.empty()) out += " \u00b7 ";
        out += i18n::tr_or_key(label);
        out += ": ";
        out += std::to_string(**count);
    }
    return out;
}

std::optional<std::string> import_report_omitted(const ImportReport& report) {
    if (report.warning_count <= report.warnings.size()) return std::nullopt;
    return tr_plural("{n} more note omitted from this report", "{n} more notes omitted from this report",
                     report.warning_count - report.warnings.size());
}

std::string import_note_text(std::string_view note) {
    if (auto whole = i18n::tr(note)) return std::string(*whole);
    // "text (×12)": the text translated, the count as it is.
    static constexpr std::string_view kTimes = " (\u00d7";
    const std::size_t at = note.rfind(kTimes);
    if (at == std::string_view::npos || !note.ends_with(')')) return std::string(note);
    const std::string_view count = note.substr(at + kTimes.size(), note.size() - 1 - at - kTimes.size());
    if (count.empty() || !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::string(note);
    auto text = i18n::tr(note.substr(0, at));
    if (!text) return std::string(note);
    return std::string(*text) + std::string(note.substr(at));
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
