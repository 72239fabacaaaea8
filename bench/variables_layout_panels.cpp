// The local variables window and the layout section's models. The table of 10,000 variables in 4 modes
// (filter, sort, where each row starts) beside a stable sort of their 10,000 group paths; a drawn frame of
// the window on that table beside one of a 100-variable table; the shared layout and dimensions of 1,000
// selected frames beside one plain pass reading their layout records.

#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/session.h"
#include "model/tree.h"
#include "ui/panels/design/layout_values.h"
#include "ui/panels/variables/variables_table.h"  // variable_group
#include "ui/panels/variables/variables_window.h"
#include "ui/panels/variables/variables_window_draw.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"

namespace brendosta {
namespace {

// Builds a one-page document with a single collection of four modes and `count` number variables,
// each holding a value for every mode. The collection id is repeated as a literal in the table
// benchmark below, so the two must change together.
model::Document variables_document(std::size_t count) {
    model::Document d = model::new_document("Bench");
    model::add_page(d, "Page 1");
    model::Collection c;
    c.id = "VariableCollectionId:1";
    c.name = "Tokens";
    // Mode ids extend the collection's id, from "VariableCollectionId:1/1" to
    // "VariableCollectionId:1/4", and become the keys of each variable's values.
    for (int m = 0; m < 4; ++m)
        c.modes.push_back({c.id + "/" + std::to_string(m + 1), "Mode " + std::to_string(m + 1)});
    // The document receives a copy of the collection, so c.id and c.modes can still be read in the
    // loop below.
    d.variables.collections = std::vector<model::Collection>{c};
    std::vector<model::Variable> vars;
    vars.reserve(count);
    // The group numbers jump about, starting 0, 62, 27, 89, so the input is far from sorted;
    // variable 3 is "group89/sub3/token3" with the id "VariableID:4". Since 97 and 5 share no
    // factor, there are 485 distinct group and sub pairs, and 10,000 variables give about 20 to
    // each. The sort therefore meets many equal paths.
    for (std::size_t i = 0; i < count; ++i) {
        model::Variable v;
        v.id = "VariableID:" + std::to_string(i + 1);
        // Groups in an order the sort has to change.
        v.name = "group" + std::to_string((i * 7919) % 97) + "/sub" + std::to_string(i % 5) + "/token" +
                 std::to_string(i);
        v.collection = c.id;
        v.resolved_type = model::VariableType::number;
        for (const model::Mode& m : c.modes)
            v.values[m.id] = model::NumberValue{static_cast<double>(i)};
        vars.push_back(std::move(v));
    }
    d.variables.variables = vars;
    return d;
}

void BM_VariablesTable_FilterSortVisible_10000x4(benchmark::State& state) {
    const model::Document doc = variables_document(10000);
    // The sources are gathered once, outside the timing; the loop repeats just the row building
    // and the row positions.
    const std::vector<ui::VariableSource> sources = ui::variable_sources(doc, {});
    for (auto _ : state) {
        // Every generated name contains "token", so the filter text has a match in all 10,000
        // names and the sort is not spared work by a short result.
        const auto rows = ui::table_rows(sources[0], "VariableCollectionId:1", std::nullopt, "token");
        const auto tops = ui::table_row_tops(rows, ui::kTableHeadingHeight, ui::kTableRowHeight);
        benchmark::DoNotOptimize(tops.data());
    }
}
BENCHMARK(BM_VariablesTable_FilterSortVisible_10000x4);

void BM_VariablesTable_StableSortPeer_10000(benchmark::State& state) {
    const model::Document doc = variables_document(10000);
    // The paths are extracted before the loop, so the peer times a copy and a sort of strings,
    // with no filtering and no row positions.
    std::vector<std::string> paths;
    for (const model::Variable& v : doc.variables.variables)
        paths.emplace_back(ui::variable_group(v.name));
    for (auto _ : state) {
        // Each iteration sorts a fresh copy, because sorting in place would hand already ordered
        // input to the next one. The copy is timed as well.
        std::vector<std::string> copy = paths;
        std::stable_sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_VariablesTable_StableSortPeer_10000);

// Draws the same window at 1200 by 700 whatever the count, so a difference between the two runs
// comes from the size of the table.
void window_frame(benchmark::State& state, std::size_t count) {
    engine::Session session;
    session.tabs.push_back(engine::new_tab_from_document(variables_document(count)));
    ui::AppState app = ui::app_state_new(std::move(session), ui::PlatformServices{});
    app.variables_window = ui::VariablesWindowState{};
    ui::testing::HeadlessUi h(1200, 700);
    // One frame is drawn before timing so that first-use work is left out. Later frames reuse the
    // same app and window state and measure a window that is already open.
    h.frame([&](ui_support::Ui& ui) { ui::show_variables_window(app, ui); });
    for (auto _ : state)
        h.frame([&](ui_support::Ui& ui) { ui::show_variables_window(app, ui); });
}
void BM_VariablesWindow_Frame_10000x4(benchmark::State& state) {
    window_frame(state, 10000);
}
BENCHMARK(BM_VariablesWindow_Frame_10000x4);
void BM_VariablesWindow_Frame_100x4(benchmark::State& state) {
    window_frame(state, 100);
}
BENCHMARK(BM_VariablesWindow_Frame_100x4);

// The ids belong to doc and are kept in creation order; they mean nothing without it, so the two
// travel together.
struct Frames {
    model::Document doc;
    std::vector<model::NodeId> ids;
};
Frames layout_frames() {
    Frames f{model::new_document("Bench"), {}};
    const model::NodeId page = model::add_page(f.doc, "Page 1");
    // The frames differ in position alone: x runs from 0 to 9990, while size and layout records
    // are the same. Values shared by the selection therefore agree across all 1,000, and no
    // mismatch can cut a comparison short.
    for (int i = 0; i < 1000; ++i) {
        const model::NodeId id =
            *model::add_new_node(f.doc, page, model::Frame{}, "F", i * 10.0, 0, 100, 100);
        model::node_mut(f.doc, id)->layout = model::AutoLayout{};
        f.ids.push_back(id);
    }
    return f;
}

void BM_LayoutSection_Model_1000Frames(benchmark::State& state) {
    const Frames f = layout_frames();
    for (auto _ : state) {
        const ui::LayoutSectionModel m = ui::layout_section_model(f.doc, f.ids);
        benchmark::DoNotOptimize(m.dimensions.width);
        benchmark::DoNotOptimize(m.layout.clip_state);
    }
}
BENCHMARK(BM_LayoutSection_Model_1000Frames);

void BM_LayoutSection_PlainPassPeer_1000Frames(benchmark::State& state) {
    const Frames f = layout_frames();
    // Each frame's layout records read once: its size, auto layout and child layout.
    for (auto _ : state) {
        // Every field read goes into one sum that is handed to DoNotOptimize, so the compiler
        // cannot drop the reads. Width and height alone add 200 for each 100 by 100 frame.
        double sum = 0;
        for (model::NodeId id : f.ids) {
            const model::Node* n = f.doc.nodes.find(id);
            sum += n->width + n->height + (n->constrain_proportions ? 1 : 0) + (n->clip ? 1 : 0);
            if (n->layout.has_value()) {
                // The record is copied whole, column tracks included, so the peer pays for a copy
                // per frame as well as for the reads.
                const model::AutoLayout l = *n->layout;
                sum += l.gap + l.cross_gap + l.padding[0] + l.padding[1] + l.padding[2] + l.padding[3] +
                       static_cast<double>(l.grid_columns + l.grid_rows + l.column_tracks.size());
            }
            // Limits that are not set count as 0, and flags and sizing modes are turned into
            // numbers, so the whole record can join the sum.
            const model::ChildLayout c = *n->child_layout;
            sum += c.min_w.value_or(0) + c.max_w.value_or(0) + c.min_h.value_or(0) + c.max_h.value_or(0) +
                   (c.absolute ? 1 : 0) + static_cast<double>(c.sizing_h) + static_cast<double>(c.sizing_v);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LayoutSection_PlainPassPeer_1000Frames);

}  // namespace
}  // namespace brendosta
