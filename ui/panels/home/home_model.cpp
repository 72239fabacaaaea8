/*
 * Turns search text, open tabs and the template registry into the rows, commands, sizes and
 * pictures that the Home screen draws. A thumbnail passes through three stages: template_scene
 * builds and crops a document, render_template_scene turns it into bytes, and
 * collect_template_thumbs uploads them. template_thumb_step sends the first two stages to the pool
 * and leaves an entry in TemplateThumbs; a later call of collect_template_thumbs finishes that
 * entry. Both change the same map without a lock, so they must run on one thread, while the
 * default build on the pool never touches the map.
 */
#include "ui/panels/home/home_model.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "model/node_geometry.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"
#include "ui/canvas/render_worker.h"
#include "ui/widgets/shortcut_label.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using json::Json;

std::string home_query(std::string_view search) {
    return base::to_lower(base::trim_white_space(search));
}

bool home_section_selected(HomeSection row, HomeSection current, std::string_view search) {
    return row == current && home_query(search).empty();
}

// The query must already be lower-cased, as home_query returns it: only the two texts are lowered
// here, so a query of "Foo" would find nothing.
bool text_matches_either(std::string_view first, std::string_view second, std::string_view query) {
    if (query.empty()) return true;
    return base::to_lower(first).find(query) != std::string::npos ||
           base::to_lower(second).find(query) != std::string::npos;
}

std::vector<OpenFileRow> open_file_rows(const engine::Session& s, std::string_view query) {
    std::vector<OpenFileRow> rows;
    for (std::size_t i = 0; i < s.tabs.size(); ++i) {
        const engine::DocumentTab& tab = s.tabs[i];
        const std::string name = tab.document ? tab.document->name : std::string();
        const std::string path = tab.path.value_or(std::string());
        // The row keeps the tab's position in s.tabs, not its place in the filtered list, because
        // doc.switch is sent that index. If only the third tab matches, the single row carries 2.
        // Closing or moving tabs makes earlier rows stale.
        if (text_matches_either(name, path, query)) rows.push_back(OpenFileRow{i, name, path});
    }
    return rows;
}

Command open_file_switch(const OpenFileRow& row) {
    return Command{"doc.switch", Json{{"index", json::json_uint(row.index)}}};
}

TipsLayout tips_layout(float available) {
    TipsLayout l;
    l.width = std::max(0.0f, std::min(available, 784.0f));
    l.columns = l.width >= 720 ? 3 : 1;
    // The 6 is the size of kGettingStartedTips and must follow it. Three columns give 2 rows and a
    // height of 184; one column gives 6 rows and 432.
    l.height = 62.0f * static_cast<float>(6 / l.columns) + 60;
    l.cell_width = (l.width - 32) / static_cast<float>(l.columns);
    return l;
}

std::optional<std::string> tip_shortcut(std::string_view command) {
    std::string text = shortcut_text(command);
    if (text.empty()) return std::nullopt;
    return text;
}

Command hide_tips_command() {
    return Command{"help.gettingStarted", Json{{"show", false}}};
}

std::string_view template_kind_label(engine::TemplateKind kind) {
    // The + 1 skips "All" at entry 0, so the enum's values must run in the same order as the
    // table's remaining entries.
    return kTemplateKindEntries[static_cast<std::size_t>(kind) + 1];
}

// The inverse of template_entry_for_filter: entry 3, "Kits", gives filter 2, and an entry past the
// table falls back to all kinds.
std::uint8_t template_filter_for_entry(std::size_t entry) {
    return entry == 0 || entry >= kTemplateKindEntries.size() ? kAllTemplateKinds
                                                              : static_cast<std::uint8_t>(entry - 1);
}

std::size_t template_entry_for_filter(std::uint8_t filter) {
    // As a byte, 255 + 1 wraps to 0, which is the entry of "All". A filter of 4 gives 5, past the
    // table, and lands on 0 as well.
    return static_cast<std::uint8_t>(filter + 1) < kTemplateKindEntries.size()
               ? static_cast<std::uint8_t>(filter + 1)
               : 0;
}

