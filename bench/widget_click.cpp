// A click on a widget whose plug-in draws 256 layers (a frame of 255 rows, texts and rectangles with
// targets): `widget.click` through the dispatcher, which runs a fresh instance, removes the old rows and
// draws the new ones, in one undo step. Beside it the floor: the same module linked and run bare, plus
// the 255 rows created with the `node.set` applier from properties made beforehand. The target is at most
// 1.3 times the floor.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "base/base64.h"
#include "bench/plugin_peer/no_host.h"
#include "bench/plugin_peer/wasm_peer.h"
#include "engine/cmd/node/apply_properties.h"
#include "engine/cmd/plugin/plugin_module.h"
#include "engine/cmd/widget/widget_layers.h"
#include "engine/dispatcher.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"
#include "plugin/sandbox.h"
#include "plugin/validation.h"

namespace {

using namespace brendosta;

// The root frame is the 256th layer, so the benchmarks say 256 while row counts are checked
// against 255.
constexpr int kRows = 255;

// The text is built on the first call and the same string is returned from then on, so both
// benchmarks work from identical bytes and a caller may keep the reference.
const std::string& description() {
    static const std::string text = [] {
        std::string s = R"({"root":{"type":"frame","width":320,"layout":"vertical","gap":2,"padding":8,)"
                        R"("fill":"#ffffff","name":"List","children":[)";
        for (int i = 0; i < kRows; ++i) {
            if (i) s += ',';
            // Even rows are rectangles and odd rows are texts: i runs from 0 to 254, which gives
            // 128 rectangles and 127 texts. Row 0 is a rectangle, so the target "row.0" that the
            // click names exists. The doubled braces are fmt's escape for single ones.
            if (i % 2)
                s += fmt::format(
                    R"({{"type":"text","text":"Item {} of the list","size":12,"color":"#333333"}})", i);
            else
                s += fmt::format(R"({{"type":"rectangle","name":"Row {}","target":"row.{}","width":300,)"
                                 R"("height":16,"radius":3,"fill":"#e8eefc","stroke":"#00000020"}})",
                                 i, i);
        }
        s += R"(]},"state":{"clicks":1}})";
        return s;
    }();
    return text;
}

// Hands the description over on every run, whatever the event.
const std::vector<std::uint8_t>& widget_module() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::string escaped;
        // A bare quote would end the data string of the WAT text early, so quotes and backslashes
        // become hex escapes: a quote is written as \22.
        for (char c : description()) {
            if (c == '"' || c == '\\')
                escaped += fmt::format("\\{:02x}", static_cast<unsigned char>(c));
            else
                escaped += c;
        }
        // The length passed to widget_render is that of the unescaped description, because the
        // assembler turns each escape back into one byte. The text starts at offset 0 of a single
        // 65536-byte page, so a description that outgrows it needs more memory declared here.
        return plugin_bench::wat_to_wasm(fmt::format(R"((module
  (import "pelto" "widget_render" (func $widget_render (param i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "{}")
  (func (export "brendosta_run") (param $len i32) (result i32)
    (drop (call $widget_render (i32.const 0) (i32.const {})))
    (i32.const 0)))
)",
                                                     escaped, description().size()));
    }();
    return bytes;
}

