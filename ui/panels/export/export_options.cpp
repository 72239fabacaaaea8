/*
 * Builds the file names, command parameters and steps for exporting layers, and the text that sums
 * up print options. The step builders return a file dialog step whose follow-up command already
 * holds its JSON, so the path is the one thing left to ask for. export_params is the shared route
 * for single-file commands and adds print options for PDF alone. Whether export_nodes_steps asks
 * for a file or a folder depends on how many files the engine plans.
 */
#include "ui/panels/export/export_options.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "engine/cmd/file/export_plan.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using json::Json;

namespace {

// Works on the first code point rather than the first byte, so a letter of several bytes is raised
// whole. next_char moves pos past it, and the rest is appended unchanged.
std::string first_upper(const std::string& text) {
    std::size_t pos = 0;
    const auto first = base::next_char(text, pos);
    if (!first) return text;
    std::string head;
    base::append_utf8(head, *first);
    return base::to_upper(head) + text.substr(pos);
}

std::string after_last_slash(std::string_view name) {
    const auto slash = name.rfind('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

// The enum's number is the index into the name table, so both must keep the same order.
std::string_view extension_of(model::ExportFormat f) {
    return model::kExportFormatNames[static_cast<std::size_t>(f)];
}

}  // namespace

// Zero, negative, NaN and infinite values all count as having no bleed.
bool usable_bleed(double bleed) {
    return std::isfinite(bleed) && bleed > 0;
}

// The finite check comes first because clamp would let NaN through; infinity therefore becomes 0,
// not the maximum.
json::Json print_options_to_json(const model::PrintSettings& o) {
    const double bleed = std::isfinite(o.bleed) ? std::clamp(o.bleed, 0.0, model::kMaxBleed) : 0.0;
    return Json{{"bleed", bleed}, {"cropMarks", o.cropMarks}, {"bleedMarks", o.bleedMarks}, {"cmyk", o.cmyk}};
}

// Parts are joined with commas and only the finished text gets its capital, so any part may come
// first. Crop marks without bleed in RGB read "Crop marks, RGB"; with everything off it is "RGB,
// no bleed".
std::string print_summary(const model::PrintSettings& o) {
    const bool bleed = usable_bleed(o.bleed);
    std::vector<std::string> parts;
    if (bleed)
        parts.push_back(
            tr_format("{length} bleed", {{"length", model::format_mm(std::min(o.bleed, model::kMaxBleed))}}));
    if (o.cropMarks) parts.emplace_back(tr("crop marks"));
    // Bleed marks are listed only with a usable bleed, even when the option is on.
    if (o.bleedMarks && bleed) parts.emplace_back(tr("bleed marks"));
    parts.emplace_back(o.cmyk ? "CMYK" : "RGB");
    if (!bleed && !o.cropMarks) parts.emplace_back(tr("no bleed"));
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += ", ";
        out += p;
    }
    return first_upper(out);
}

// The fallback also serves a layer that isn't found. An empty layer name is kept as it is, which
// is why act_export_dialog checks for one before asking for the layer's name.
std::string export_file_name(const model::Document& doc, model::NodeId layer, bool use_layer_name,
                             const model::ExportSetting& setting, std::string_view fallback) {
    const model::Node* n = doc.nodes.find(layer);
    std::string name = use_layer_name && n != nullptr ? n->name : std::string(fallback);
    return name + model::export_file_suffix(setting) + "." + std::string(extension_of(setting.format));
}

model::ExportSetting default_page_export_setting() {
    model::ExportSetting s;
    s.size = model::ExportScale{1};
    s.format = model::ExportFormat::png;
    s.contentsOnly = true;
    s.svgOutlineText = true;
    s.svgSimplifyStroke = true;
    s.includeBoundingBox = false;
    s.svgIdAttribute = false;
    return s;
}

// Too large a value is refused, not clamped. The comparison is negated so that NaN, for which it
// is false, is refused too.
std::optional<double> committed_bleed(std::string_view text) {
    const std::optional<double> v = model::parse_length_with_unit(text);
    if (!v || !(*v <= model::kMaxBleed)) return std::nullopt;
    return v;
}

json::Json export_params(model::NodeId id, const model::ExportSetting& setting) {
    // The index of the size's active alternative picks its name, so the name table must follow the
    // order of the alternatives.
    Json size{{"by", std::string(model::kExportSizeByNames[setting.size.index()])},
              {"value", model::export_size_value(setting.size)}};
    Json params{{"ids", Json::array({static_cast<std::uint64_t>(id)})},
                {"format", std::string(extension_of(setting.format))},
                {"size", std::move(size)}};
    // Print options are merged in beside ids and format, not nested under a key of their own;
    // other formats carry none of them.
    if (setting.format == model::ExportFormat::pdf) {
        const Json print = print_options_to_json(setting.print);
        for (const auto& [key, value] : print.items())
            params[key] = value;
    }
    return params;
}

// Exports the page's direct children together as one PNG. A page that isn't found still gives a
// dialog, with no ids and the translated "Page" as its name.
std::vector<UiStep> page_png_export_steps(const model::Document& doc, model::NodeId page) {
    const model::Node* p = doc.nodes.find(page);
    Json ids = Json::array();
    if (p != nullptr)
        for (model::NodeId child : p->children)
            ids.push_back(static_cast<std::uint64_t>(child));
    const std::string name = (p != nullptr ? p->name : std::string(tr("Page"))) + ".png";
    // The id 0 is never sent: the next line replaces the whole array with the page's children.
    Json params = export_params(0, default_page_export_setting());
    params["ids"] = std::move(ids);
    FileDialog d;
    d.kind = FileDialog::Kind::save;
    d.title = tr("Export");
    d.extensions = {"png"};
    d.suggested_name = name;
    d.then = Command{"file.export", std::move(params)};
    return {d};
}

// Returns at most one step, and none when there is nothing to export, so no dialog opens in that
// case.
std::vector<UiStep> export_nodes_steps(const model::Document& doc, const std::vector<model::NodeId>& ids,
                                       bool assets) {
    Json id_list = Json::array();
    for (model::NodeId id : ids)
        id_list.push_back(static_cast<std::uint64_t>(id));
    // Built before the plan is known because two cases share it: assets, and more than one file.
    FileDialog folder;
    folder.kind = FileDialog::Kind::folder;
    folder.title = tr("Export");
    folder.path_key = "dir";
    folder.then = Command{"file.exportLayers", Json{{"ids", std::move(id_list)}, {"assets", assets}}};
    // The assets of the layers are collected by the export itself, into a folder.
    if (assets) return ids.empty() ? std::vector<UiStep>{} : std::vector<UiStep>{folder};
    // Files are counted, not layers: a single layer that plans two files still asks for a folder.
    const std::vector<engine::ExportItem> items = engine::plan_layer_exports(doc, ids);
    if (items.empty()) return {};
    if (items.size() > 1) return {folder};
    const engine::ExportItem& item = items.front();
    FileDialog save;
    save.kind = FileDialog::Kind::save;
    save.title = tr("Export");
    save.extensions = {std::string(extension_of(item.setting.format))};
    // A planned name may hold slashes, while the save dialog wants a bare file name:
    // "Toggle/On.png" is suggested as "On.png".
    save.suggested_name = after_last_slash(item.name);
    save.then = Command{"file.export", export_params(item.id, item.setting)};
    return {save};
}

// Keys are spelled exactly like the setting's fields; an unknown key reads as false.
bool export_option_value(const model::ExportSetting& s, std::string_view key) {
    if (key == "contentsOnly") return s.contentsOnly;
    if (key == "includeBoundingBox") return s.includeBoundingBox;
    if (key == "svgOutlineText") return s.svgOutlineText;
    if (key == "svgIdAttribute") return s.svgIdAttribute;
    if (key == "svgSimplifyStroke") return s.svgSimplifyStroke;
    return false;
}

}  // namespace brendosta::ui
