#pragma once
// The `.fig` map: a decoded message (its node changes and blobs) turned into a tree in the form of the
// REST API's file JSON, which the shared import core reads into a document. Pages and layers, styles,
// components and instances (expanded from their mains, overrides laid over), text, vector geometry.
// It never fails: what it cannot carry over becomes a note.

#include <cstdint>
#include <string>
#include <vector>

#include "json/json_type.h"

#include "format/rest/import_core.h"
#include "model/json/kiwi_value.h"

namespace brendosta::format::fig {

struct FigMapResult {
    std::vector<std::string> notes;
    brendosta::json::Json tree;
    rest::VectorNetworkList networks;
    std::uint64_t layers = 0;        // layers the tree holds
    rest::PlainLayerList plain;      // the layers the tree names by index (the direct form only)
    std::uint64_t plain_layers = 0;  // how many of `plain` the tree names
    // Whether a paint names an image. Without one, nothing the import reads views the message.
    bool names_images = false;
};

// The tree's form: whole, or for the import only, which leaves out what the import never reads (the
// source markers of layers not expanded from a main, default constraints) and reads the same document;
// direct is that form with the plain layers of pages handed over as values (`FigMapResult::plain`), the
// tree holding their index where their object would be. Only the import reads a direct tree.
enum class FigTreeForm { whole, for_import, direct };

FigMapResult map_fig_document(const model::json::KiwiValue& message, std::string name,
                              std::uint64_t layer_budget, FigTreeForm form = FigTreeForm::whole);

}  // namespace brendosta::format::fig
