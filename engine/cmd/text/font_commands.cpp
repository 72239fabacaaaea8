/*
 * Queries the font database, adds faces to it and refits text whose measured box no longer matches
 * its stored size. The commands that gain faces pass the affected family names to
 * refit_active_text, which shares refit_text with the explicit refit command. Both routes try the
 * work on a copy of the document and ask for a writable one only when something would change. The
 * missing-font report only reads: it gathers family names from layers, styles and variables,
 * following aliases, and keeps those the font database doesn't know.
 */
#include "engine/cmd/text/font_commands.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

#include "base/base64.h"
#include "base/unicode.h"
#include "engine/file_access.h"
#include "engine/params/params.h"
#include "engine/sync.h"
#include "json/value.h"
#include "model/style_runs.h"
#include "model/tree.h"
#include "text/font_queries.h"
#include "text/layout_cache.h"

namespace brendosta::engine {
namespace {

// The starting variable has depth 0, so a text 32 links away is still read and one 33 links away
// is not.
constexpr std::size_t kMaxAliasDepth = 32;
// 256 MiB, the limit given when a font is read from `path`.
constexpr std::uint64_t kMaxFontFileBytes = 268435456;
constexpr std::string_view kLoadFont = "text.loadFont";

// The first character sits in the highest byte, so the shifts run 24, 16, 8, 0: 0x6B65726E becomes
// "kern".
std::string tag_text(std::uint32_t tag) {
    std::string out(4, ' ');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((tag >> (24 - 8 * i)) & 0xFF);
    return out;
}

json::Json id_list(const std::vector<NodeId>& ids) {
    json::Json out = json::Json::array();
    for (NodeId id : ids)
        out.push_back(json::json_uint(id));
    return out;
}

json::Json text_list(const std::vector<std::string>& texts) {
    json::Json out = json::Json::array();
    for (const std::string& t : texts)
        out.push_back(t);
    return out;
}

// Layers using a family count; styles and variables only make the family known.
struct FamilyCounter {
    // A family with count 0 is named somewhere but used by no text layer. The ordered map is what
    // puts the report in byte order.
    std::map<std::string, std::uint64_t> counts;
    // try_emplace leaves an existing count alone, so layers and styles can be visited in either
    // order.
    void mention(std::string_view family) {
        const std::string_view trimmed = base::trim_white_space(family);
        if (!trimmed.empty()) counts.try_emplace(std::string(trimmed), 0);
    }
    // Trimming makes " Inter " and "Inter" one entry, but case still separates names. Blank names
    // are dropped.
    void count(std::string_view family) {
        const std::string_view trimmed = base::trim_white_space(family);
        if (!trimmed.empty()) ++counts[std::string(trimmed)];
    }
};

// Whether the parameters name target layers: without them every text layer is refitted.
bool names_targets(const json::Json& p) {
    const json::Json* v = param_value(p, "ids");
    return v && !v->is_null();
}

CommandResult missing_fonts(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    json::Json families = json::Json::array();
    for (const MissingFamily& m : missing_fonts_report(*(*tab)->document))
        families.push_back(json::Json{{"family", m.family}, {"layers", json::json_uint(m.layers)}});
    // Queued on every successful call, even when the list of families is empty.
    s.ui_requests.push_back(UiRequest{"dialog.missingFonts", json::Json::object()});
    return json::Json{{"families", std::move(families)}};
}

CommandResult refit(Session& s, const json::Json& p) {
    // Left empty it means the whole document; once set, even to an empty list, it restricts the
    // refit to the listed layers.
    std::optional<std::vector<NodeId>> ids;
    if (names_targets(p)) {
        auto read = target_ids_param("text.refit", s, p);
        if (!read) return fail(read.error());
        ids = std::move(*read);
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // Measured on the snapshot first: the document is made writable only when something refits.
    DocumentTab& t = **tab;
    model::Document probe = *t.document;
    // refit_text edits the document it is given, so the probe takes those edits and is thrown
    // away. A result that isn't empty means the same work is run again on the real document.
    if (refit_text(probe, ids, std::nullopt).empty()) return json::Json{{"refitted", json::Json::array()}};
    return json::Json{{"refitted", id_list(refit_text(document_make_mut(t.document), ids, std::nullopt))}};
}

}  // namespace

// A `style` that gives no text, such as an array, also falls back to "Regular". Callers have to
// test both the optional and the face inside it.
std::optional<text::SharedFace> font_for_family(const json::Json& params, std::string_view family) {
    return text::resolve_font(family, text_param(params, "style").value_or("Regular"));
}

namespace {

// The result's shape depends on the parameters: family names without `family`, a tag list for
// `features`, an object or null for `axes`, otherwise the family's styles. `features` wins when
// both flags are set.
CommandResult fonts(Session&, const json::Json& p) {
    const std::optional<std::string> family = text_param(p, "family");
    if (!family) return text_list(text::list_font_families());
    // An absent flag, or one that can't be read as a boolean, counts as false.
    auto flag = [&](std::string_view key) {
        const json::Json* v = param_value(p, key);
        return v && value_as_bool(*v).value_or(false);
    };
    if (flag("features")) {
        json::Json out = json::Json::array();
        if (auto face = font_for_family(p, *family); face && *face)
            for (std::uint32_t tag : (*face)->feature_tags)
                out.push_back(tag_text(tag));
        return out;
    }
    if (flag("axes")) {
        auto face = font_for_family(p, *family);
        // Null means no face was found; a face without axes gives an object with an empty `axes`
        // list instead. The features branch answers an unknown face with an empty list.
        if (!face || !*face) return json::Json(nullptr);
        const text::FontFace& f = **face;
        json::Json axes = json::Json::array();
        for (const text::FontAxis& a : f.axes)
            axes.push_back(json::Json{{"tag", a.tag},
                                      {"name", a.name},
                                      {"min", a.min},
                                      {"default", a.def},
                                      {"max", a.max},
                                      {"hidden", a.hidden}});
        json::Json instances = json::Json::array();
        for (const text::NamedInstance& i : f.instances) {
            json::Json variations = json::Json::object();
            // Coordinates pair with axes by position, so coords {700, 100} on axes wght and wdth
            // give {wght: 700, wdth: 100}. The loop stops at the shorter of the two lists.
            for (std::size_t k = 0; k < i.coords.size() && k < f.axes.size(); ++k)
                variations[f.axes[k].tag] = i.coords[k];
            instances.push_back(json::Json{{"name", i.name}, {"variations", std::move(variations)}});
        }
        return json::Json{
            {"family", f.family}, {"axes", std::move(axes)}, {"instances", std::move(instances)}};
    }
    return text_list(text::family_styles(*family));
}

CommandResult rescan_fonts(Session& s, const json::Json&) {
    const text::RescanResult scan = text::scan_system_fonts();
    // Known families that gained styles must be refitted as well, though `added` reports only the
    // new families.
    std::vector<std::string> gained = scan.new_families;
    gained.insert(gained.end(), scan.refreshed_families.begin(), scan.refreshed_families.end());
    const std::vector<NodeId> refitted = refit_active_text(s, gained);
    return json::Json{{"added", text_list(scan.new_families)}, {"refitted", id_list(refitted)}};
}

// `data` is used when both sources are given. Either way the bytes take the same path: load the
// faces, then refit the open document's text in their families.
CommandResult load_font(Session& s, const json::Json& p) {
    std::string bytes;
    if (auto data = text_param(p, "data")) {
        std::string_view body = *data;
        // Accepts a data URL by dropping everything up to the first comma. Base64 has no comma in
        // its alphabet, so a plain body passes through whole.
        if (auto comma = body.find(','); comma != std::string_view::npos) body.remove_prefix(comma + 1);
        body = base::trim_white_space(body);
        auto decoded = base::base64_decode(body);
        if (!decoded) return invalid_params(kLoadFont, "`data`: not valid base64");
        bytes = std::move(*decoded);
    } else if (auto path = text_param(p, "path")) {
        auto read = read_file_limited(*path, kMaxFontFileBytes);
        if (!read) return fail(read.error());
        bytes = std::move(*read);
    } else {
        return invalid_params(kLoadFont, "pass `path` or `data` (base64)");
    }
    const auto* start = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::vector<std::string> families = text::load_font_data({start, bytes.size()});
    // Returns before any refit, so data that yields no family leaves the document as it was.
    if (families.empty()) return invalid_params(kLoadFont, "not a font file");
    const std::vector<NodeId> refitted = refit_active_text(s, families);
    return json::Json{{"families", text_list(families)}, {"refitted", id_list(refitted)}};
}

}  // namespace

// Works through a stack of references, so texts reached through aliases need not come out in mode
// order. The same text can appear more than once, and an unknown reference adds nothing.
std::vector<std::string> variable_string_values(const model::Document& doc, std::string_view reference) {
    std::vector<std::string> out;
    std::vector<std::pair<std::string, std::size_t>> work{{std::string(reference), 0}};
    // Each variable once: aliases in several modes would otherwise branch at every link.
    std::set<std::string> visited;
    while (!work.empty()) {
        // The entry is moved out before the pop, which destroys it.
        auto [ref, depth] = std::move(work.back());
        work.pop_back();
        const model::Variable* found = nullptr;
        // The first variable in list order whose id or name matches is taken, for aliases as well
        // as for the starting reference.
        for (const model::Variable& v : doc.variables.variables)
            if (v.id == ref || v.name == ref) {
                found = &v;
                break;
            }
        // Keyed by the id found and not by the reference text, so reaching a variable once by name
        // and once by id still reads it once. This also ends alias cycles.
        if (!found || !visited.insert(found->id).second) continue;
        for (const auto& [mode, value] : found->values) {
            if (const auto* text = std::get_if<model::StringValue>(&value))
                out.push_back(text->value);
            else if (const auto* alias = std::get_if<model::AliasValue>(&value);
                     alias && depth < kMaxAliasDepth)
                work.emplace_back(alias->value, depth + 1);
        }
    }
    return out;
}

// Names are collected first and checked against the font database at the end, once per distinct
// family.
std::vector<MissingFamily> missing_fonts_report(const model::Document& doc) {
    FamilyCounter counter;
    for (const auto& [id, rec] : doc.nodes) {
        model::NodeRecord n = model::node_by_id(doc, id);
        if (!n) continue;
        if (const auto* text = std::get_if<model::Text>(&n->kind)) {
            // Collected per layer so that a family used by the base style and several ranges adds
            // one to the count, not one for each use.
            std::vector<std::string> names;
            for (const model::TextSpan& span : model::text_style_spans(**text))
                names.push_back(span.style->font_family);
            // The base family is added whether or not a span carries it.
            names.push_back((*text)->style.font_family);
            // unique removes only neighbouring duplicates, so the names must be sorted first.
            std::sort(names.begin(), names.end());
            names.erase(std::unique(names.begin(), names.end()), names.end());
            for (const std::string& name : names)
                counter.count(name);
        }
        // Looked up on every node kind, not just text. Values from variables are mentioned, not
        // counted, so they add no layers.
        if (auto it = n->bound->find("fontFamily"); it != n->bound->end())
            for (const std::string& value : variable_string_values(doc, it->second))
                counter.mention(value);
    }
    for (const model::Style& style : doc.styles) {
        const auto* text = std::get_if<model::StyleText>(&style.kind);
        if (!text) continue;
        counter.mention(text->style.font_family);
        if (auto it = style.bound.find("fontFamily"); it != style.bound.end())
            for (const std::string& value : variable_string_values(doc, it->second))
                counter.mention(value);
    }
    std::vector<MissingFamily> out;
    for (const auto& [family, layers] : counter.counts)
        if (!text::font_family_exists(family)) out.push_back({family, layers});
    return out;
}

// Filters run from cheap to costly, with measuring last. An absent filter lets every text layer
// through, while an empty list lets none through.
std::vector<NodeId> refit_text(model::Document& doc, const std::optional<std::vector<NodeId>>& ids,
                               const std::optional<std::vector<std::string>>& families) {
    std::vector<NodeId> candidates;
    std::set<NodeId> listed;
    if (ids) listed.insert(ids->begin(), ids->end());
    for (const auto& [id, rec] : doc.nodes) {
        if (ids && !listed.contains(id)) continue;
        model::NodeRecord n = model::node_by_id(doc, id);
        if (!n) continue;
        const auto* text = std::get_if<model::Text>(&n->kind);
        if (!text) continue;
        if (families) {
            bool uses = false;
            auto uses_family = [&](const model::TextStyle& st) {
                const std::string_view f = base::trim_white_space(st.font_family);
                return std::find(families->begin(), families->end(), f) != families->end();
            };
            // One matching range is enough, since a change of face in any range can change the
            // whole box.
            uses = uses_family((*text)->style) ||
                   std::any_of((*text)->runs.begin(), (*text)->runs.end(),
                               [&](const model::StyleRun& r) { return uses_family(r.style); });
            if (!uses) continue;
        }
        auto size = text::measure_text_node(*n);
        if (!size) continue;
        // The tolerance keeps rounding noise from counting as a change: 100 against 100.0000001 is
        // left alone, 100 against 100.01 is refitted.
        if (std::fabs(size->width - n->width) > 1e-6 || std::fabs(size->height - n->height) > 1e-6)
            candidates.push_back(id);
    }
    // Leaves before the copy and the sync, so a document with nothing to refit stays untouched.
    if (candidates.empty()) return candidates;
    std::sort(candidates.begin(), candidates.end());
    // Must be copied before the ids are marked, because the sync is given both the earlier and the
    // edited state.
    const model::Document before = doc;
    for (NodeId id : candidates)
        doc.touched.insert(id);
    // No size is written in this function; the new boxes come from this sync, working from the
    // touched layers.
    sync_document_after_edit(doc, before);
    return candidates;
}

// Having no open document is not an error here, so fonts can be loaded or rescanned without one.
std::vector<NodeId> refit_active_text(Session& s, const std::vector<std::string>& families) {
    auto tab = current_tab(s);
    if (!tab || families.empty()) return {};
    DocumentTab& t = **tab;
    model::Document probe = *t.document;
    if (refit_text(probe, std::nullopt, families).empty()) return {};
    return refit_text(document_make_mut(t.document), std::nullopt, families);
}

// The last field is the mutates flag: true for the three commands that can refit text, false for
// the two that only read the document or the fonts. The conformance test compares titles,
// parameter texts, flags and order with the catalogue, so a change here needs the same change
// there.
std::vector<CommandRecord> font_commands() {
    return {
        {"text.fonts", "List fonts",
         "{family? (list its styles), style?, features? (the face's OpenType features), axes? (the face's "
         "variation axes and named instances)}",
         fonts, false},
        {"text.rescanFonts", "Rescan installed fonts",
         "{}  walks the system font folders again, for fonts installed while the app runs; the open "
         "document's "
         "auto-sizing text in the families that gained faces (new ones, or styles installed since) fits them "
         "(text.refit) → {added: [families that were unknown], refitted: [ids]}",
         rescan_fonts, true},
        {"text.loadFont", "Load font file",
         "{path | data (base64)}  adds a font file (.ttf, .otf, .ttc, .otc; every face of a collection) to "
         "this "
         "session's fonts without installing it; the open document's auto-sizing text in its families fits "
         "it "
         "(text.refit) → {families, refitted: [ids]}",
         load_font, true},
        {"text.missingFonts", "Missing fonts",
         "{}  fonts the open document names that aren't installed (text layers, styled ranges, text styles, "
         "font "
         "family variables); the app shows them → {families: [{family, layers}]}",
         missing_fonts, false},
        {"text.refit", "Fit text to fonts",
         "{ids? (these layers and the text in them; default: the whole document)}  auto-sizing text measures "
         "its "
         "box again, e.g. a box measured in a fallback font while its family was missing → {refitted: [ids "
         "whose "
         "size changed]}",
         refit, true},
    };
}

}  // namespace brendosta::engine
