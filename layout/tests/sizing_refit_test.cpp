/*
 * Checks which horizontal and vertical sizings a layer is left with once the layout has refitted
 * it. The first test walks a table of parent and layer kinds, builds each pair in a fresh document
 * and compares both axes after one refit around the parent. The second builds seeded random
 * documents and requires two ways of refitting the same layers to agree: calls that carry nothing
 * over, and a run that hands one SizingParent from call to call.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "layout/resize.h"
#include "layout/tests/fixture.h"

namespace brendosta::layout {
namespace {

using model::Sizing;

// The sizing a layer keeps after the refit of its parent and itself, by the kinds involved.
TEST(SizingRefit, WhatEachSituationAllows) {
    struct Case {
        std::string name;
        model::NodeKind parent;
        bool parent_layout;
        // Decides whether fill can survive across: under a horizontal stack that hugs, the
        // rectangle's fill drops to fixed horizontally but stays on the vertical axis, the one row
        // where kept_h and kept_v differ.
        Sizing parent_h;  // the parent's own horizontal sizing
        model::NodeKind layer;
        bool layer_layout;
        Sizing wanted;  // set on both axes of the layer
        Sizing kept_h;
        Sizing kept_v;
    };
    model::TextData both;
    both.auto_resize = model::TextAutoResize::widthAndHeight;
    model::TextData fixed_text;
    fixed_text.auto_resize = model::TextAutoResize::none;
    const std::vector<Case> cases = {
        {"hug on a component with auto layout", model::Frame{}, false, Sizing::fixed, model::Component{},
         true, Sizing::hug, Sizing::hug, Sizing::hug},
        {"hug on an instance with auto layout", model::Frame{}, false, Sizing::fixed, model::Instance{}, true,
         Sizing::hug, Sizing::hug, Sizing::hug},
        {"hug on a section", model::Frame{}, false, Sizing::fixed, model::Section{}, true, Sizing::hug,
         Sizing::fixed, Sizing::fixed},
        {"hug on a group", model::Frame{}, false, Sizing::fixed, model::Group{}, false, Sizing::hug,
         Sizing::fixed, Sizing::fixed},
        {"fill under a component set with auto layout", model::ComponentSet{}, true, Sizing::fixed,
         model::Rectangle{}, false, Sizing::fill, Sizing::fill, Sizing::fill},
        {"fill under a parent hugging across", model::Frame{}, true, Sizing::hug, model::Rectangle{}, false,
         Sizing::fill, Sizing::fixed, Sizing::fill},
        {"fill under a group", model::Group{}, false, Sizing::fixed, model::Rectangle{}, false, Sizing::fill,
         Sizing::fixed, Sizing::fixed},
        {"fill under a section", model::Section{}, true, Sizing::fixed, model::Rectangle{}, false,
         Sizing::fill, Sizing::fixed, Sizing::fixed},
        {"auto-width text keeps its fill", model::Frame{}, true, Sizing::fixed, model::Text{both}, false,
         Sizing::fill, Sizing::fill, Sizing::fill},
        {"auto-width text hugs when fixed", model::Frame{}, false, Sizing::fixed, model::Text{both}, false,
         Sizing::fixed, Sizing::hug, Sizing::hug},
        {"fixed-size text loses its hug", model::Frame{}, false, Sizing::fixed, model::Text{fixed_text},
         false, Sizing::hug, Sizing::fixed, Sizing::fixed},
    };
    for (const Case& c : cases) {
        Doc d;
        const auto parent = d.add(d.page, c.parent, 0, 0, 300, 300);
        if (c.parent_layout) d.at(parent).layout = stack(model::LayoutMode::horizontal, 0, 0);
        d.at(parent).child_layout->sizing_h = c.parent_h;
        const auto layer = d.add(parent, c.layer, 0, 0, 50, 50);
        if (c.layer_layout) d.at(layer).layout = stack(model::LayoutMode::vertical, 0, 0);
        // Written straight into the layer, so a pair the rules forbid, such as hug on a group,
        // exists until the refit below has to settle it.
        d.at(layer).child_layout->sizing_h = c.wanted;
        d.at(layer).child_layout->sizing_v = c.wanted;
        // The call names the parent while the expectations look at the layer, so the refit has to
        // reach the parent's children as well.
        normalize_sizing_around(d.doc, parent);
        EXPECT_EQ(d.get(layer).child_layout->sizing_h, c.kept_h) << c.name;
        EXPECT_EQ(d.get(layer).child_layout->sizing_v, c.kept_v) << c.name;
    }
}

// A run over layers in id order that keeps the parent it looked up last refits each layer as a call of
// its own does: layers under two parents, one allowing fill and one not, come interleaved, some parents'
// own sizing changes on the way, and each parent comes in the run too.
TEST(SizingRefit, ARunKeepingTheParentRefitsAsSingleCalls) {
    model::TextData both;
    both.auto_resize = model::TextAutoResize::widthAndHeight;
    model::TextData fixed_text;
    fixed_text.auto_resize = model::TextAutoResize::none;
    const Sizing sizings[] = {Sizing::fixed, Sizing::hug, Sizing::fill};
    for (unsigned seed = 0; seed < 40; ++seed) {
        // The generator's sequence is fixed by the standard and the draws use plain remainders
        // instead of distributions, so the seed printed on a failure rebuilds the same document.
        std::mt19937 rng(seed);
        Doc d;
        const auto filling = d.frame(d.page, 300, 300, stack(model::LayoutMode::horizontal, 0, 0));
        const auto plain = d.frame(d.page, 300, 300);
        d.at(plain).child_layout->sizing_h = Sizing::hug;  // not allowed without auto layout
        // The parents lead the run, so the hug on `plain` has been refitted before its children
        // are looked at.
        std::vector<model::NodeId> run{filling, plain};
        for (int i = 0; i < 24; ++i) {
            // About one layer in three goes under `plain`, so the run keeps switching parents and
            // a kept parent that was not replaced would show.
            const model::NodeId parent = rng() % 3 == 0 ? plain : filling;
            model::NodeKind kind = model::Rectangle{};
            if (rng() % 3 == 0) kind = model::Text{rng() % 2 ? both : fixed_text};
            const auto layer = d.add(parent, std::move(kind), 0, 0, 20, 20);
            d.at(layer).child_layout->sizing_h = sizings[rng() % 3];
            d.at(layer).child_layout->sizing_v = sizings[rng() % 3];
            run.push_back(layer);
        }
        // Stays as built, for the last check; `single` takes the separate calls and `d.doc` the
        // run, both from this same state.
        const model::Document before = d.doc;
        model::Document single = d.doc;
        for (const model::NodeId id : run)
            (void)normalize_sizing_after_edit(single, id, nullptr);
        // Lives across the whole loop; declared inside it, each call would start afresh and the
        // test would compare two identical procedures.
        SizingParent parent;
        for (const model::NodeId id : run)
            (void)normalize_sizing_after_edit(d.doc, id, d.doc.nodes.find(id), nullptr, parent);
        for (const model::NodeId id : run) {
            EXPECT_EQ(*d.doc.nodes.find(id), *single.nodes.find(id)) << seed << ' ' << id;
            // Equal nodes are not enough: both ways must also leave the same ids in `touched`.
            EXPECT_EQ(d.doc.touched.contains(id), single.touched.contains(id)) << seed << ' ' << id;
        }
        // Keeps the test from passing on nothing: `plain` began with a hug it may not keep, so a
        // refit that changed no layer would make both copies agree and still fail here.
        EXPECT_FALSE(*d.doc.nodes.find(plain) == *before.nodes.find(plain)) << seed;
    }
}

}  // namespace
}  // namespace brendosta::layout
