// The prototype steps whose cost grows with outside data: giving 10,000 instances of a 100-variant set
// their interactions again (from scratch and with the memo of the refresh before, beside one plain walk
// of the node map), and preparing and checking the deepest action tree a command accepts (beside
// reading the same tree as an action).

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/cmd/proto/action_params.h"
#include "engine/cmd/proto/player_runtime.h"
#include "engine/params/typed_params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using json::Json;
using model::NodeId;

constexpr int kVariants = 100;
constexpr int kInstances = 10000;

model::Interaction navigate_to(NodeId dest) {
    return model::Interaction{{}, {model::Action{model::Navigate{dest, false}}}};
}

// One component set of 100 variants, each with an interaction of its own; 10,000 instances of them that
// carry their variant's interaction and one added by hand, so the refresh finds nothing to change.
model::Document instances_doc() {
    model::Document doc = model::new_document("bench");
    const NodeId page = model::add_page(doc, "Page");
    const NodeId set = *model::add_new_node(doc, page, model::ComponentSet{}, "Set", 0, 0, 100, 100);
    std::vector<NodeId> variants;
    for (int i = 0; i < kVariants; ++i) {
        const NodeId v = *model::add_new_node(doc, set, model::Component{}, "V", 0, 0, 10, 10);
        model::node_mut(doc, v)->interactions = {navigate_to(page + static_cast<NodeId>(i))};
        variants.push_back(v);
    }
    for (int i = 0; i < kInstances; ++i) {
        const NodeId main = variants[static_cast<std::size_t>(i % kVariants)];
        const NodeId id = *model::add_new_node(doc, page, model::Instance{main, {}}, "I", 0, 0, 10, 10);
        model::Node* n = model::node_mut(doc, id);
        n->interactions = doc.nodes.find(main)->interactions;
        n->interactions.push_back(navigate_to(id));
    }
    doc.touched.clear();
    return doc;
}

void refresh_instances(benchmark::State& state) {
    const model::Document doc = instances_doc();
    for (auto _ : state) {
        model::Document copy = doc;
        engine::refresh_instance_interactions(copy);
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kInstances);
}

// The same with the memo of the refresh before, one instance renamed in between: only the changed nodes
// are looked at.
void refresh_instances_remembered(benchmark::State& state) {
    const model::Document doc = instances_doc();
    engine::InstanceInteractionMemo memo;
    NodeId renamed = 0;
    for (const auto& [id, node] : doc.nodes)
        if (std::holds_alternative<model::Instance>(node.kind)) renamed = id;
    std::uint64_t round = 0;
    for (auto _ : state) {
        model::Document copy = doc;
        model::node_mut(copy, renamed)->name = std::to_string(++round);
        engine::refresh_instance_interactions(copy, memo);
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kInstances);
}

void walk_node_map(benchmark::State& state) {
    const model::Document doc = instances_doc();
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& [id, node] : doc.nodes)
            total += node.interactions.size() + id;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kInstances);
}

// Conditionals 14 deep (the most the parameters hold), each with 50 blocks: 49 of them test a condition
// and set a variable by expression, the last leads one level further down.
Json deepest_action(int levels) {
    Json inner = {{"type", "setVariable"}, {"variable", "count"}, {"expression", "count + 2"}};
    for (int level = 0; level < levels; ++level) {
        Json blocks = Json::array();
        for (int b = 0; b < 49; ++b)
            blocks.push_back({{"expression", "count >= " + std::to_string(b)},
                              {"actions", Json::array({{{"type", "setVariable"},
                                                        {"variable", "count"},
                                                        {"expression", "count + 1"}}})}});
        blocks.push_back({{"actions", Json::array({inner})}});
        inner = {{"type", "conditional"}, {"blocks", blocks}};
    }
    return inner;
}

engine::Session variables_session() {
    model::Document doc = model::new_document("bench");
    model::add_page(doc, "Page");
    model::Collection c{"VariableCollectionId:1", "C", {{"VariableCollectionId:1/mode1", "M"}}, {}};
    doc.variables.collections.push_back(c);
    model::Variable v;
    v.id = "VariableID:1";
    v.name = "count";
    v.collection = c.id;
    v.resolved_type = model::VariableType::number;
    v.values = {{c.modes[0].id, model::NumberValue{1}}};
    doc.variables.variables.push_back(v);
    return engine::session_with_document(std::move(doc));
}

void prepare_and_check(benchmark::State& state) {
    const engine::Session s = variables_session();
    const Json params = {{"action", deepest_action(14)}};
    for (auto _ : state) {
        auto action = engine::action_param("proto.action.add", s, params);
        if (!action) state.SkipWithError(action.error().text().c_str());
        benchmark::DoNotOptimize(action);
    }
}

void read_only(benchmark::State& state) {
    const engine::Session s = variables_session();
    auto prepared = engine::prepare_action_params("proto.action.add", s.tabs[0].document->variables,
                                                  Json{{"action", deepest_action(14)}});
    if (!prepared) {
        state.SkipWithError(prepared.error().text().c_str());
        return;
    }
    for (auto _ : state) {
        auto action = engine::optional_action_param("proto.action.add", *prepared, "action");
        if (!action) state.SkipWithError(action.error().text().c_str());
        benchmark::DoNotOptimize(action);
    }
}

BENCHMARK(refresh_instances)->Name("proto/refresh_instance_interactions_10k")->Unit(benchmark::kMillisecond);
BENCHMARK(refresh_instances_remembered)
    ->Name("proto/refresh_instance_interactions_10k_one_renamed_remembered")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(walk_node_map)->Name("proto/node_map_walk_10k")->Unit(benchmark::kMillisecond);
BENCHMARK(prepare_and_check)->Name("proto/action_prepare_and_check_deepest")->Unit(benchmark::kMillisecond);
BENCHMARK(read_only)->Name("proto/action_read_deepest")->Unit(benchmark::kMillisecond);

}  // namespace
