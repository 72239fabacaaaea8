/*
 * Condenses an opened design file into one JSON object and prints it as indented JSON or as lines
 * of text. print_info opens the file and passes it to info_summary, which describes the pages,
 * gathers missing font families and collects notes. info_text reads its lines back out of that
 * JSON value, so a key renamed in info_summary or page_object must be renamed there too.
 */
#include "apps/brendosta-cli/info.h"

#include <map>

#include <fmt/format.h>

#include "json/print.h"
#include "model/tree.h"
#include "render/image_notes.h"
#include "text/font_queries.h"

namespace brendosta::cli {
namespace {

using model::NodeId;

// Entries stand in the order of the alternatives of model::NodeKind, because kind_type_name
// indexes this table with the variant's index. The assertion below catches a wrong count but not a
// swapped pair, so a new kind must be inserted at its own position.
constexpr std::string_view kTypeNames[] = {
    "PAGE", "FRAME",  "GROUP", "SECTION",           "RECTANGLE", "ELLIPSE",       "POLYGON",  "STAR",
    "LINE", "VECTOR", "TEXT",  "BOOLEAN_OPERATION", "COMPONENT", "COMPONENT_SET", "INSTANCE", "SLICE"};
static_assert(std::size(kTypeNames) == std::variant_size_v<model::NodeKind>);

// Kinds reported under a page's "frames". A group, shape or text directly on the page is left out
// there but still counts in "topLevel".
bool listed_as_frame(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Section>(k) ||
           model::is_kind<model::Component>(k) || model::is_kind<model::ComponentSet>(k) ||
           model::is_kind<model::Instance>(k);
}

json::Json page_object(const model::Document& doc, const model::Node& page) {
    json::Json frames = json::Json::array();
    for (NodeId id : page.children) {
        const model::Node* n = doc.nodes.find(id);
        if (!n || !listed_as_frame(n->kind)) continue;
        frames.push_back(json::Json{{"height", json::json_f64(n->height)},
                                    {"id", json::json_uint(n->id)},
                                    {"name", n->name},
                                    {"type", std::string(kind_type_name(n->kind))},
                                    {"width", json::json_f64(n->width)}});
    }
    // The walk includes the page itself, so one is taken off: a page with 3 layers gives 4 and
    // reports 3. The zero test keeps the unsigned subtraction from wrapping to a huge number.
    std::size_t below = model::node_and_descendants(doc, page.id).size();
    return json::Json{{"frames", std::move(frames)},
                      {"id", json::json_uint(page.id)},
                      {"name", page.name},
                      {"nodes", json::json_uint(below == 0 ? 0 : below - 1)},
                      {"topLevel", json::json_uint(page.children.size())}};
}

// A number as the JSON writer prints it ("1440.0", "12").
std::string number_text(const json::Json& v) {
    return json::json_to_compact_text(v);
}

std::string plain_text(const json::Json& v) {
    return v.is_string() ? v.get<std::string>() : json::json_to_compact_text(v);
}

// The images a render of any page would leave out, as render and export tell them.
std::vector<std::string> left_out_images(const model::Document& doc) {
    return render::oversized_image_notes(doc, doc.pages);
}

}  // namespace

std::string_view kind_type_name(const model::NodeKind& kind) {
    return kTypeNames[kind.index()];
}

std::vector<std::pair<std::string, std::size_t>> missing_fonts_report(const model::Document& doc) {
    std::vector<std::pair<std::string, std::size_t>> out;
    std::map<std::string, bool, std::less<>> available;  // family -> found
    // Maps a missing family to its index in `out`, which keeps the first-met order that a sorted
    // map would lose.
    std::map<std::string, std::size_t, std::less<>> slot;
    for (NodeId page : doc.pages)
        for (NodeId id : model::node_and_descendants(doc, page)) {
            const model::Node* n = doc.nodes.find(id);
            if (!n || !model::is_kind<model::Text>(n->kind)) continue;
            const model::TextData& t = *std::get<model::Text>(n->kind);
            // The layer's own family comes first, then those of its runs not yet listed. A layer
            // in family A with runs in B, B and A gives {A, B}, so a missing B gains one for this
            // layer, not two. The views point into the document's strings, which must stay
            // unchanged during the walk.
            std::vector<std::string_view> families{t.style.font_family};
            for (const auto& run : t.runs)
                if (std::find(families.begin(), families.end(), run.style.font_family) == families.end())
                    families.push_back(run.style.font_family);
            for (std::string_view family : families) {
                auto it = available.find(family);
                // A family is looked up among the fonts once per report; later layers reuse the
                // stored answer.
                if (it == available.end())
                    it = available.emplace(std::string(family), text::font_family_exists(family)).first;
                if (it->second) continue;
                // out.size() is taken before the row is appended, so it is the new row's index.
                // For a family already recorded, try_emplace keeps the old index and the count
                // goes to the existing row.
                auto [s, fresh] = slot.try_emplace(std::string(family), out.size());
                if (fresh) out.emplace_back(std::string(family), 0);
                ++out[s->second].second;
            }
        }
    return out;
}

json::Json info_summary(const std::string& path, const OpenedFile& file) {
    const model::Document& doc = file.document;
    json::Json pages = json::Json::array();
    for (NodeId id : doc.pages)
        if (const model::Node* page = doc.nodes.find(id)) pages.push_back(page_object(doc, *page));
    json::Json missing = json::Json::array();
    for (auto& [family, layers] : missing_fonts_report(doc))
        missing.push_back(json::Json{{"family", family}, {"layers", json::json_uint(layers)}});
    json::Json notes = json::Json::array();
    for (const auto& n : file.notes)
        notes.push_back(n);
    for (auto& n : left_out_images(doc))
        notes.push_back(std::move(n));
    // "nodes" here is the size of the whole node table, pages included, whereas the "nodes" of a
    // page leaves the page itself out.
    return json::Json{{"file", path},
                      {"images", json::json_uint(file.image_count)},
                      {"missingFonts", std::move(missing)},
                      {"name", doc.name},
                      {"nodes", json::json_uint(doc.nodes.size())},
                      {"notes", std::move(notes)},
                      {"pages", std::move(pages)},
                      {"styles", json::json_uint(doc.styles.size())},
                      {"variables", json::json_uint(doc.variables.variables.size())}};
}

std::string info_text(const json::Json& s) {
    std::string out =
        fmt::format("{} — {} ({} nodes, {} styles, {} variables, {} images)\n", plain_text(s["file"]),
                    plain_text(s["name"]), number_text(s["nodes"]), number_text(s["styles"]),
                    number_text(s["variables"]), number_text(s["images"]));
    for (const auto& page : s["pages"]) {
        out +=
            fmt::format("page {} \"{}\": {} nodes, {} top-level\n", number_text(page["id"]),
                        plain_text(page["name"]), number_text(page["nodes"]), number_text(page["topLevel"]));
        for (const auto& f : page["frames"])
            out += fmt::format("  {} {} \"{}\" {}×{}\n", number_text(f["id"]), plain_text(f["type"]),
                               plain_text(f["name"]), number_text(f["width"]), number_text(f["height"]));
    }
    for (const auto& m : s["missingFonts"]) {
        std::uint64_t n = m["layers"].get<std::uint64_t>();
        out += fmt::format("missing font \"{}\": {} {} (drawn in a fallback font)\n", plain_text(m["family"]),
                           n, n == 1 ? "text layer" : "text layers");
    }
    return out;
}

TextResult<void> print_info(Console& io, const std::string& path, bool json) {
    auto opened = open_file_for_info(path);
    if (!opened) return text_error(fmt::format("can't open {}: {}", path, opened.error().text()));
    json::Json summary = info_summary(path, *opened);
    // The summary already holds both groups of notes, so the JSON form sends none to standard
    // error. The text form has no lines for them and prints them there instead, in the same order.
    if (json) {
        io.out.write(json::json_to_pretty_text(summary, "  "));
        io.out.write("\n");
        return {};
    }
    print_notes(io.err, opened->notes);
    print_notes(io.err, left_out_images(opened->document));
    io.out.write(info_text(summary));
    return {};
}

}  // namespace brendosta::cli
