/*
 * Lists the solid colours used under a page with the number of times each occurs. The walk merges
 * paints whose red, green, blue and effective alpha round to the same bytes, then sorts the merged
 * colours by use. The command drops alpha from its answer, so colours that differ only in alpha
 * appear as separate entries with the same hex text.
 */
#include "engine/cmd/style/document_colors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/params/params.h"
#include "engine/session.h"
#include "model/colour.h"
#include "model/tree.h"

namespace brendosta::engine {

namespace {

constexpr std::size_t kColorWalkLimit = 200'000;

// NaN is handled first, because clamping lets it through and casting it to an integer is
// undefined. A value of 0.5 gives 127.5, which rounds to 128.
std::uint8_t channel_byte(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::uint8_t>(std::round(std::clamp(v, 0.0, 1.0) * 255.0));
}

}  // namespace

std::vector<CountedColor> collect_document_colors(const model::Document& doc, NodeId root) {
    using Key = std::array<std::uint8_t, 4>;
    std::map<Key, CountedColor> counted;
    std::vector<NodeId> stack{root};
    std::size_t taken = 0;
    // The limit counts ids taken from the stack, including those without a node. Once it is
    // reached, the counts cover only the layers seen so far.
    while (!stack.empty() && taken < kColorWalkLimit) {
        NodeId id = stack.back();
        stack.pop_back();
        ++taken;
        auto node = model::node_by_id(doc, id);
        if (!node) continue;
        stack.insert(stack.end(), node->children.begin(), node->children.end());
        for (const auto* list : {&node->fills, &node->strokes})
            for (const model::Paint& paint : *list) {
                const auto* solid = model::paint_if<model::SolidPaint>(&paint.kind);
                if (!paint.visible || solid == nullptr) continue;
                // A colour alpha of 0.8 under a paint opacity of 0.5 gives 0.4, stored in the key
                // as byte 102.
                double alpha = static_cast<double>(solid->color.a) * paint.opacity;
                alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
                Key key{channel_byte(solid->color.r), channel_byte(solid->color.g),
                        channel_byte(solid->color.b), channel_byte(alpha)};
                auto [it, fresh] = counted.try_emplace(key);
                // The first paint with a key supplies the unrounded colour; later ones only raise
                // the count.
                if (fresh) {
                    it->second.color = solid->color;
                    it->second.color.a = static_cast<float>(alpha);
                }
                ++it->second.count;
            }
    }
    std::vector<std::pair<std::string, CountedColor>> rows;
    rows.reserve(counted.size());
    for (const auto& [key, c] : counted)
        rows.emplace_back(model::color_to_hex6(c.color), c);
    // Equal counts are ordered by hex text. Rows that also share the hex text keep the map's key
    // order, so the result is the same on each run.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (a.second.count != b.second.count) return a.second.count > b.second.count;
        return a.first < b.first;
    });
    std::vector<CountedColor> out;
    out.reserve(rows.size());
    for (auto& row : rows)
        out.push_back(row.second);
    return out;
}

namespace {

CommandResult document_colors(Session& s, const json::Json& params) {
    std::optional<NodeId> page;
    // A missing page, or a value that is not a node id, falls back to the tab's current page.
    if (const json::Json* v = param_value(params, "page")) page = value_as_node_id(*v);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    std::size_t limit = 21;
    if (const json::Json* v = param_value(params, "limit"))
        if (auto n = value_as_number(*v); n && !std::isnan(*n))
            limit = static_cast<std::size_t>(std::clamp(*n, 1.0, 500.0));
    const model::Document& doc = *(*tab)->document;
    auto counted = collect_document_colors(doc, page.value_or((*tab)->page));
    json::Json colors = json::Json::array();
    for (std::size_t i = 0; i < counted.size() && i < limit; ++i)
        colors.push_back(
            json::Json{{"color", model::color_to_hex6(counted[i].color)}, {"count", counted[i].count}});
    return json::Json{{"colors", std::move(colors)}};
}

}  // namespace

std::vector<CommandRecord> document_color_commands() {
    return {
        {"paint.documentColors", "Document colours",
         "{page?, limit? (default 21)} → solid colours used on the page, most used first", document_colors,
         false},
    };
}

}  // namespace brendosta::engine
