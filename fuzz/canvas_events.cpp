// Pointer events from automation clients (the control server's synthesised gestures) played against a
// small document with every tool, in and out of vector edit mode, with canvas keys and shape-builder
// picks as clients send them, over frame name labels the canvas might have drawn anywhere and a plug-in
// widget: the dispatcher answers or refuses each event without crashing, and the document keeps a sound
// tree: parent and child links agree, every layer's place and size are finite. A paint press that fails
// leaves no edit open.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/canvas_keys.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "engine/vector/vector_edit.h"
#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "model/tree.h"

using namespace brendosta;

namespace {

engine::Session sample_session() {
    model::Document doc = model::new_document("Fuzz");
    const model::NodeId page = model::add_page(doc, "Page");
    const model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "Frame", 0, 0, 200, 200);
    const model::NodeId rect = *model::add_new_node(doc, frame, model::Rectangle{}, "Rect", 10, 10, 40, 40);
    // The frame is a plug-in widget and the rectangle one of its click targets.
    (*model::node_mut(doc, frame)->plugin_data)["brendosta.widget"] = "fuzz.widget";
    (*model::node_mut(doc, rect)->plugin_data)["brendosta.widget.target"] = "ok";
    (void)*model::add_new_node(doc, page, model::Ellipse{0, 6.283185307179586, 0}, "Ellipse", 300, 0, 80, 60);
    model::TextData text;
    text.characters = "Hi";
    (void)*model::add_new_node(doc, page, model::Text(std::move(text)), "Text", 0, 300, 60, 20);
    engine::Session s = engine::session_with_document(std::move(doc));
    s.tabs[0].page = page;
    return s;
}

void check_sound(const model::Document& doc) {
    std::size_t seen = 0;
    for (const auto& [id, n] : doc.nodes) {
        FUZZ_CHECK(++seen <= doc.nodes.size(), "the node walk ends");
        const auto& t = n.transform;
        FUZZ_CHECK(std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
                       std::isfinite(t.e) && std::isfinite(t.f),
                   "finite transforms");
        FUZZ_CHECK(std::isfinite(n.width) && std::isfinite(n.height), "finite sizes");
        if (n.parent) {
            const model::NodeRecord p = model::node_by_id(doc, *n.parent);
            FUZZ_CHECK(p != nullptr, "the parent exists");
            bool listed = false;
            for (model::NodeId c : p->children)
                listed = listed || c == id;
            FUZZ_CHECK(listed, "the parent lists the child");
        }
        for (model::NodeId c : n.children) {
            const model::NodeRecord child = model::node_by_id(doc, c);
            FUZZ_CHECK(child != nullptr && child->parent == id, "the child points back");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteSource in(data, size);
    engine::Session s = sample_session();
    for (std::size_t step = 0; step < 256 && !in.empty(); ++step) {
        const std::uint8_t op = in.byte();
        if (op % 8 == 0) {
            engine::set_tool(s, static_cast<engine::Tool>(in.below(engine::kToolNames.size())));
            continue;
        }
        if (op % 8 == 1) {
            auto& view = s.tabs[0].view;
            view.snap_objects = in.byte() & 1;
            view.snap_pixel = in.byte() & 1;
            continue;
        }
        if (op % 16 == 2) {
            // Vector edit mode on one or two layers, with one of its tools.
            const auto& nodes = s.tabs[0].document->nodes;
            json::Json ids = json::Json::array();
            for (std::size_t n = 1 + in.below(2); n > 0; --n)
                ids.push_back(static_cast<model::NodeId>(in.below(nodes.size() + 2)));
            (void)engine::execute_command(s, "vector.edit.begin", json::Json{{"ids", ids}});
            (void)engine::set_vector_tool(s, static_cast<engine::VectorTool>(in.below(8)));
            // With every point selected the transform box's handles come into play.
            if (in.byte() & 1)
                (void)engine::execute_command(s, "vector.edit.selectAll", json::Json::object());
            continue;
        }
        if (op % 16 == 10) {
            static constexpr const char* kKeys[] = {"Enter",      "Return",  "Escape",    "Delete",
                                                    "Backspace",  "ArrowUp", "ArrowDown", "ArrowLeft",
                                                    "ArrowRight", "x"};
            const std::uint8_t mods = in.byte();
            (void)engine::handle_canvas_key(s, kKeys[in.below(10)], mods & 1, mods & 2, mods & 4);
            if (mods & 8) (void)engine::escape_key_step(s);
            continue;
        }
        if (op % 16 == 11) {
            // The labels the canvas drew, for any layer id, and the dev mode panel shown or not.
            engine::LabelQuad q;
            q.layer = static_cast<model::NodeId>(in.below(s.tabs[0].document->nodes.size() + 2));
            for (geom::Point& c : q.corners)
                c = {in.number(true), in.number(true)};
            if (s.tools.label_quads.size() >= 4) s.tools.label_quads.clear();
            s.tools.label_quads.push_back(q);
            s.tools.dev_mode = in.byte() & 1;
            continue;
        }
        if (op % 16 == 3) {
            // Region picks as a client writes them: numbers of any size, texts, points.
            json::Json regions = json::Json::array(), points = json::Json::array();
            for (std::size_t n = in.below(5); n > 0; --n) {
                if (in.byte() & 1)
                    regions.push_back(in.number(true));
                else
                    regions.push_back(std::to_string(in.below(6)));
                points.push_back(json::Json::array({in.number(true), in.number(true)}));
            }
            const bool merge = in.byte() & 1;
            (void)engine::execute_command(s, merge ? "shapeBuilder.merge" : "shapeBuilder.remove",
                                          json::Json{{"regions", regions}, {"points", points}});
            check_sound(*s.tabs[0].document);
            continue;
        }
        engine::CanvasPointerEvent e;
        e.kind = static_cast<engine::CanvasPointerEventKind>(in.below(5));
        const std::uint8_t mods = in.byte();
        e.shift = mods & 1;
        e.alt = mods & 2;
        e.cmd = mods & 4;
        e.ctrl = mods & 8;
        const bool raw = mods & 16;
        e.x = in.number(raw);
        e.y = in.number(raw);
        e.screen_x = e.x;
        e.screen_y = e.y;
        e.zoom = (mods & 32) ? in.number(raw) : 1;
        if (mods & 64) e.pressure = static_cast<float>(in.number(raw));
        const auto& before = s.tabs[0].vector_edit;
        const bool painting = before && before->tool == engine::VectorTool::paint && !s.tabs[0].gesture &&
                              e.kind == engine::CanvasPointerEventKind::Press;
        const bool done = engine::handle_canvas_event(s, e).has_value();
        check_sound(*s.tabs[0].document);
        if (painting && !done) FUZZ_CHECK(!s.tabs[0].gesture, "a paint press that fails leaves no edit open");
    }
    return 0;
}
