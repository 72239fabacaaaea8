/*
 * Builds seven top-level layers in the constructor and records their ids in the order they are
 * made. Tests pick layers out of that list by position, so a new layer belongs at its end.
 */
#pragma once
// A document holding one layer of every drawing kind the SVG writer meets, for the round-trip and
// oracle tests.

#include <vector>

#include "model/vector_network.h"
#include "svg/tests/export_fixture.h"

namespace brendosta::svg::testing {

struct RoundTripDoc : ExportDoc {
    std::vector<model::NodeId> ids;

    RoundTripDoc() {
        ids.push_back(red_rect(10, 10, 80, 40));
        // The second value is a full turn in radians, which makes this a whole ellipse and not an
        // arc.
        const model::NodeId ellipse = add(model::Ellipse{0, 6.283185307179586, 0}, 110, 10, 60, 40);
        model::Gradient g;
        g.stops = {{0, {0, 0, 1, 1}}, {1, {0, 1, 0, 1}}};
        g.from = {0, 0.5};
        g.to = {1, 0.5};
        g.width = {0, 1};
        at(ellipse).fills = {model::Paint{model::PaintKind{g}}};
        ids.push_back(ellipse);
        // A line has no height, so its ink comes from the stroke alone: 4 wide and centred, it
        // covers y 78 to 82.
        const model::NodeId line = add(model::Line{}, 10, 80, 100, 0);
        at(line).strokes = {model::paint_solid({0, 0, 0, 1})};
        at(line).stroke->weight = 4;
        at(line).stroke->align = model::StrokeAlign::center;
        ids.push_back(line);
        const model::NodeId stroked = red_rect(130, 70, 50, 30);
        at(stroked).fills = {model::paint_solid({1, 1, 0, 1})};
        at(stroked).strokes = {model::paint_solid({0, 0, 1, 1})};
        at(stroked).stroke->weight = 6;
        at(stroked).stroke->align = model::StrokeAlign::center;
        ids.push_back(stroked);
        const model::NodeId star = add(model::Star{5, 0.5}, 10, 110, 50, 50);
        at(star).fills = {model::paint_solid({1, 0, 1, 1})};
        ids.push_back(star);
        model::Vector v;
        v.network = model::path_to_vector_network(triangle());
        const model::NodeId vec = add(std::move(v), 80, 110, 60, 50);
        at(vec).fills = {model::paint_solid({0, 0.5f, 0.5f, 1})};
        ids.push_back(vec);
        const model::NodeId frame = add(model::Frame{}, 150, 110, 60, 60);
        at(frame).fills = {model::paint_solid({0.2f, 0.2f, 0.2f, 1})};
        at(frame).clip = true;
        // The child starts at 30 and is 60 wide inside a frame of 60, so it overhangs and the clip
        // has something to cut. Only the frame goes into ids.
        const model::NodeId inner = red_rect(30, 30, 60, 60, frame);
        at(inner).opacity = 0.5f;
        ids.push_back(frame);
    }

    // The points span 60 by 50, the size the constructor gives the vector layer; keep the two
    // equal.
    static geom::Path triangle() {
        geom::Path p;
        p.move_to({0, 50});
        p.line_to({30, 0});
        p.line_to({60, 50});
        p.close();
        return p;
    }
};

}  // namespace brendosta::svg::testing
