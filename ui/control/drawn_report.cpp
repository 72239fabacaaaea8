#include "ui/control/drawn_report.h"

#include <map>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "json/value.h"
#include "ui/a11y/access_tree.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/popover_anchors.h"

namespace brendosta::ui {
namespace {

json::Json rect_json(float x0, float y0, float x1, float y1) {
    return json::Json::array(
        {json::json_f32(x0), json::json_f32(y0), json::json_f32(x1), json::json_f32(y1)});
}

json::Json rect_json(const ui_support::Rect& r) {
    return rect_json(r.x0, r.y0, r.x1, r.y1);
}

std::string_view window_kind(ImGuiWindowFlags flags) {
    if (flags & ImGuiWindowFlags_Tooltip) return "tooltip";
    if (flags & ImGuiWindowFlags_Modal) return "modal";
    if (flags & ImGuiWindowFlags_ChildMenu) return "menu";
    if (flags & ImGuiWindowFlags_Popup) return "popup";
    return "window";
}

// The toolkit's fallback window is dropped at the frame's end unless something was drawn into it.
bool shown(const ImGuiWindow* w) {
    return w->Active && !w->Hidden && (w->Flags & ImGuiWindowFlags_ChildWindow) == 0 &&
           !(w->IsFallbackWindow && !w->WriteAccessed);
}

const ui_support::WidgetId kPaintedPopups = ui_support::key_id("brendosta_painted_popups");

}  // namespace

void note_painted_popups(ui_support::WidgetMemory& memory, std::vector<ui_support::Rect> panels) {
    memory.set(kPaintedPopups, std::move(panels));
}

json::Json drawn_report(std::span<const ui_support::DrawnText> texts, ui_support::WidgetMemory& memory,
                        float scale) {
    ImGuiContext& g = *GImGui;
    json::Json out = json::Json::object();
    out["size"] = json::Json::array({json::json_f32(g.IO.DisplaySize.x), json::json_f32(g.IO.DisplaySize.y)});
    out["scale"] = json::json_f32(scale);

    // Root windows in the order they are drawn, back to front: each one's draw lists (its child windows'
    // too) go to its place.
    std::map<const ImDrawList*, int> order_of_list;
    // Windows that scroll across (child windows among them): what runs past a clip inside one is reached
    // by scrolling. Widgets may paint into the parent's list, so a text is judged by its clip.
    std::vector<ImRect> scrolling_across;
    std::map<const ImGuiWindow*, int> order_of_root;
    json::Json windows = json::Json::array();
    int order = 0;
    for (ImGuiWindow* w : g.Windows)
        if (shown(w)) order_of_root[w] = order++;
    for (ImGuiWindow* w : g.Windows) {
        if (!w->Active || w->Hidden) continue;
        const auto root = order_of_root.find(w->RootWindow);
        if (root != order_of_root.end()) order_of_list[w->DrawList] = root->second;
        if (w->ScrollMax.x > 0) scrolling_across.push_back(w->Rect());
    }
    for (ImGuiWindow* w : g.Windows) {
        if (!shown(w)) continue;
        json::Json entry{{"name", std::string(w->Name)},
                         {"kind", std::string(window_kind(w->Flags))},
                         {"order", json::json_uint(static_cast<std::uint64_t>(order_of_root[w]))},
                         {"rect", rect_json(w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y)}};
        // The window a pop-up was opened from: it is drawn above that one.
        if (w->ParentWindow)
            if (auto p = order_of_root.find(w->ParentWindow->RootWindow); p != order_of_root.end())
                entry["parent"] = json::json_uint(static_cast<std::uint64_t>(p->second));
        windows.push_back(std::move(entry));
    }
    // Painted over them all: their texts are those drawn over every window.
    if (const auto panels = memory.get<std::vector<ui_support::Rect>>(kPaintedPopups))
        for (std::size_t i = 0; i < panels->size(); ++i)
            windows.push_back(json::Json{{"name", "painted menu " + std::to_string(i)},
                                         {"kind", "menu"},
                                         {"order", json::json_uint(static_cast<std::uint64_t>(order))},
                                         {"rect", rect_json((*panels)[i])}});
    out["windows"] = std::move(windows);
    // What each popover is about, by its window's name.
    json::Json anchors = json::Json::array();
    for (const PopoverAnchor& a : popover_anchors(memory))
        anchors.push_back(json::Json{{"window", a.window}, {"rect", rect_json(a.anchor)}});
    out["anchors"] = std::move(anchors);

    const ImDrawList* foreground = ImGui::GetForegroundDrawList();
    json::Json drawn = json::Json::array();
    for (const ui_support::DrawnText& t : texts) {
        json::Json entry{
            {"text", t.text},
            {"box", rect_json(t.box)},
            {"ink", rect_json(t.ink)},
            {"clip", rect_json(t.clip)},
            {"colour", json::Json::array({json::json_uint(t.colour.r), json::json_uint(t.colour.g),
                                          json::json_uint(t.colour.b), json::json_uint(t.colour.a)})}};
        for (const ImRect& r : scrolling_across)
            if (t.clip.x0 >= r.Min.x - 1 && t.clip.y0 >= r.Min.y - 1 && t.clip.x1 <= r.Max.x + 1 &&
                t.clip.y1 <= r.Max.y + 1)
                entry["scrolls"] = true;
        // Drawn over every window, or under them all.
        const auto o = order_of_list.find(t.list);
        entry["window"] = o != order_of_list.end() ? json::json_int(o->second)
                          : t.list == foreground   ? json::json_int(order)
                                                   : json::json_int(-1);
        drawn.push_back(std::move(entry));
    }
    out["texts"] = std::move(drawn);

    // The controls that take input are those the keyboard reaches.
    // The tree a screen reader is given: the built nodes, and the nodes widgets announced that none of
    // those stands for (labels are no nodes of their own).
    const AccessTree& tree = frame_access_tree(memory);
    const std::map<ui_support::WidgetId, AccessNode>& announced = accessibility_frame(memory).nodes;
    json::Json controls = json::Json::array();
    const auto control = [&](ui_support::WidgetId id, const ui_support::Rect& rect) {
        json::Json entry{{"rect", rect_json(rect)}, {"name", nullptr}};
        if (auto it = tree.nodes.find(id); it != tree.nodes.end()) {
            entry["name"] = it->second.label;
            entry["clipped"] = it->second.clipped;
        } else if (auto a = announced.find(id); a != announced.end() && a->second.role != AccessRole::label) {
            entry["name"] = a->second.name;
        }
        controls.push_back(std::move(entry));
    };
    if (const ui_support::FocusTargets* targets = ui_support::find_focus_targets(memory)) {
        for (const ui_support::FocusTarget& t : targets->now)
            control(t.id, t.rect);
        for (const ui_support::LayerTarget& t : targets->layered_now)
            control(t.id, t.rect);
    }
    out["controls"] = std::move(controls);
    // Every node of the tree: what a screen reader lists. A container may go unnamed; nothing else may.
    json::Json nodes = json::Json::array();
    for (const auto& [id, n] : tree.nodes) {
        const bool container =
            n.role == TreeRole::pane || n.role == TreeRole::landmark || n.role == TreeRole::group;
        nodes.push_back(json::Json{{"rect", rect_json(n.bounds)},
                                   {"name", n.label},
                                   {"container", container},
                                   {"clipped", n.clipped}});
    }
    for (const auto& [id, n] : announced) {
        if (n.role == AccessRole::label || tree.nodes.contains(id)) continue;
        const bool container = n.role == AccessRole::region || n.role == AccessRole::toolbar;
        nodes.push_back(json::Json{
            {"rect", rect_json(n.bounds)}, {"name", n.name}, {"container", container}, {"clipped", false}});
    }
    out["nodes"] = std::move(nodes);
    return out;
}

}  // namespace brendosta::ui
