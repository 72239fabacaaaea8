/*
 * Builds small one-page documents for export and turns finished PDF bytes back into text that a
 * test can search. Doc creates the document and its page, and its helpers add nodes under a parent
 * id and hand back the new id, so a tree is built from the page downwards. inflated_streams finds
 * streams by their keywords and not through the cross-reference table, and count_of tallies
 * matches in any such text.
 */
#pragma once
// Small documents for the PDF export tests, and the streams of a PDF file inflated for inspection.

#include <libdeflate.h>

#include <string>
#include <vector>

#include "model/document.h"
#include "model/tree.h"

namespace brendosta::pdf::testing {

inline model::Paint solid(float r, float g, float b, float a = 1, float opacity = 1) {
    model::Paint p{model::SolidPaint{{r, g, b, a}}};
    p.opacity = opacity;
    return p;
}

struct Doc {
    model::Document doc = model::new_document("t");
    model::NodeId page = 0;
    Doc() { page = model::add_page(doc, "Page"); }
    model::NodeId add(model::NodeId parent, model::NodeKind kind, double x, double y, double w, double h,
                      std::vector<model::Paint> fills = {}) {
        const model::NodeId id = *model::add_new_node(doc, parent, std::move(kind), "n", x, y, w, h);
        model::Node* n = model::node_mut(doc, id);
        // Fills are replaced and strokes cleared, so a node paints just what the test passes; with
        // the default argument it has no paint.
        n->fills = std::move(fills);
        n->strokes.clear();
        return id;
    }
    model::NodeId rect(model::NodeId parent, double x, double y, double w, double h,
                       std::vector<model::Paint> fills = {}) {
        return add(parent, model::Rectangle{}, x, y, w, h, std::move(fills));
    }
    model::Node& node(model::NodeId id) { return *model::node_mut(doc, id); }
};

// Every stream's data, Flate streams inflated, joined with newlines: for looking at operators.
inline std::string inflated_streams(const std::string& pdf) {
    std::string out;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::size_t at = 0;
    while ((at = pdf.find("stream\n", at)) != std::string::npos) {
        // The search text also matches the tail of "endstream"; the three bytes before the match
        // tell the two apart.
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) {
            at += 7;
            continue;
        }
        const std::size_t start = at + 7;
        const std::size_t end = pdf.find("\nendstream", start);
        if (end == std::string::npos) break;
        // The nearest "obj\n" before the keyword starts this stream's object, so a /FlateDecode
        // between the two belongs to it and not to a neighbour.
        const std::size_t dict = pdf.rfind("obj\n", at);
        const bool flate = pdf.find("/FlateDecode", dict) < at;
        std::string data = pdf.substr(start, end - start);
        if (flate) {
            // The inflated size isn't known beforehand: 30,000 bytes get a buffer of 1,500,000,
            // and small streams get 1 MiB. If inflating fails or doesn't fit, the data is kept as
            // it was.
            std::string buf(std::max<std::size_t>(data.size() * 50, 1 << 20), '\0');
            std::size_t n = 0;
            if (libdeflate_zlib_decompress(d, data.data(), data.size(), buf.data(), buf.size(), &n) ==
                LIBDEFLATE_SUCCESS)
                data = buf.substr(0, n);
        }
        out += data;
        out += '\n';
        at = end;
    }
    libdeflate_free_decompressor(d);
    return out;
}

inline std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // Matches don't overlap: "aa" is found twice in "aaaa". The searched text must not be empty,
    // as the search moves on by its length.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

}  // namespace brendosta::pdf::testing
