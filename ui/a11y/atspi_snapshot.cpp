/*
 * Flattens the access trees of the windows into one vector of AT-SPI nodes linked by index. The
 * application is node 0, each window's frame is its child, and containers and widgets follow below
 * the frame. Because parents and children are stored as indices, nodes are only appended and a
 * parent is always in the vector before its children. A window without a tree is left out. The
 * object index is made last, over the finished vector.
 */
#include "ui/a11y/atspi_snapshot.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "ui-support/widget_memory.h"
#include "ui/i18n/lookup.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using platform::AtspiNode;
using platform::AtspiRole;
using platform::AtspiState;

// Containers are placed directly under the window's frame and can hold widgets; they are neither
// actionable nor focusable.
bool is_container(TreeRole r) {
    return r == TreeRole::pane || r == TreeRole::landmark || r == TreeRole::group;
}

// The size is the difference of the rounded edges, so rectangles that share an edge in points
// share it in pixels. With `ppp` 1.5, edges 1 and 2 become 2 and 3, a width of 1; rounding the
// width 1.5 by itself would give 2 and overlap the neighbour. Edges that are not finite count as
// 0, since std::lround has no defined result for them.
std::array<std::int32_t, 4> pixels(ui_support::Rect r, float ppp) {
    const auto px = [ppp](float v) {
        return static_cast<std::int32_t>(std::lround(std::isfinite(v) ? v * ppp : 0));
    };
    return {px(r.x0), px(r.y0), px(r.x1) - px(r.x0), px(r.y1) - px(r.y0)};
}

}  // namespace

AtspiRole atspi_role(TreeRole role) {
    switch (role) {
        case TreeRole::button:
        case TreeRole::colour_well:
            return AtspiRole::push_button;
        case TreeRole::link:
            return AtspiRole::link;
        case TreeRole::text_input:
            return AtspiRole::entry;
        case TreeRole::spin_button:
            return AtspiRole::spin_button;
        case TreeRole::radio_button:
            return AtspiRole::radio_button;
        case TreeRole::check_box:
            return AtspiRole::check_box;
        case TreeRole::tab:
            return AtspiRole::page_tab;
        case TreeRole::list_option:
            return AtspiRole::list_item;
        case TreeRole::menu_item:
            return AtspiRole::menu_item;
        case TreeRole::check_menu_item:
            return AtspiRole::check_menu_item;
        case TreeRole::tree_item:
            return AtspiRole::tree_item;
        case TreeRole::status:
            return AtspiRole::status_bar;
        case TreeRole::pane:
        case TreeRole::landmark:
            return AtspiRole::panel;
        case TreeRole::group:
            return AtspiRole::grouping;
    }
    // Reached by a value that matches no case above, which is then served as a plain panel.
    return AtspiRole::panel;
}

