/*
 * Turns layers and their export settings into a list of files to make, and works out the scale of
 * a single raster export. plan_layer_exports builds a base from each layer name and has one
 * ExportNamer name every item, so repeats are caught across the whole plan. Nothing is drawn or
 * written here.
 */
#include "engine/cmd/file/export_plan.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/enum_names.h"
#include "base/unicode.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

bool unsafe(char32_t c) {
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
    constexpr std::u32string_view kUnsafe = U"/\\:*?\"<>|";
    return kUnsafe.find(c) != std::u32string_view::npos;
}

std::string_view trim_trailing_dots(std::string_view text) {
    while (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::string sanitize_file_name_part(std::string_view text) {
    std::u32string chars = base::decode_utf8(text);
    // Cut after decoding, so the limit counts characters and never splits a multi-byte one.
    if (chars.size() > kMaxFileNameChars) chars.resize(kMaxFileNameChars);
    for (char32_t& c : chars)
        if (unsafe(c)) c = U'_';
    return base::encode_utf8(chars);
}

std::string layer_file_base(std::string_view layer_name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // For "a/b" start goes 0, 2, 4 and the loop ends once it is past the length of 3.
    while (start <= layer_name.size() && parts.size() < kMaxFileNameParts) {
        const std::size_t slash = std::min(layer_name.find('/', start), layer_name.size());
        const std::string safe = sanitize_file_name_part(layer_name.substr(start, slash - start));
        // A part made only of dots trims to nothing and is dropped, so "../a" becomes "a".
        std::string_view part = trim_trailing_dots(base::trim_white_space(safe));
        if (!part.empty()) parts.emplace_back(part);
        start = slash + 1;
    }
    if (parts.empty()) return "Untitled";
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

std::string ExportNamer::name(std::string_view base, const model::ExportSetting& setting) {
    const std::string stem = std::string(base) + sanitize_file_name_part(model::export_file_suffix(setting));
    const std::string_view ext = base::name_of(setting.format);
    std::string candidate = fmt::format("{}.{}", stem, ext);
    // A second "icon.png" becomes "icon 2.png", and so does "Icon.png" after "icon.png", apart
    // from its capital, because the keys are lower-cased. Inserting at the lower bound keeps
    // taken_ sorted for the next search.
    for (std::uint64_t n = 2;; ++n) {
        std::string key = base::to_lower(candidate);
        auto at = std::lower_bound(taken_.begin(), taken_.end(), key);
        if (at == taken_.end() || *at != key) {
            taken_.insert(at, std::move(key));
            return candidate;
        }
        candidate = fmt::format("{} {}.{}", stem, n, ext);
    }
}

std::vector<ExportItem> plan_layer_exports(const model::Document& doc,
                                           const std::vector<model::NodeId>& ids) {
    std::vector<ExportItem> plan;
    ExportNamer namer;
    for (model::NodeId id : ids) {
        auto node = model::node_by_id(doc, id);
        if (!node || node->exports().empty()) continue;
        const std::string base = layer_file_base(node->name);
        for (const model::ExportSetting& setting : node->exports()) {
            // Reaching the cap returns the items planned so far, not an error.
            if (plan.size() >= kMaxExportItems) return plan;
            plan.push_back(ExportItem{id, setting, namer.name(base, setting)});
        }
    }
    return plan;
}

std::vector<model::NodeId> layers_with_export_settings(const model::Document& doc, model::NodeId id) {
    std::vector<model::NodeId> out;
    for (model::NodeId d : model::node_and_descendants(doc, id)) {
        // The walk includes the starting node itself.
        if (d == id) continue;
        auto node = model::node_by_id(doc, d);
        if (node && !node->exports().empty()) out.push_back(d);
    }
    return out;
}

double export_raster_scale(const std::optional<geom::Rect>& area, const model::ExportSize& size) {
    if (!area) return 1;
    double scale = 1;
    if (const auto* s = std::get_if<model::ExportScale>(&size)) {
        scale = s->value;
    } else {
        const bool wide = std::holds_alternative<model::ExportWidth>(size);
        const double extent = wide ? area->width() : area->height();
        // A zero extent gives 1 instead of a division by zero.
        scale = extent > 0 ? model::export_size_value(size) / extent : 1;
    }
    scale = std::min(scale, model::kMaxExportScale);
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // up as 1.
    if (!(scale > 0) || !std::isfinite(scale)) return 1;
    return scale;
}

}  // namespace brendosta::engine
