#include "ui/state/import_report.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <span>
#include <unordered_map>

#include "base/ascii.h"
#include "base/unicode.h"
#include "format/import_note_texts.h"
#include "svg/import_note_texts.h"
#include "ui/i18n/interface_language.h"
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

namespace {

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The values of a pattern's placeholders in `text`, when the text is the pattern filled: each value is
// non-empty and the fixed pieces between them are found in turn (the few placeholders of a note keep the
// backtracking small).
bool match_pattern(std::string_view pattern, std::string_view text,
                   std::vector<std::pair<std::string_view, std::string>>& values) {
    const std::size_t open = pattern.find('{');
    if (open == std::string_view::npos) return pattern == text;
    const std::size_t close = pattern.find('}', open);
    if (close == std::string_view::npos || !text.starts_with(pattern.substr(0, open))) return false;
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    const std::string_view rest = pattern.substr(close + 1);
    const std::string_view tail = text.substr(open);
    const std::size_t next = rest.find('{');
    const std::string_view fixed = rest.substr(0, next);
    if (next == std::string_view::npos) {
        if (tail.size() <= fixed.size() || !tail.ends_with(fixed)) return false;
        values.emplace_back(name, std::string(tail.substr(0, tail.size() - fixed.size())));
        return true;
    }
    for (std::size_t at = tail.find(fixed, 1); at != std::string_view::npos; at = tail.find(fixed, at + 1)) {
        const std::size_t kept = values.size();
        values.emplace_back(name, std::string(tail.substr(0, at)));
        if (match_pattern(rest, tail.substr(at), values)) return true;
        values.resize(kept);
    }
    return false;
}

// The fixed text of a note in the current language: the text itself when a catalogue holds it, else the
// importers' pattern it fills, translated and filled again.
std::optional<std::string> translated_note_text(std::string_view text) {
    if (auto whole = i18n::tr(text)) return std::string(*whole);
    std::vector<std::pair<std::string_view, std::string>> values;
    const std::span<const std::string_view> tables[] = {format::kImportNotePatterns,
                                                        svg::kImportNotePatterns};
    for (const auto patterns : tables)
        for (std::string_view pattern : patterns) {
            values.clear();
            if (!match_pattern(pattern, text, values)) continue;
            if (!i18n::tr(pattern)) return std::nullopt;
            return tr_format(pattern, values);
        }
    return std::nullopt;
}

struct NamedLayers {
    std::vector<std::string_view> names;
    std::uint64_t more = 0;
};

// The importers name at most three layers; the tries are bounded so that names full of quotes and
// commas cost a fixed amount of work, not one that grows with each name's length to the power of three.
constexpr std::size_t kNamedLayersAtMost = 3;
constexpr int kNamedLayersTries = 512;

// The names of ": “A”, “B” and 3 other layers", as the importers end a note with the layers it is about:
// names quoted and parted by ", " with " and " before the last, or all parted by ", " before the count
// of the others. A name may hold a closing quote, so each one that could end it is tried.
bool parse_named_layers(std::string_view list, NamedLayers& out, int& tries) {
    static constexpr std::string_view kOpen = "\u201c", kClose = "\u201d";
    if (out.names.size() >= kNamedLayersAtMost || !list.starts_with(kOpen)) return false;
    for (std::size_t end = list.find(kClose, kOpen.size()); end != std::string_view::npos && tries > 0;
         end = list.find(kClose, end + 1)) {
        --tries;
        const std::string_view name = list.substr(kOpen.size(), end - kOpen.size());
        const std::string_view after = list.substr(end + kClose.size());
        const std::size_t kept = out.names.size();
        out.names.push_back(name);
        if (after.empty()) return true;
        if (after.starts_with(", ") && parse_named_layers(after.substr(2), out, tries)) return true;
        if (after.starts_with(" and ")) {
            const std::string_view next = after.substr(5);
            if (parse_named_layers(next, out, tries)) return true;
            for (std::string_view ending : {" other layer", " other layers"})
                if (next.ends_with(ending) && all_digits(next.substr(0, next.size() - ending.size()))) {
                    const std::string_view count = next.substr(0, next.size() - ending.size());
                    std::uint64_t n = 0;
                    const auto [p, error] = std::from_chars(count.data(), count.data() + count.size(), n);
                    if (error == std::errc() && p == count.data() + count.size() && n > 0 &&
                        (n == 1) == (ending == " other layer")) {
                        out.more = n;
                        return true;
                    }
                }
        }
        out.names.resize(kept);
    }
    return false;
}

std::string named_layers_text(const NamedLayers& layers) {
    const auto quoted = [](std::string_view name) { return "\u201c" + std::string(name) + "\u201d"; };
    std::string list;
    const std::size_t joined = layers.more > 0 ? layers.names.size() : layers.names.size() - 1;
    for (std::size_t i = 0; i < joined; ++i) {
        if (i > 0) list += ", ";
        list += quoted(layers.names[i]);
    }
    if (layers.more > 0)
        return format_placeholders(
            tr_plural("{layers} and {n} other layer", "{layers} and {n} other layers", layers.more),
            {{"layers", list}});
    if (list.empty()) return quoted(layers.names.back());
    return tr_format("{first} and {last}", {{"first", list}, {"last", quoted(layers.names.back())}});
}

std::string note_in_language(std::string_view note) {
    // The importers write English: rebuilt from its parts, a note the file's names shaped could differ.
    if (current_language_code() == "en") return std::string(note);
    if (auto whole = i18n::tr(note)) return std::string(*whole);
    // The layers the note is about, named after ": ", then "text (×12)": the text translated, the count
    // and the names as they are.
    std::string_view text = note;
    std::optional<NamedLayers> layers;
    static constexpr std::string_view kNamed = ": \u201c";
    int tries = kNamedLayersTries;
    for (std::size_t at = note.find(kNamed); at != std::string_view::npos && tries > 0;
         at = note.find(kNamed, at + 1)) {
        NamedLayers found;
        if (parse_named_layers(note.substr(at + 2), found, tries)) {
            text = note.substr(0, at);
            layers = std::move(found);
            break;
        }
    }
    std::string_view times;
    static constexpr std::string_view kTimes = " (\u00d7";
    if (const std::size_t at = text.rfind(kTimes);
        at != std::string_view::npos && text.ends_with(')') &&
        all_digits(text.substr(at + kTimes.size(), text.size() - 1 - at - kTimes.size()))) {
        times = text.substr(at);
        text = text.substr(0, at);
    }
    auto translated = translated_note_text(text);
    if (!translated) return std::string(note);
    std::string out = *translated + std::string(times);
    if (!layers) return out;
    return tr_format("{note}: {layers}", {{"note", out}, {"layers", named_layers_text(*layers)}});
}

}  // namespace

std::string import_note_text(std::string_view note) {
    // Drawn every frame while the report is open: each note is matched once for each language.
    static std::uint64_t generation = 0;
    static std::unordered_map<std::string, std::string> seen;
    if (generation != interface_texts_generation() || seen.size() > 4 * kMaxReportNotes) {
        seen.clear();
        generation = interface_texts_generation();
    }
    auto it = seen.find(std::string(note));
    if (it == seen.end()) it = seen.emplace(std::string(note), note_in_language(note)).first;
    return it->second;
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
