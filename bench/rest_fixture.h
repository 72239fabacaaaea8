/*
 * Builds the JSON text by appending formatted fragments to one string, without a JSON library, so
 * commas and closing brackets are placed by hand. An outer loop writes frames side by side and an
 * inner loop fills each with up to 50 children, both advancing one running count until it reaches
 * the requested number. With instances on, only one frame in ten has children; the others merely
 * refer to a component.
 */
#pragma once
// A REST API file JSON of a given number of layers, for the benchmarks that read or convert one.

#include <cstddef>
#include <string>

#include <fmt/format.h>

namespace brendosta::bench {

// One page of frames, each with a row of shapes carrying what real files carry: paints, strokes,
// effects, text with a style, a prototype link. About 1 KB per layer.
inline std::string rest_text(std::size_t layers, bool instances) {
    // Opens the root, the document, its list of pages, the page and its list of frames; the final
    // append closes these five in reverse.
    std::string out =
        R"({"name": "Bench", "document": {"type": "DOCUMENT", "children": [{"type": "CANVAS", "name": "Page", "children": [)";
    const std::size_t per_frame = 50;
    // Frames count as layers too: for 100 layers, frame 0 and its 50 children make 51, then frame
    // 1 takes 49 more.
    std::size_t made = 0;
    for (std::size_t f = 0; made < layers; ++f) {
        if (f > 0) out += ",";
        // With instances: every tenth frame a component holding an instance of the component before
        // it, the frames between instances of the nearest component.
        const bool instance = instances && f % 10 != 0;
        // Doubled braces come out as single ones. Frames are 1200 wide at a step of 1300, which
        // leaves gaps of 100.
        out += fmt::format(
            R"({{"id": "{}:0", "type": "{}", "name": "Frame {}", "absoluteBoundingBox": {{"x": {}, "y": {}, "width": 1200, "height": 800}},)"
            R"( "relativeTransform": [[1, 0, {}], [0, 1, {}]], "size": {{"x": 1200, "y": 800}}, "clipsContent": true,)"
            R"( "fills": [{{"type": "SOLID", "color": {{"r": 1, "g": 1, "b": 1, "a": 1}}}}], "layoutMode": "VERTICAL", "itemSpacing": 8,)",
            f,
            instance    ? "INSTANCE"
            : instances ? "COMPONENT"
                        : "FRAME",
            f, f * 1300, 0, f * 1300, 0);
        ++made;
        if (instance) {
            // Integer division finds the preceding component: frame 27 refers to "20:0".
            out += fmt::format(R"( "componentId": "{}:0"}})", f / 10 * 10);
            continue;
        }
        out += R"( "children": [)";
        // Frame 0 has no earlier component, and f - 10 would wrap round for it.
        if (instances && f >= 10) {
            out += fmt::format(
                R"({{"id": "{}:i", "type": "INSTANCE", "componentId": "{}:0", "relativeTransform": [[1, 0, 0], [0, 1, 0]]}})",
                f, f - 10);
            ++made;
            // The loop writes no comma before its first child, so one is added here, but only if a
            // child will follow; otherwise the list would end in a comma.
            if (made < layers) out += ",";
        }
        for (std::size_t i = 0; i < per_frame && made < layers; ++i, ++made) {
            if (i > 0) out += ",";
            // Every fifth child is text, so a full row has 10 labels and 40 rectangles.
            if (i % 5 == 4) {
                out += fmt::format(
                    R"({{"id": "{}:{}", "type": "TEXT", "name": "Label {}", "characters": "Hello world {}",)"
                    R"( "relativeTransform": [[1, 0, 10], [0, 1, {}]], "size": {{"x": 200, "y": 20}},)"
                    R"( "style": {{"fontFamily": "Inter", "fontStyle": "Regular", "fontSize": 14, "lineHeightPx": 20, "lineHeightUnit": "PIXELS", "textAlignHorizontal": "LEFT"}},)"
                    R"( "fills": [{{"type": "SOLID", "color": {{"r": 0.1, "g": 0.1, "b": 0.1, "a": 1}}}}]}})",
                    f, i + 1, i, i, i * 24);
            } else {
                // Ids use i + 1 because ":0" is the frame itself, which is also where the link
                // leads.
                out += fmt::format(
                    R"({{"id": "{}:{}", "type": "RECTANGLE", "name": "Shape {}", "visible": true, "opacity": 0.9,)"
                    R"( "relativeTransform": [[1, 0, 10], [0, 1, {}]], "size": {{"x": 120.5, "y": 20.25}}, "cornerRadius": 4,)"
                    R"( "fills": [{{"type": "GRADIENT_LINEAR", "gradientHandlePositions": [{{"x": 0, "y": 0.5}}, {{"x": 1, "y": 0.5}}, {{"x": 0, "y": 1}}],)"
                    R"( "gradientStops": [{{"position": 0, "color": {{"r": 1, "g": 0, "b": 0, "a": 1}}}}, {{"position": 1, "color": {{"r": 0, "g": 0, "b": 1, "a": 1}}}}]}}],)"
                    R"( "strokes": [{{"type": "SOLID", "color": {{"r": 0, "g": 0, "b": 0, "a": 1}}}}], "strokeWeight": 1, "strokeAlign": "INSIDE",)"
                    R"( "effects": [{{"type": "DROP_SHADOW", "color": {{"r": 0, "g": 0, "b": 0, "a": 0.25}}, "offset": {{"x": 0, "y": 2}}, "radius": 4, "visible": true}}],)"
                    R"( "constraints": {{"vertical": "TOP", "horizontal": "LEFT"}}, "layoutAlign": "STRETCH", "layoutGrow": 0,)"
                    R"( "interactions": [{{"trigger": {{"type": "ON_CLICK"}}, "actions": [{{"type": "NODE", "destinationId": "{}:0", "navigation": "NAVIGATE", "transition": {{"type": "DISSOLVE", "duration": 300, "easing": {{"type": "EASE_OUT"}}}}}}]}}]}})",
                    f, i + 1, i, i * 24, f);
            }
        }
        out += "]}";
    }
    out += "]}]}}";
    return out;
}

}  // namespace brendosta::bench
