#pragma once
// The Home screen as values: the sidebar's sections and search, the open-file rows, the getting-started
// tips and their panel, the start cards, and the template gallery's filter, grid and thumbnail crop. The
// drawing lives in home_draw.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session.h"
#include "engine/templates/templates.h"
#include "ui/files/pool_job.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/panels/ui_step.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr float kHomeSidebarWidth = 240;
inline constexpr float kHomeFooterHeight = 26;

struct HomeSectionRow {
    HomeSection section;
    std::string_view label;  // English key
    Icon icon;
};
inline constexpr std::array<HomeSectionRow, 3> kHomeSections = {{
    {HomeSection::recents, i18n::tr_key("Recents"), Icon::Home},
    {HomeSection::online, i18n::tr_key("Online"), Icon::Online},
    {HomeSection::templates, i18n::tr_key("Templates"), Icon::Assets},
}};

// The search text trimmed and lower-cased; empty: no search.
std::string home_query(std::string_view search);
// A section is shown selected only while no search is typed.
bool home_section_selected(HomeSection row, HomeSection current, std::string_view search);
// True when the query is empty or found in the lower-cased first text, else in the second.
bool text_matches_either(std::string_view first, std::string_view second, std::string_view query);

struct OpenFileRow {
    std::size_t index = 0;  // among all tabs
    std::string name;
    std::string path;  // empty for a document never saved
};
std::vector<OpenFileRow> open_file_rows(const engine::Session& s, std::string_view query);
Command open_file_switch(const OpenFileRow& row);

struct GettingStartedTip {
    std::string_view title;
    std::string_view text;
    std::string_view command;
};
inline constexpr std::array<GettingStartedTip, 6> kGettingStartedTips = {{
    {i18n::tr_key("Draw a frame"),
     i18n::tr_key("Pick the Frame tool, then drag on the canvas or choose a device size"), "tool.frame"},
    {i18n::tr_key("Add auto layout"),
     i18n::tr_key("Select layers and they space themselves as their content changes"), "layout.add"},
    {i18n::tr_key("Make a component"),
     i18n::tr_key("Turn a layer into a component, reuse it, and change every copy at once"),
     "component.create"},
    {i18n::tr_key("Prototype"), i18n::tr_key("Link frames on the Prototype tab, then present the flow"),
     "proto.present"},
    {i18n::tr_key("Share with a code"),
     i18n::tr_key("Start sharing with the Share button, then pass on the code it gives"), "collab.share"},
    {i18n::tr_key("Export"), i18n::tr_key("Export frames and layers as PNG, JPG, SVG or PDF"), "file.export"},
}};
struct TipsLayout {
    float width = 0;
    std::size_t columns = 1;
    float height = 0;
    float cell_width = 0;
    bool operator==(const TipsLayout&) const = default;
};
TipsLayout tips_layout(float available);
// The default shortcut of a tip's command as this platform writes it; none without one.
std::optional<std::string> tip_shortcut(std::string_view command);
Command hide_tips_command();

// The kind filter: 255 all, else a kind.
inline constexpr std::uint8_t kAllTemplateKinds = 255;
inline constexpr std::array<std::string_view, 5> kTemplateKindEntries = {
    i18n::tr_key("All"), i18n::tr_key("Apps"), i18n::tr_key("Websites"), i18n::tr_key("Kits"),
    i18n::tr_key("Social and slides")};
std::string_view template_kind_label(engine::TemplateKind kind);
std::uint8_t template_filter_for_entry(std::size_t entry);
std::size_t template_entry_for_filter(std::uint8_t filter);
bool template_matches(const engine::TemplateInfo& row, std::string_view query, std::uint8_t kind_filter);
std::vector<const engine::TemplateInfo*> matching_templates(std::string_view query, std::uint8_t kind_filter);
// floor((width + 20) / 268), at least 1.
std::size_t template_columns(float width);
// The accessible label "{name}: {description}", translated.
std::string template_card_label(const engine::TemplateInfo& row);
Command new_from_template(const engine::TemplateInfo& row);

// The page area a thumbnail shows: a tall page keeps only its top, 1.5 card heights of its width.
struct ThumbnailArea {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double scale = 1;
};
std::optional<ThumbnailArea> template_thumbnail_area(double min_x, double min_y, double max_x, double max_y,
                                                     float ppp);

// The join column: 540 wide, placed as the layout aligns (left, centre, right), its edges on 1/32 of a
// point, clipped to the area.
enum class HomeAlign : std::uint8_t { left, centre, right };
struct ColumnSpan {
    float x0 = 0, x1 = 0;
    bool operator==(const ColumnSpan&) const = default;
};

// A template's thumbnail: its document built on the theme's page colour, the top-level layers of its
// first page rendered over the cropped area, as straight sRGB bytes. The build is most of the cost and
// is done once: the scene keeps the document with its layers and area, and renders from it again.
struct TemplateThumbnail {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::array<std::uint8_t, 4> background{};
};
struct TemplateScene {
    model::Document doc;
    std::vector<model::NodeId> layers;  // the first page's top-level layers with painted bounds
    ThumbnailArea area;
    std::array<std::uint8_t, 4> background{};
};
std::optional<TemplateScene> template_scene(const engine::TemplateInfo& row, bool dark, float ppp);
std::optional<TemplateThumbnail> render_template_scene(const TemplateScene& scene);
std::optional<TemplateThumbnail> template_thumbnail(const engine::TemplateInfo& row, bool dark, float ppp);

// The gallery's thumbnails for the program's run, kept in the UI memory under "template_thumbs", by
// (template id, dark): built on the render pool, uploaded on the UI thread when done. An entry done
// without a texture is a build that failed or showed nothing; it is not tried again.
struct TemplateThumbEntry {
    std::shared_ptr<PoolJob<std::optional<TemplateThumbnail>>> job;  // while building
    bool done = false;
    std::shared_ptr<void> texture;
    std::uint32_t width = 0, height = 0;
    std::array<std::uint8_t, 4> background{};
};
using TemplateThumbKey = std::pair<std::string, bool>;
struct TemplateThumbs {
    std::map<TemplateThumbKey, TemplateThumbEntry> entries;
    std::uint64_t started = 0;  // builds sent to the pool, for the run
};
using ThumbnailUpload = std::function<std::shared_ptr<void>(const TemplateThumbnail&)>;
using ThumbnailBuilder =
    std::function<std::optional<TemplateThumbnail>(const engine::TemplateInfo&, bool dark, float ppp)>;
// Takes every finished build: its texture uploaded, or the entry marked failed. How many were taken.
std::size_t collect_template_thumbs(TemplateThumbs& thumbs, const ThumbnailUpload& upload);
enum class ThumbStep : std::uint8_t { held, building, started, later };
// A card's turn: held (done, with or without a texture), building (on the pool), started now, or later:
// not visible, or a build already started in this frame (`started_this_frame`), which asks for a frame.
ThumbStep template_thumb_step(TemplateThumbs& thumbs, const engine::TemplateInfo& row, bool dark, float ppp,
                              bool visible, bool& started_this_frame,
                              const ThumbnailBuilder& build = template_thumbnail);

}  // namespace brendosta::ui