// Takes the search text as typed, unlike text_matches_either, and normalises it here. The kind
// filter is tested first, so a search never brings back a template of another kind.
bool template_matches(const engine::TemplateInfo& row, std::string_view query, std::uint8_t kind_filter) {
    if (kind_filter != kAllTemplateKinds && kind_filter != static_cast<std::uint8_t>(row.kind)) return false;
    const std::string q = home_query(query);
    if (q.empty()) return true;
    const std::string_view kind = template_kind_label(row.kind);
    // Each text is tried in English and in translation, so an English word still finds a template
    // in a translated interface.
    for (std::string_view text : {row.name, tr(row.name), row.description, tr(row.description), kind,
                                  tr(kind), row.size, tr(row.size)})
        if (base::to_lower(text).find(q) != std::string::npos) return true;
    return false;
}

// Keeps the registry's order. The pointers refer to the registry's own rows, not to copies.
std::vector<const engine::TemplateInfo*> matching_templates(std::string_view query,
                                                            std::uint8_t kind_filter) {
    std::vector<const engine::TemplateInfo*> out;
    for (const engine::TemplateInfo& row : engine::template_registry())
        if (template_matches(row, query, kind_filter)) out.push_back(&row);
    return out;
}

std::size_t template_columns(float width) {
    // This counts 248-wide cards with gaps of 20 between them: 1052 fits exactly 4, while 1051
    // fits 3.
    const float n = std::floor((width + 20) / 268);
    // An infinite or NaN width must not reach the cast, whose result would be undefined.
    return std::isfinite(n) && n >= 1 ? static_cast<std::size_t>(n) : 1;
}

std::string template_card_label(const engine::TemplateInfo& row) {
    return std::string(tr(row.name)) + ": " + std::string(tr(row.description));
}

Command new_from_template(const engine::TemplateInfo& row) {
    return Command{"file.newFromTemplate",
                   Json{{"template", std::string(row.id)}, {"name", std::string(tr(row.name))}}};
}

std::optional<ThumbnailArea> template_thumbnail_area(double min_x, double min_y, double max_x, double max_y,
                                                     float ppp) {
    const double w = max_x - min_x;
    // Written as negated comparisons so that NaN bounds are refused along with empty ones.
    if (!(w > 0) || !(max_y - min_y > 0)) return std::nullopt;
    // A page 1000 wide and 3000 high keeps its top 836: 1000 * 126 / 226 * 1.5.
    ThumbnailArea a{min_x, min_y, max_x, std::min(max_y, min_y + w * 126 / 226 * 1.5), 1};
    // The smaller ratio makes the whole crop fit in 226 by 126. For that 1000 by 836 crop it is
    // about 0.151, or 0.301 at ppp 2. The cap of 1 keeps a small page from being enlarged.
    a.scale = std::min(std::min(226 / w, 126 / (a.y1 - a.y0)) * ppp, 1.0);
    if (!std::isfinite(a.scale) || a.scale <= 0) return std::nullopt;
    return a;
}

std::optional<TemplateScene> template_scene(const engine::TemplateInfo& row, bool dark, float ppp) {
    const std::uint8_t shade = dark ? 30 : 245;
    // The same shade goes into the document as a float colour and into the scene as bytes, so the
    // two backgrounds agree.
    const model::Color background{shade / 255.0f, shade / 255.0f, shade / 255.0f, 1};
    auto built = engine::build_template(row, background);
    if (!built) return std::nullopt;
    TemplateScene scene{std::move(*built), {}, {}, {shade, shade, shade, 255}};
    const model::Document& doc = scene.doc;
    // Falls back from the current page to the first, then to id 0; if no such node is found there
    // is no scene.
    const model::NodeId page = doc.current_page.value_or(doc.pages.empty() ? 0 : doc.pages.front());
    const model::Node* p = doc.nodes.find(page);
    if (p == nullptr) return std::nullopt;
    std::optional<geom::Rect> all;
    for (model::NodeId child : p->children) {
        const std::optional<geom::Rect> b = model::node_render_bounds(doc, child);
        // A layer without bounds neither stretches the area nor gets rendered.
        if (!b) continue;
        scene.layers.push_back(child);
        all = all ? geom::Rect{std::min(all->x0, b->x0), std::min(all->y0, b->y0), std::max(all->x1, b->x1),
                               std::max(all->y1, b->y1)}
                  : *b;
    }
    if (!all) return std::nullopt;
    const std::optional<ThumbnailArea> area =
        template_thumbnail_area(all->x0, all->y0, all->x1, all->y1, ppp);
    if (!area) return std::nullopt;
    scene.area = *area;
    return scene;
}