namespace {

// One window's frame under the application, its containers and widgets under the frame.
void add_window(platform::AtspiTree& out, const AtspiWindowTree& w) {
    const AccessTree& tree = *w.tree;
    const float ppp = w.ppp;
    AtspiNode frame;
    frame.role = AtspiRole::frame;
    frame.name = std::string(w.title);
    frame.parent = 0;
    static const std::uint64_t frame_key = ui_support::key_id("atspi_window_frame");
    // The frame has no widget id of its own, so its object id comes from a fixed key. The salt
    // keeps the frames of several windows apart, and the same window gets the same id in each
    // snapshot.
    frame.object = frame_key ^ w.widget_salt;
    platform::set_state(frame, AtspiState::showing);
    platform::set_state(frame, AtspiState::visible);
    platform::set_state(frame, AtspiState::enabled);
    platform::set_state(frame, AtspiState::sensitive);
    // Taken before the push, when the size is the index the frame is about to get. Node 0 must
    // already be there, as atspi_snapshot ensures.
    const auto frame_index = static_cast<std::uint32_t>(out.nodes.size());
    out.nodes[0].children.push_back(frame_index);
    out.nodes.push_back(std::move(frame));
    // Containers first, so that every widget finds the one that holds it.
    std::vector<std::pair<ui_support::WidgetId, std::uint32_t>> containers;
    const auto add = [&](ui_support::WidgetId id, const TreeNode& n, std::uint32_t parent) {
        AtspiNode a;
        a.role = atspi_role(n.role);
        a.name = n.label;
        a.description = n.description;
        if (!n.shortcut.empty()) a.shortcut = n.shortcut;
        a.value_text = n.value;
        a.value = n.numeric;
        a.extents = pixels(n.bounds, ppp);
        // The same mix as WindowAccessTrees::published_widget when the salt is the window's
        // viewport id, so an action that comes back with this value can be traced to its widget.
        a.widget = id ^ w.widget_salt;
        a.object = a.widget;
        a.parent = parent;
        a.actionable = !is_container(n.role) && !n.disabled;
        platform::set_state(a, AtspiState::visible);
        // A node scrolled out of view stays visible but not showing, which is how AT-SPI tells it
        // from one on screen.
        if (!n.clipped) platform::set_state(a, AtspiState::showing);
        if (!n.disabled) {
            platform::set_state(a, AtspiState::enabled);
            platform::set_state(a, AtspiState::sensitive);
        }
        if (!is_container(n.role)) platform::set_state(a, AtspiState::focusable);
        // An empty `focused` equals no id, so a window without focus marks no node.
        if (w.focused == id) platform::set_state(a, AtspiState::focused);
        // Here and for `expanded` and `toggled` below, having a value grants the ability and the
        // value sets the state: an unselected tab is selectable but not selected, while a button
        // without the value is neither.
        if (n.selected) {
            platform::set_state(a, AtspiState::selectable);
            platform::set_state(a, AtspiState::selected, *n.selected);
        }
        if (n.expanded) {
            platform::set_state(a, AtspiState::expandable);
            platform::set_state(a, AtspiState::expanded, *n.expanded);
        }
        if (n.toggled) {
            platform::set_state(a, AtspiState::checkable);
            // A mixed state is indeterminate and not checked; a toggle button that is on is
            // pressed as well as checked.
            platform::set_state(a, AtspiState::checked, *n.toggled == Toggled::on);
            platform::set_state(a, AtspiState::indeterminate, *n.toggled == Toggled::mixed);
            if (n.role == TreeRole::button)
                platform::set_state(a, AtspiState::pressed, *n.toggled == Toggled::on);
        }
        if (n.has_popup) platform::set_state(a, AtspiState::has_popup);
        if (n.level) a.attributes.emplace_back("level", std::to_string(*n.level));
        if (n.role == TreeRole::landmark) a.attributes.emplace_back("xml-roles", "navigation");
        if (n.role == TreeRole::pane) a.attributes.emplace_back("xml-roles", "region");
        const auto index = static_cast<std::uint32_t>(out.nodes.size());
        out.nodes.push_back(std::move(a));
        // The parent is reached by index after the push, because growing the vector may move its
        // nodes and leave an earlier reference dangling.
        out.nodes[parent].children.push_back(index);
        return index;
    };
    // Containers hang under the frame in reading order even when one lies inside another; they are
    // not nested.
    for (ui_support::WidgetId id : tree.order) {
        const auto it = tree.nodes.find(id);
        if (it != tree.nodes.end() && is_container(it->second.role))
            containers.emplace_back(id, add(id, it->second, frame_index));
    }
    for (ui_support::WidgetId id : tree.order) {
        const auto it = tree.nodes.find(id);
        if (it == tree.nodes.end() || is_container(it->second.role)) continue;
        const ui_support::Rect& b = it->second.bounds;
        const ui_support::Point centre{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
        std::uint32_t parent = frame_index;
        float best = INFINITY;
        // The smallest container around the centre wins: inside both a 100 by 100 and a 40 by 40
        // one, the areas 10000 and 1600 pick the second. Equal areas keep the earlier container,
        // and a widget inside none stays under the frame.
        for (const auto& [cid, index] : containers) {
            const ui_support::Rect& cb = tree.nodes.at(cid).bounds;
            const float area = cb.width() * cb.height();
            if (cb.contains(centre) && area < best) {
                best = area;
                parent = index;
            }
        }
        add(id, it->second, parent);
    }
}

}  // namespace

namespace {

// The roles a screen reader may speak by name, as the interface's language words them.
constexpr std::pair<AtspiRole, std::string_view> kRoleNames[] = {
    {AtspiRole::check_box, i18n::tr_key("check box")},
    {AtspiRole::check_menu_item, i18n::tr_key("check menu item")},
    {AtspiRole::frame, i18n::tr_key("window")},
    {AtspiRole::list_item, i18n::tr_key("list item")},
    {AtspiRole::menu_item, i18n::tr_key("menu item")},
    {AtspiRole::page_tab, i18n::tr_key("tab")},
    {AtspiRole::panel, i18n::tr_key("panel")},
    {AtspiRole::push_button, i18n::tr_key("push button")},
    {AtspiRole::radio_button, i18n::tr_key("radio button")},
    {AtspiRole::spin_button, i18n::tr_key("spin button")},
    {AtspiRole::status_bar, i18n::tr_key("status bar")},
    {AtspiRole::application, i18n::tr_key("application")},
    {AtspiRole::entry, i18n::tr_key("entry")},
    {AtspiRole::link, i18n::tr_key("link")},
    {AtspiRole::tree_item, i18n::tr_key("tree item")},
    {AtspiRole::grouping, i18n::tr_key("grouping")},
};

}  // namespace

platform::AtspiTree atspi_snapshot(std::span<const AtspiWindowTree> windows) {
    platform::AtspiTree out;
    for (const auto& [role, english] : kRoleNames)
        out.localized_roles.emplace_back(role, std::string(tr(english)));
    AtspiNode app;
    app.role = AtspiRole::application;
    app.name = "Pelto";
    // One for the application and one more per window for its frame: trees of 5 and 3 ids reserve
    // 1 + 6 + 4 = 11. Ids in the order without a node are skipped later, so this is an upper
    // bound.
    std::size_t total = 1;
    for (const AtspiWindowTree& w : windows)
        if (w.tree) total += w.tree->order.size() + 1;
    out.nodes.reserve(total);
    out.nodes.push_back(std::move(app));
    for (const AtspiWindowTree& w : windows)
        if (w.tree) add_window(out, w);
    platform::index_objects(out);
    return out;
}

platform::AtspiTree atspi_snapshot(const AccessTree& tree, std::string_view window_title,
                                   std::optional<ui_support::WidgetId> focused, float ppp) {
    // XOR with a salt of 0 leaves the ids unchanged.
    const AtspiWindowTree one{&tree, window_title, focused, ppp, 0};
    return atspi_snapshot(std::span(&one, 1));
}

}  // namespace brendosta::ui