// Import and insertion happen once before the loop, so only the click command is timed. Each setup
// step must succeed, since the click needs the id that the insertion returns.
void BM_WidgetClick256(benchmark::State& state) {
    model::Document doc = model::new_document("Bench");
    doc.current_page = model::add_page(doc, "Page");
    engine::Session s = engine::session_with_document(std::move(doc));
    s.tabs[0].page = *s.tabs[0].document->current_page;
    // The command id "widget" is the same name the bare run puts in its input.
    const json::Json manifest{
        {"api", 3u},
        {"commands", json::Json::array({json::Json{{"id", "widget"}, {"label", "List"}}})},
        {"id", "bench.list"},
        {"main", "list.wasm"},
        {"name", "List"},
        {"permissions", json::Json{{"access", "write"}}},
        {"version", "1.0"},
        {"widget", true}};
    const std::string wasm(widget_module().begin(), widget_module().end());
    if (auto r = engine::execute_command(
            s, "plugin.import", json::Json{{"manifest", manifest}, {"wasm", base::base64_encode(wasm)}});
        !r)
        return state.SkipWithError(r.error().text().c_str());
    auto inserted = engine::execute_command(s, "widget.insert", json::Json{{"plugin", "bench.list"}});
    if (!inserted) return state.SkipWithError(inserted.error().text().c_str());
    const json::Json click{{"id", (*inserted)["id"]}, {"target", "row.0"}};
    for (auto _ : state) {
        auto r = engine::execute_command(s, "widget.click", click);
        benchmark::DoNotOptimize(r);
        // The error check and the clearing of the history stay outside the measured time. Without
        // the clearing, undo steps would pile up over the iterations and later clicks would run
        // with a larger session than early ones.
        state.PauseTiming();
        if (!r) return state.SkipWithError(r.error().text().c_str());
        s.tabs[0].history.undo.clear();
        s.tabs[0].history.redo.clear();
        state.ResumeTiming();
    }
    // A command can succeed and still leave the wrong layers, so the widget is looked up once more
    // and any count other than 255 children turns the result into an error.
    const model::NodeRecord w =
        model::node_by_id(*s.tabs[0].document, (*inserted)["id"].get<model::NodeId>());
    if (!w || w->children.size() != kRows) state.SkipWithError("the widget wasn't drawn again");
}
BENCHMARK(BM_WidgetClick256)->Unit(benchmark::kMicrosecond);

// Only the characters of a text are set here; the remaining properties come from the prepared
// props. Any type other than text becomes a rectangle, which suffices for the rows of this
// description.
model::NodeKind row_kind(const plugin::WidgetNode& n) {
    if (n.type != plugin::WidgetNodeType::text) return model::Rectangle{};
    model::TextData text;
    text.characters = n.text;
    return model::Text(std::move(text));
}

void BM_BareRunAndNodeSetRows256(benchmark::State& state) {
    auto render = plugin::validate_widget_render(description());
    if (!render) return state.SkipWithError(render.error().c_str());
    // Entry i belongs to child i of the render, and the loop below relies on that pairing.
    // Preparing the entries here keeps their cost out of the floor.
    std::vector<json::Json> props;
    for (const auto& child : render->root.children)
        props.push_back(engine::widget_node_properties(child, false));
    model::Document base = model::new_document("Bench");
    const model::NodeId page = model::add_page(base, "Page");
    base.current_page = page;
    // The parent frame exists in the base document, so creating it isn't part of the measured
    // work.
    const model::NodeId frame = *model::add_new_node(base, page, model::Frame{}, "List", 0, 0, 320, 100);
    const std::string input =
        R"({"api":3,"command":"widget","params":{},"selection":[],"widget":{"event":{"target":"row.0"},)"
        R"("id":3,"state":{"clicks":1}}})";
    plugin_bench::NoHost host;
    for (auto _ : state) {
        auto inst = plugin::link_host_calls(widget_module(), plugin::PluginLimits{});
        if (!inst) return state.SkipWithError("the module didn't link");
        auto out = plugin::run_plugin(**inst, input, host);
        if (!out || !out->widget) return state.SkipWithError("the bare run drew nothing");
        // Every iteration fills its own copy of the base, so rows never accumulate and each pass
        // inserts into the same empty frame. The copy itself is inside the measured time.
        model::Document doc = base;
        const auto& rows = render->root.children;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            model::Node layer = model::new_node(0, row_kind(rows[i]), "Row", 100, 100);
            // The node is made with id 0 and must get an id from this document before it is
            // inserted.
            layer.id = model::take_new_id(doc);
            auto id = model::insert_node(doc, std::move(layer), frame);
            if (!id || !engine::apply_node_properties("node.set", doc, *id, props[i]))
                return state.SkipWithError("a row wasn't created");
        }
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_BareRunAndNodeSetRows256)->Unit(benchmark::kMicrosecond);

}  // namespace
