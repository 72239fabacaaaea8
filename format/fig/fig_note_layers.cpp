/*
 * Collects the distinct layers a note applies to and builds the note's text from them. Layers are
 * counted by key, while only the first few names are kept, so the text can name those and give the
 * rest as a number. Every add has to come before fig_note_naming, which reads both containers as
 * they are and changes neither.
 */
#include "format/fig/fig_note_layers.h"

#include <fmt/format.h>

namespace brendosta::format::fig {

namespace {

// The cap on stored names; layers past it are known only through the size of `keys`.
constexpr std::size_t kNamedLayers = 3;

}  // namespace

// The key decides what is a new layer, so two layers that share a name both count, and a repeated
// key keeps the name it first came with.
void FigNoteLayers::add(std::string_view key, std::string_view name) {
    // `second` is false for a key already in the set; leaving here keeps `names` from growing
    // without `keys`, which the subtraction in fig_note_naming relies on.
    if (!keys.emplace(key).second) return;
    if (names.size() < kNamedLayers) names.emplace_back(name);
}

// Needs at least as many keys as names, as add leaves them. With text "T", keys 1 to 5 and names
// A, B, C first, the result is T: “A”, “B”, “C” and 2 other layers.
std::string fig_note_naming(std::string_view text, const FigNoteLayers& layers) {
    std::string line(text);
    if (layers.names.empty()) return line;
    line += ": ";
    const std::size_t named = layers.names.size();
    for (std::size_t i = 0; i < named; ++i) {
        // " and " goes before the last name only when every layer is named: two layers give “A”
        // and “B”. With more layers than names the commas go on, since the " and " belongs to the
        // count added after the loop.
        if (i > 0) line += i + 1 == named && layers.keys.size() == named ? " and " : ", ";
        // The escapes are the UTF-8 bytes of the curly quotes “ and ”. The name is passed as an
        // argument, so braces in a layer name are printed as they are and not read as format
        // fields.
        line += fmt::format("\xE2\x80\x9C{}\xE2\x80\x9D", layers.names[i]);
    }
    if (layers.keys.size() > named) {
        // The sizes are unsigned, so the check above is what keeps this from wrapping round; here
        // `more` is at least 1.
        const std::size_t more = layers.keys.size() - named;
        line += fmt::format(" and {} other layer{}", more, more == 1 ? "" : "s");
    }
    return line;
}

}  // namespace brendosta::format::fig
