/*
 * Turns the player's state, the prototype settings and the document into plain lists and labels,
 * and writes the user's choices back into the player. options_menu_items builds the rows and
 * choose_options_item takes the picked one; it changes the player itself and returns an action for
 * what must change in the settings, which are const here. The navigation and flow queries climb
 * from a layer to its page and only read the document. The thumbnail, controller and selection
 * steps compare against what PlayerState remembers from the last call, so a repeated call with
 * nothing new does no work again.
 */
#include "ui/player/present_chrome.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "engine/values/text_checks.h"
#include "model/node_geometry.h"
#include "render/render.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {

namespace {

using i18n::tr_key;

// The limit ends the climb if parent links ever form a loop. With the <= below, the layer itself
// and up to 9999 parents are looked at, 10000 nodes in all.
constexpr std::size_t kPageWalk = 9999;

// The page holding the layer, found within kPageWalk parents.
const model::Page* page_of(const model::Document& doc, NodeId layer) {
    const model::Node* n = doc.nodes.find(layer);
    for (std::size_t step = 0; n != nullptr && step <= kPageWalk; ++step) {
        if (const auto* page = std::get_if<model::Page>(&n->kind)) return page;
        n = n->parent ? doc.nodes.find(*n->parent) : nullptr;
    }
    return nullptr;
}

}  // namespace

// Fit width has a single label because fit_modes never offers it with a device.
std::string_view fit_mode_label(ScaleMode mode, bool device) {
    switch (mode) {
        case ScaleMode::fit:
            return device ? tr_key("Fit device to window") : tr_key("Fit to window");
        case ScaleMode::fitWidth:
            return tr_key("Fit width");
        case ScaleMode::fill:
            return device ? tr_key("Zoom device to fill window") : tr_key("Fill window");
        case ScaleMode::actual:
            return device ? tr_key("Device at 100%") : tr_key("Actual size (100%)");
    }
    // Reached only by a value outside the named modes, which gets an empty label.
    return {};
}

// The index in kScaleModeNames is cast straight to the mode, so that list must stay in the order
// of the enum's values. The match is exact, and an unknown name gives nothing.
std::optional<ScaleMode> fit_mode_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kScaleModeNames.size(); ++i)
        if (kScaleModeNames[i] == name) return static_cast<ScaleMode>(i);
    return std::nullopt;
}

std::vector<ScaleMode> fit_modes(bool device) {
    if (device) return {ScaleMode::fit, ScaleMode::fill, ScaleMode::actual};
    return {ScaleMode::fit, ScaleMode::fitWidth, ScaleMode::fill, ScaleMode::actual};
}

// With a device, fill goes to actual and actual wraps to fit. A fitWidth left from before the
// device was chosen is not in that list, so it also goes to fit.
ScaleMode next_fit_mode(ScaleMode mode, bool device) {
    const std::vector<ScaleMode> modes = fit_modes(device);
    const auto it = std::find(modes.begin(), modes.end(), mode);
    // The first test must come first, since stepping past end() is undefined.
    if (it == modes.end() || it + 1 == modes.end()) return modes.front();
    return *(it + 1);
}

void reset_player_view(PlayerState& p) {
    p.pan.reset();
    p.fling.reset();
    p.wheel_momentum.reset();
    p.drag_scroll.reset();
    p.scroll_animation.reset();
}

// Choosing the mode already in force still drops the pan and running motion, so it also serves to
// recentre the view.
void choose_fit_mode(PlayerState& p, ScaleMode mode) {
    p.scale_mode = mode;
    reset_player_view(p);
}

std::vector<ToolbarEntry> toolbar_entries(bool compact) {
    if (compact)
        return {{tr_key("Close preview"), PresentAction::close, 40},
                {tr_key("Present"), PresentAction::present, 72},
                {tr_key("Restart"), PresentAction::restart, 118}};
    return {{tr_key("Close"), PresentAction::close, 40},
            {tr_key("Restart"), PresentAction::restart, 118},
            {tr_key("Options"), PresentAction::options, 77},
            {tr_key("Comments"), PresentAction::toggle_comments, 16},
            {tr_key("Inspect"), PresentAction::toggle_inspect, 87}};
}

std::string_view toolbar_tooltip(const ToolbarEntry& entry) {
    if (entry.action == PresentAction::toggle_comments) return tr_key("Show comments (Shift+C)");
    if (entry.action == PresentAction::toggle_inspect)
        return tr_key("Inspect the layer under the pointer: size, colours, typography");
    return {};
}

