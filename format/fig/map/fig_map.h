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
    std::uint64_t layers = 0;  // layers the tree holds
};

// The tree's form: whole, or for the import only, which leaves out what the import never reads (the
// source markers of layers not expanded from a main, default constraints) and reads the same document.
enum class FigTreeForm { whole, for_import };

FigMapResult map_fig_document(const model::json::KiwiValue& message, std::string name,
                              std::uint64_t layer_budget, FigTreeForm form = FigTreeForm::whole);

}  // namespace brendosta::format::fig
