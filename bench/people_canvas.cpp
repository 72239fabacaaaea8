// People on the canvas per frame: 50 others with pointers, name tags or chat bubbles and 20 outlined
// layers each, through the people overlay, beside the same outlines, arrows, tag and bubble shapes and
// the same laid-out labels put straight into the draw list.

#include <imgui.h>

#include <benchmark/benchmark.h>

#include "bench/draw_list_frame.h"
#include "engine/dispatcher.h"
#include "ui-support/draw_list_painter.h"
#include "ui-support/galley.h"
#include "ui/canvas/canvas_overlay.h"
#include "ui/panels/live/peer_cursors.h"
#include "ui/panels/live/person_marks.h"
#include "ui/state/app_state.h"

namespace {

using namespace brendosta;
using bench_support::DrawListFrame;

// Times one frame of marks for remote participants against the same picture replayed through
// direct ImGui calls. `People` builds the application state that both rows start from. The overlay
// row calls `ui::following_banner` on each pass, with `QuadPainter` forwarding shapes and writing
// glyphs as quads. The direct row asks the UI helpers for node quads, bubble layouts and labels
// once, before timing, and then only submits the stored geometry. In both, drawing has to happen
// between `f.begin()` and `f.end()`, on the list that `begin` returned.
constexpr ui::ScreenRect kCanvas{0, 0, 1600, 1000};
constexpr std::uint32_t kPeople = 50;
constexpr std::size_t kOutlined = 20;

ImU32 im(ui_support::Colour c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
}

// Shapes through the draw-list painter; a galley's glyphs as textured quads of the frame's own atlas,
// so no GL texture is needed.
class QuadPainter final : public ui_support::Painter {
  public:
    // Neither argument is owned, so both must outlive the painter. `shapes` has to write to the
    // same list, or glyphs and shapes would lose their relative drawing order.
    QuadPainter(ImDrawList* list, ui_support::DrawListPainter& shapes) : list_(list), shapes_(shapes) {}
    void fill_rect(ui_support::Rect r, ui_support::Colour c, float radius) override {
        shapes_.fill_rect(r, c, radius);
    }
    void stroke_rect(ui_support::Rect r, ui_support::Colour c, float radius, float width) override {
        shapes_.stroke_rect(r, c, radius, width);
    }
    void line(ui_support::Point a, ui_support::Point b, ui_support::Colour c, float width) override {
        shapes_.line(a, b, c, width);
    }
    void polyline(std::span<const ui_support::Point> p, ui_support::Colour c, float width,
                  bool closed) override {
        shapes_.polyline(p, c, width, closed);
    }
    void fill_convex(std::span<const ui_support::Point> p, ui_support::Colour c) override {
        shapes_.fill_convex(p, c);
    }
    void circle(ui_support::Point centre, float radius, ui_support::Colour c, float width) override {
        shapes_.circle(centre, radius, c, width);
    }
    void galley(const ui_support::SharedGalley& g, ui_support::Point at, ui_support::Colour c) override {
        glyph_quads(list_, g, at, c);
    }
    void push_clip(ui_support::Rect r) override { shapes_.push_clip(r); }
    void pop_clip() override { shapes_.pop_clip(); }
    void cover_rect(ui_support::Rect r, ui_support::Colour c) override { shapes_.cover_rect(r, c); }
    std::size_t shape_mark() const override { return shapes_.shape_mark(); }
    void rotate_since(std::size_t mark, ui_support::Point pivot, float angle) override {
        shapes_.rotate_since(mark, pivot, angle);
    }
    // Static, so that the direct row can emit glyphs by the same code without a painter. The quads
    // use whichever texture is current on the list, which must therefore be the atlas that the
    // galley's UVs refer to.
    static void glyph_quads(ImDrawList* list, const ui_support::SharedGalley& g, ui_support::Point at,
                            ui_support::Colour c) {
        // A null galley draws nothing.
        if (!g) return;
        for (const ui_support::GalleyGlyph& q : g->glyphs) {
            // Exactly what `PrimRectUV` writes for one glyph: two triangles as 6 indices over 4
            // corner vertices. It writes without checking for room, so the reservation has to come
            // first.
            list->PrimReserve(6, 4);
            list->PrimRectUV(ImVec2(at.x + q.x0, at.y + q.y0), ImVec2(at.x + q.x1, at.y + q.y1),
                             ImVec2(q.u0, q.v0), ImVec2(q.u1, q.v1), im(c));
        }
    }

