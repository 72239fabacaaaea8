#pragma once
// The layers a `.fig` note is about, as the note names them: the first few by name, then how many more.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace brendosta::format::fig {

struct FigNoteLayers {
    std::vector<std::string> names;  // the first few, in the order met
    std::unordered_set<std::string> keys;

    // Counts the layer of this key once.
    void add(std::string_view key, std::string_view name);
};

// "text: “A”, “B” and 3 other layers"; the text alone without layers.
std::string fig_note_naming(std::string_view text, const FigNoteLayers& layers);

}  // namespace brendosta::format::fig