// The settings decide the layout of the menu. Without a device, Responsive is a checkmark above
// the sizes; with one, Responsive and Fixed size form a pair of which exactly one is checked.
std::vector<OptionsItem> options_menu_items(const PlayerState& p, const model::PrototypeSettings& settings,
                                            bool responsive) {
    using K = OptionsItem::Kind;
    const bool device = model::frame_preset_by_name(settings).has_value();
    std::vector<OptionsItem> out;
    // With radio false the rows carry neither a radio mark nor a check: while a bare page is
    // responsive, no size counts as the chosen one, even though p.scale_mode still holds a value.
    const auto fits = [&](bool radio, bool device_labels) {
        for (ScaleMode m : fit_modes(device))
            out.push_back(
                {K::fit, fit_mode_label(m, device_labels), m, radio && m == p.scale_mode, radio, {}});
    };
    // A default OptionsItem already has the kind separator.
    const auto separator = [&] { out.push_back({}); };
    if (!device) {
        out.push_back({K::responsive, tr_key("Responsive"), std::nullopt, responsive, false, {}});
        if (responsive) {
            fits(false, false);
        } else {
            fits(true, false);
            out.push_back({K::next_size, tr_key("Next size option"), std::nullopt, false, false, "Z"});
        }
    } else {
        fits(true, true);
        out.push_back({K::next_size, tr_key("Next size option"), std::nullopt, false, false, "Z"});
        separator();
        out.push_back({K::responsive, tr_key("Responsive"), std::nullopt, responsive, false, {}});
        out.push_back({K::fixed_size, tr_key("Fixed size"), std::nullopt, !responsive, false, {}});
        separator();
        if (!settings.color.empty())
            out.push_back(
                {K::device_frame, tr_key("Show device frame"), std::nullopt, p.device_frame, false, {}});
    }
    separator();
    out.push_back({K::hotspot_hints, tr_key("Show hotspot hints"), std::nullopt, p.hotspot_hints, false, {}});
    out.push_back({K::restart, tr_key("Restart"), std::nullopt, false, false, "R"});
    return out;
}

// Only the item's kind and mode are read, never its label or position, so rows can be reordered or
// translated freely. `responsive` must be the value the menu was built with, or the action may not
// match what was shown.
PresentAction choose_options_item(PlayerState& p, const OptionsItem& item,
                                  const model::PrototypeSettings& settings, bool responsive, double now) {
    using K = OptionsItem::Kind;
    const bool device = model::frame_preset_by_name(settings).has_value();
    switch (item.kind) {
        case K::fit:
            if (item.mode) choose_fit_mode(p, *item.mode);
            // Picking a size while a bare page is responsive fixes its size.
            return !device && responsive ? PresentAction::make_fixed : PresentAction::none;
        case K::next_size:
            choose_fit_mode(p, next_fit_mode(p.scale_mode, device));
            return PresentAction::none;
        // With a device this is half of a pair, so picking it again changes nothing. Without one
        // the action is returned in either state.
        case K::responsive:
            if (device && responsive) return PresentAction::none;
            return PresentAction::make_responsive;
        case K::fixed_size:
            return responsive ? PresentAction::make_fixed : PresentAction::none;
        case K::device_frame:
            p.device_frame = !p.device_frame;
            return PresentAction::none;
        case K::hotspot_hints:
            p.hotspot_hints = !p.hotspot_hints;
            return PresentAction::none;
        // Goes back to p.start rather than the current screen. The restart is done here, so none
        // is returned and the caller must not restart again.
        case K::restart:
            player_restart_at(p, p.start, now);
            return PresentAction::none;
        case K::separator:
            break;
    }
    return PresentAction::none;
}

// The ends do not wrap. For five frames with `current` at index 1, previous is frames[0], next is
// frames[2] and the counter reads "2 / 5"; at index 0 previous stays empty.
NavBar nav_bar(const std::vector<NodeId>& frames, NodeId current) {
    NavBar bar;
    const auto it = std::find(frames.begin(), frames.end(), current);
    if (it != frames.end()) {
        const std::size_t at = static_cast<std::size_t>(it - frames.begin());
        bar.position = at;
        // The index is unsigned, so it is tested before one is subtracted.
        if (at >= 1) bar.previous = frames[at - 1];
        if (at + 1 < frames.size()) bar.next = frames[at + 1];
    }
    bar.counter =
        std::to_string(bar.position ? *bar.position + 1 : 0) + " / " + std::to_string(frames.size());
    return bar;
}

// A stored name is returned as a view of the caller's own string, which must outlive the result.
std::string_view device_button_label(std::string_view device) {
    if (device.empty() || device == "None") return tr_key("No device");
    return device;
}

json::Json device_choice_params(std::string_view device) {
    return json::Json{{"device", std::string(device)}, {"responsive", device != "None"}};
}

// The climb starts at `current` itself, so a page's own id works too. A missing node, or a root
// that is not a page, gives an empty list.
std::vector<NodeId> present_nav_frames(const model::Document& doc, NodeId current) {
    NodeId at = current;
    for (int step = 0; step < 10000; ++step) {
        const model::Node* n = doc.nodes.find(at);
        if (n == nullptr) break;
        if (std::holds_alternative<model::Page>(n->kind)) return model::top_level_frames(doc, at);
        if (!n->parent) break;
        at = *n->parent;
    }
    return {};
}

std::vector<NodeId> present_screens(const model::Document& doc, NodeId current) {
    std::vector<NodeId> frames = present_nav_frames(doc, current);
    // An id whose node is not found is kept; only known component sets are removed, and the order
    // stays.
    std::erase_if(frames, [&](NodeId id) {
        const model::Node* n = doc.nodes.find(id);
        return n && std::holds_alternative<model::ComponentSet>(n->kind);
    });
    return frames;
}