  private:
    ImDrawList* list_;
    ui_support::DrawListPainter& shapes_;
};

struct People {
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    std::vector<std::vector<model::NodeId>> selections;
    // The order matters: the file command creates the tab that is then read as tab 0, and the live
    // entry and the presences need that tab's id and page.
    People() {
        (void)engine::execute_command(app.session, "file.new", json::Json::object());
        engine::DocumentTab& tab = app.session.tabs[0];
        tab.view = engine::ViewState{};
        // The centre is half the size, so at a zoom of 1 the document's origin falls on the view's
        // top left corner. The direct row relies on this when it uses cursor positions as screen
        // positions.
        tab.view.width = 1600;
        tab.view.height = 1000;
        tab.view.center_x = 800;
        tab.view.center_y = 500;
        engine::LiveEntry e;
        e.owner_tab = e.shared_tab = tab.id;
        e.state = engine::LiveConnection::live;
        e.guest = engine::GuestConnection{};
        for (std::uint32_t p = 0; p < kPeople; ++p) {
            std::vector<model::NodeId> ids;
            for (std::size_t i = 0; i < kOutlined; ++i) {
                // p * 20 + i numbers the rectangles 0 to 999 across all people, 40 to a row at a
                // pitch of 38. Number 40 starts the second row at (10, 48), and number 999 lands
                // at (10 + 39 * 38, 10 + 24 * 38) = (1492, 922), so the 30-unit squares stay on
                // the canvas without overlapping.
                const double x = 10 + static_cast<double>((p * kOutlined + i) % 40) * 38;
                const double y = 10 + static_cast<double>((p * kOutlined + i) / 40) * 38;
                auto r = engine::execute_command(app.session, "node.create",
                                                 json::Json{{"type", "rectangle"},
                                                            {"x", x},
                                                            {"y", y},
                                                            {"width", 30},
                                                            {"height", 30},
                                                            {"select", false}});
                // The command's result is dereferenced unchecked, so the setup depends on each
                // creation succeeding.
                ids.push_back((*r)["id"].get<model::NodeId>());
            }
            engine::Presence presence;
            presence.page = tab.page;
            // Ten pointers to a row, using integer division for the row. The last person, p = 49,
            // points at (50 + 9 * 150, 60 + 4 * 180) = (1400, 780).
            presence.cursor = geom::Point{50.0 + (p % 10) * 150, 60.0 + (p / 10) * 180};
            presence.selection = ids;
            // Client keys run from 2 to 51, and the same key must be used for the person, the
            // colour and the chat, since they are looked up by client.
            e.people[p + 2] = engine::Participant{"Person " + std::to_string(p), presence};
            e.peer_colors[p + 2] = "#0D99FF";
            // Even-numbered people get a message, so the direct row builds 25 bubbles and 25 name
            // tags.
            if (p % 2 == 0) e.peer_chats[p + 2] = "Have a look at this card, the spacing is off";
            selections.push_back(std::move(ids));
        }
        // The direct row fetches this entry by the same key, 1.
        app.session.live.entries[1] = std::move(e);
    }
};

void BM_PeopleOverlay_50Peers(benchmark::State& state) {
    People d;
    DrawListFrame f;
    // The cache lives outside the loop, so laid-out labels can be reused from one frame to the
    // next.
    ui_support::GalleyCache galleys(f.atlas, ui_support::kGalleyCacheEntries, f.hooks);
    // Nothing moves between frames and every bubble is within its five seconds.
    const double now = 2;
    for (auto _ : state) {
        ImDrawList* list = f.begin();
        // Both painters are rebuilt for each frame because they hold the list that `begin` has
        // just returned.
        ui_support::DrawListPainter shapes(list, f.atlas, f.textures, 1);
        QuadPainter painter(list, shapes);
        ui::following_banner(d.app, {painter, &galleys, 1}, kCanvas, now);
        benchmark::DoNotOptimize(list->VtxBuffer.Size);
        f.end();
    }
}
BENCHMARK(BM_PeopleOverlay_50Peers)->Unit(benchmark::kMicrosecond);

// The peer: everything the overlay draws, worked out once, then put into the draw list.
void BM_PeopleStraightIntoDrawList_50Peers(benchmark::State& state) {
    People d;
    DrawListFrame f;
    ui_support::GalleyCache galleys(f.atlas, ui_support::kGalleyCacheEntries, f.hooks);
    const model::Document& doc = *d.app.session.tabs[0].document;
    struct Label {
        ui_support::SharedGalley g;
        ui_support::Point at;
        ui_support::Colour c;
    };
    std::vector<std::array<ImVec2, 4>> outlines;
    std::vector<std::array<ImVec2, 4>> arrows;
    std::vector<std::vector<ImVec2>> bubbles;
    std::vector<std::array<ImVec2, 2>> tags;
    std::vector<Label> labels;
    const engine::LiveEntry& e = d.app.session.live.entries.at(1);
    for (const auto& [client, person] : e.people) {
        // A layer for which no screen quad comes back gets no outline.
        for (model::NodeId id : person.presence->selection)
            if (auto q = ui::node_screen_quad(d.app, doc, id, {0, 0}))
                outlines.push_back({ImVec2((*q)[0].x, (*q)[0].y), ImVec2((*q)[1].x, (*q)[1].y),
                                    ImVec2((*q)[2].x, (*q)[2].y), ImVec2((*q)[3].x, (*q)[3].y)});
        const float x = static_cast<float>(person.presence->cursor->x),
                    y = static_cast<float>(person.presence->cursor->y);
        // The points are offsets from the cursor, which is the tip. The third one is a notch that
        // lies inside the line between the two tails, so the shape is concave.
        arrows.push_back({ImVec2(x, y), ImVec2(x + 3.5f, y + 15.5f), ImVec2(x + 7.5f, y + 8.5f),
                          ImVec2(x + 15.5f, y + 4)});
        const auto chat = e.peer_chats.find(client);
        if (chat != e.peer_chats.end()) {
            const ui::ChatBubbleLayout l = ui::chat_bubble_layout(
                &galleys, 1, x, y, std::string_view(person.name), chat->second, ui::kPersonAccent, 1);
            std::vector<ImVec2> outline;
            for (const ui_support::Point& p : ui::rounded_rect_points(l.rect, 2, 14, 14, 14))
                outline.push_back(ImVec2(p.x, p.y));
            bubbles.push_back(std::move(outline));
            labels.push_back({l.name, l.name_at, l.name_ink});
            labels.push_back({l.message, l.message_at, l.ink});
        } else {
            const auto g =
                galleys.get(person.name, 11, {255, 255, 255, 255}, 0, 1, ui_support::FontFamily::semibold);
            // The label starts at (18, 19) from the cursor and the box at (12, 16), ending at
            // width + 24 and height + 22. That leaves a margin of 6 at the sides and 3 above and
            // below.
            tags.push_back({ImVec2(x + 12, y + 16), ImVec2(x + 24 + g->width, y + 22 + g->height)});
            labels.push_back({g, {x + 18, y + 19}, {255, 255, 255, 255}});
        }
    }
    // The blue is the same #0D99FF that `People` gives each participant.
    const ImU32 blue = IM_COL32(0x0D, 0x99, 0xFF, 255), white = IM_COL32(255, 255, 255, 255);
    for (auto _ : state) {
        ImDrawList* list = f.begin();
        for (const auto& q : outlines)
            list->AddPolyline(q.data(), 4, blue, ImDrawFlags_Closed, 1.5f);
        for (const auto& a : arrows) {
            // The notch rules out a convex fill, so the arrow is filled as two triangles that
            // share the edge from tip to notch.
            list->AddTriangleFilled(a[0], a[1], a[2], blue);
            list->AddTriangleFilled(a[0], a[2], a[3], blue);
            list->AddPolyline(a.data(), 4, white, ImDrawFlags_Closed, 1.5f);
        }
        for (const auto& t : tags)
            list->AddRectFilled(t[0], t[1], blue, 4);
        for (const auto& b : bubbles)
            list->AddConvexPolyFilled(b.data(), static_cast<int>(b.size()), blue);
        // Labels go in last because later primitives cover earlier ones; drawn before the tags and
        // bubbles they would be hidden.
        for (const Label& l : labels)
            QuadPainter::glyph_quads(list, l.g, l.at, l.c);
        benchmark::DoNotOptimize(list->VtxBuffer.Size);
        f.end();
    }
}
BENCHMARK(BM_PeopleStraightIntoDrawList_50Peers)->Unit(benchmark::kMicrosecond);

}  // namespace
