// The stock synchronisation takes shortcuts its steps allow only when they are the stock ones: the dev
// marks pass removed layers by where nothing above them is ready, and the component index is left empty
// by an edit that files nothing in it. Over random edits of random documents (components, instances,
// layers ready for development, auto layout frames) its result must equal that of the same steps given as
// other services, and its index must hold what one built from scratch holds.

#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/components/instance_sync.h"
#include "engine/sync.h"
#include "layout/auto_layout.h"
#include "model/component_index.h"
#include "model/tree.h"
#include "text/text_measurer.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::NodeId;

const text::LayoutTextMeasure& measure() {
    static const text::LayoutTextMeasure m;
    return m;
}

// The stock steps, each called through a service of its own: none of the stock shortcuts apply.
const SyncServices& plain_services() {
    static const SyncServices services = [] {
        SyncServices s = default_sync_services();
        s.run_auto_layout = [](Document& d, NodeId id) { layout::run_auto_layout(d, id, measure()); };
        s.sync_instances_with_mains = [](Document& d, const Document& prev, std::span<const NodeId> present,
                                         std::span<const NodeId> changed) {
            if (auto refusal = sync_instances(d, prev, present, changed, &measure(), nullptr))
                d.sync_refusal = std::move(refusal);
        };
        return s;
    }();
    return services;
}

struct Edits {
    std::mt19937 rng;
    Document doc = model::new_document("d");
    NodeId page = model::add_page(doc, "Page");

    explicit Edits(unsigned seed) : rng(seed) {}

    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; }
    template <class T>
    T pick(const std::vector<T>& v) {
        return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
    }
    std::vector<NodeId> ids_where(bool (*keep)(const model::Node&)) const {
        std::vector<NodeId> out;
        for (const auto& [id, n] : doc.nodes)
            if (keep(n)) out.push_back(id);
        return out;
    }
    static bool container(const model::Node& n) {
        return model::is_kind<model::Page>(n.kind) || model::is_kind<model::Frame>(n.kind) ||
               model::is_kind<model::Component>(n.kind) || model::is_kind<model::Instance>(n.kind);
    }
    static bool frame(const model::Node& n) { return model::is_kind<model::Frame>(n.kind); }
    static bool component(const model::Node& n) { return model::is_kind<model::Component>(n.kind); }
    static bool layer(const model::Node& n) { return !model::is_kind<model::Page>(n.kind); }

    NodeId add(NodeId parent, model::NodeKind kind) {
        const double w = std::uniform_int_distribution<int>(5, 60)(rng);
        return *model::add_new_node(doc, parent, std::move(kind), "l", 0, 0, w, 10);
    }
    // Nested frames, some laid out and some ready for development, with rectangles; with `copies` a
    // component and an instance of it mirroring its layers.
    void build(bool copies) {
        std::vector<NodeId> parents{page};
        for (int i = 0, n = std::uniform_int_distribution<int>(2, 7)(rng); i < n; ++i) {
            const NodeId f = add(pick(parents), model::Frame{});
            if (chance(40)) model::node_mut(doc, f)->layout = model::AutoLayout{};
            if (chance(40)) model::node_mut(doc, f)->dev_status = model::DevStatus::readyForDev;
            parents.push_back(f);
        }
        for (int i = 0, n = std::uniform_int_distribution<int>(3, 30)(rng); i < n; ++i)
            add(pick(parents), model::Rectangle{});
        if (copies) {
            const NodeId main = add(pick(parents), model::Component{});
            const NodeId inner = add(main, model::Rectangle{});
            const NodeId inst = add(pick(parents), model::Instance{main, {}});
            const NodeId copy = add(inst, model::Rectangle{});
            model::node_mut(doc, copy)->source = inner;
        }
    }
    // One random edit of the document.
    void edit() {
        switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
            case 0: {  // a layer and all under it removed
                const auto layers = ids_where(layer);
                if (!layers.empty()) (void)model::delete_node(doc, pick(layers));
                break;
            }
            case 1: {  // a container's layers drawn again: the old ones removed, new ones made
                const NodeId f = pick(ids_where(container));
                const std::vector<NodeId> old(doc.nodes.find(f)->children.begin(),
                                              doc.nodes.find(f)->children.end());
                for (NodeId c : old)
                    (void)model::delete_node(doc, c);
                for (int i = 0, n = std::uniform_int_distribution<int>(0, 12)(rng); i < n; ++i)
                    add(f,
                        chance(20) ? model::NodeKind{model::Frame{}} : model::NodeKind{model::Rectangle{}});
                break;
            }
            case 2: {  // a layer renamed or resized
                const auto layers = ids_where(layer);
                if (layers.empty()) break;
                model::Node* n = model::node_mut(doc, pick(layers));
                if (chance(50))
                    n->name += "x";
                else
                    n->width += 3;
                break;
            }
            case 3: {  // a new instance of a component
                const auto mains = ids_where(component);
                if (!mains.empty()) add(pick(ids_where(container)), model::Instance{pick(mains), {}});
                break;
            }
            case 4: {  // a new layer copying another
                const auto layers = ids_where(layer);
                if (layers.empty()) break;
                const NodeId c = add(pick(ids_where(container)), model::Rectangle{});
                model::node_mut(doc, c)->source = pick(layers);
                break;
            }
            case 5: {  // a frame made ready for development, or no longer
                const auto frames = ids_where(frame);
                if (frames.empty()) break;
                model::Node* n = model::node_mut(doc, pick(frames));
                n->dev_status = n->dev_status == model::DevStatus::readyForDev
                                    ? model::DevStatus::none
                                    : model::DevStatus::readyForDev;
                break;
            }
            case 6: {  // one of a container's layers removed, another renamed
                std::vector<NodeId> parents;
                for (NodeId c : ids_where(container))
                    if (doc.nodes.find(c)->children.size() >= 2) parents.push_back(c);
                if (parents.empty()) break;
                const model::Node* p = doc.nodes.find(pick(parents));
                const NodeId gone = p->children[0];
                const NodeId kept = p->children[1];
                (void)model::delete_node(doc, gone);
                model::node_mut(doc, kept)->name += "y";
                break;
            }
            default: {  // a new component
                add(pick(ids_where(container)), model::Component{});
                break;
            }
        }
    }
};

void expect_index_from_scratch(const Document& doc, const std::string& where) {
    EXPECT_TRUE(model::same_index_entries(doc.component_index, model::build_component_index(doc))) << where;
}

TEST(SyncStockSteps, RandomEditsMatchTheStepsCalledAsServices) {
    int marked = 0;
    int copied = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Edits e(seed);
        e.build(seed % 3 == 0);
        sync_document_after_edit(e.doc, Document{});
        e.doc.touched.clear();
        for (int step = 0; step < 25; ++step) {
            const Document before = e.doc;
            e.edit();
            Document plain = e.doc;
            sync_document_after_edit(e.doc, before);
            sync_document_after_edit(plain, before, plain_services());
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            ASSERT_TRUE(model::same_saved_content(e.doc, plain)) << where;
            ASSERT_EQ(e.doc.sync_refusal, plain.sync_refusal) << where;
            expect_index_from_scratch(e.doc, where);
            EXPECT_TRUE(e.doc.component_index.indexed.same_as(e.doc.nodes)) << where;
            marked += !e.doc.dev_snapshots.empty();
            copied += !e.doc.component_index.by_main.empty() || !e.doc.component_index.by_source.empty();
        }
    }
    // The edits reach both sides of each shortcut.
    EXPECT_GT(marked, 50);
    EXPECT_GT(copied, 50);
}

}  // namespace
}  // namespace brendosta::engine