bool present_has_device(const model::PrototypeSettings& settings) {
    return model::frame_preset_by_name(settings).has_value();
}

// p.current, p.start and p.scale_mode are left alone, so the same screen is shown again with fresh
// state.
void forget_player_visit(PlayerState& p) {
    p.fired_delays.clear();
    p.waiting.clear();
    p.transition.reset();
    p.closing_overlays.clear();
    p.scroll.clear();
    reset_player_view(p);
    p.frame_images.clear();
    p.transition_source.reset();
    ++p.revision;
}

// The page is that of the start frame, not of the screen now shown. If several flows start at the
// same frame the first one names the button, while flows_menu_rows checks all of them.
std::optional<FlowsButton> flows_button(const model::Document& doc, NodeId start) {
    const model::Page* page = page_of(doc, start);
    if (page == nullptr || page->flows.empty()) return std::nullopt;
    for (const model::Flow& flow : page->flows)
        if (flow.start == start)
            return FlowsButton{flow.name, std::string(base::trim_white_space(flow.description)), true};
    return FlowsButton{std::string(tr_key("Flows")), std::string(tr_key("Flows")), false};
}

std::vector<FlowRow> flows_menu_rows(const model::Document& doc, NodeId start) {
    std::vector<FlowRow> rows;
    if (const model::Page* page = page_of(doc, start))
        for (const model::Flow& flow : page->flows)
            rows.push_back({flow.name, std::string(base::trim_white_space(flow.description)), flow.start,
                            flow.start == start});
    return rows;
}

void refresh_present_thumbnail(PlayerState& p, const FrameImageServices& services, float pixels) {
    if (!p.last_snapshot) {
        p.thumbnail.reset();
        return;
    }
    // `pixels` is not compared, so a new size shows only once the frame or snapshot changes.
    if (p.thumbnail && p.thumbnail->frame == p.current && p.thumbnail->source == p.last_snapshot) return;
    PresentThumbnail t;
    t.frame = p.current;
    t.source = p.last_snapshot;
    const model::Document& doc = *p.last_snapshot;
    if (const auto area = model::node_render_bounds(doc, p.current); area && doc.nodes.contains(p.current)) {
        const double longer = std::max(area->width(), area->height());
        // Keeps an empty or unbounded frame from giving an infinite or zero scale. A 400 by 200
        // frame at 100 pixels gets the scale 100 / 400 = 0.25.
        if (longer > 0 && std::isfinite(longer)) {
            const double scale = pixels / longer;
            std::optional<render::Pixmap> image = services.render
                                                      ? services.render(doc, p.current, *area, scale, 0)
                                                      : render::render_node_image(doc, p.current, scale);
            if (image && services.upload) {
                t.texture = services.upload("present-thumbnail", *image, doc);
                t.width = static_cast<float>(image->width);
                t.height = static_cast<float>(image->height);
            }
        }
    }
    // Stored even when no image was made, so a frame that cannot be rendered is not tried again on
    // each call.
    p.thumbnail = std::move(t);
}

// Only the change from up to down counts. If bit 0 was held and `held` is now binary 101, newly is
// 100 and "Gamepad X" is queued; holding on or letting go queues nothing.
void queue_gamepad_buttons(PlayerState& p, std::uint32_t held) {
    const std::uint32_t newly = held & ~p.gamepad_buttons;
    p.gamepad_buttons = held;
    for (std::size_t bit = 0; bit < kGamepadButtonNames.size(); ++bit)
        if ((newly >> bit) & 1u) p.pending_keys.emplace_back(kGamepadButtonNames[bit]);
}

void drain_player_links(PlayerState& p, const std::function<void(const std::string&)>& open_url) {
    // The queue is emptied before any callback runs, so a link queued during opening waits for the
    // next call instead of disturbing this loop. Links that may not open are dropped, not kept.
    const std::vector<std::string> links = std::exchange(p.links, {});
    for (const std::string& url : links)
        if (open_url && engine::is_openable_link(url)) open_url(url);
}

// Climbs from the selected layer to the first frame-like node that sits directly in a page or
// section; a text inside a card inside a screen leads to the screen.
bool preview_follow_selection(PlayerState& p, const model::Document& doc,
                              std::optional<NodeId> first_selected, double now) {
    if (!first_selected) return false;
    std::optional<NodeId> frame;
    NodeId at = *first_selected;
    for (std::size_t step = 0; step < model::kMaxAncestors; ++step) {
        const model::Node* n = doc.nodes.find(at);
        if (n == nullptr || !n->parent) break;
        if (model::is_frame_like(n->kind) && model::is_page_or_section(doc, *n->parent)) {
            frame = at;
            break;
        }
        at = *n->parent;
    }
    if (!frame || frame == p.followed_frame) return false;
    // Remembered even when that frame is already shown. Otherwise, after the user clicks through
    // to another screen, the unchanged selection would pull the preview back.
    p.followed_frame = frame;
    if (*frame == p.current) return false;
    player_restart_at(p, *frame, now);
    return true;
}

}  // namespace brendosta::ui