std::optional<TemplateThumbnail> render_template_scene(const TemplateScene& scene) {
    const ThumbnailArea& a = scene.area;
    const std::optional<render::Pixmap> px =
        render::render_region(scene.doc, scene.layers, geom::Rect{a.x0, a.y0, a.x1, a.y1}, a.scale);
    if (!px || px->width == 0 || px->height == 0) return std::nullopt;
    // The renderer's pixels are unpremultiplied before conversion, since TemplateThumbnail holds
    // straight colour.
    ColorImage image = color_image_from_rgba8(px->width, px->height, render::unpremultiply_pixels(*px),
                                              scene.doc.color_profile);
    if (image.rgba.empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return std::nullopt;
    return TemplateThumbnail{image.width, image.height, std::move(image.rgba), scene.background};
}

std::optional<TemplateThumbnail> template_thumbnail(const engine::TemplateInfo& row, bool dark, float ppp) {
    const std::optional<TemplateScene> scene = template_scene(row, dark, ppp);
    return scene ? render_template_scene(*scene) : std::nullopt;
}

std::size_t collect_template_thumbs(TemplateThumbs& thumbs, const ThumbnailUpload& upload) {
    std::size_t taken = 0;
    for (auto& [key, e] : thumbs.entries) {
        if (!e.job || !e.job->done()) continue;
        // The outer optional tells whether the job gave a result, the inner one whether the
        // builder made a picture.
        const std::optional<std::optional<TemplateThumbnail>> result = e.job->take();
        e.job.reset();
        // Set before the checks below, so a failed build also counts as taken and finished. With
        // an empty upload function the picture is dropped for good.
        e.done = true;
        ++taken;
        if (!result || !*result || !upload) continue;
        const TemplateThumbnail& t = **result;
        // A wrong byte count never reaches the upload.
        if (t.rgba.empty() || t.rgba.size() != static_cast<std::size_t>(t.width) * t.height * 4) continue;
        e.texture = upload(t);
        if (!e.texture) continue;
        e.width = t.width;
        e.height = t.height;
        e.background = t.background;
    }
    return taken;
}

ThumbStep template_thumb_step(TemplateThumbs& thumbs, const engine::TemplateInfo& row, bool dark, float ppp,
                              bool visible, bool& started_this_frame, const ThumbnailBuilder& build) {
    // ppp is not part of the key, so a thumbnail built at one density is kept when the density
    // changes.
    TemplateThumbKey key{std::string(row.id), dark};
    if (const auto found = thumbs.entries.find(key); found != thumbs.entries.end())
        return found->second.done ? ThumbStep::held : ThumbStep::building;
    // The caller must clear started_this_frame for each frame; that limits the gallery to one new
    // build per frame. Known entries were answered above, even for hidden cards.
    if (!visible || started_this_frame) return ThumbStep::later;
    started_this_frame = true;
    ++thumbs.started;
    // The entry exists from here on, so the next call for this key reports building instead of
    // starting a second job.
    TemplateThumbEntry& e = thumbs.entries[std::move(key)];
    // The registry's rows live for the program's run.
    e.job = PoolJob<std::optional<TemplateThumbnail>>::start(
        [&row, dark, ppp, build] { return build ? build(row, dark, ppp) : std::nullopt; });
    return ThumbStep::started;
}

}  // namespace brendosta::ui
