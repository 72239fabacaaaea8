#pragma once
// The notes an import of a foreign design file returns: counted distinct texts (push_import_note of
// model/json/import_support.h) rendered once at the end, and the rewording of the shared core's notes
// when the source was a `.fig` file rather than REST file JSON.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/json/import_support.h"

namespace brendosta::format::rest {

using model::json::ImportNotes;

// One text per entry in arrival order: the text, or "{text} (×{count})" for repeats.
std::vector<std::string> render_import_notes(ImportNotes notes);

// The layers a note is about, as the note names them: the first few by name, then how many more.
struct NoteLayers {
    std::vector<std::string> names;  // the first few, in the order met
    std::unordered_set<std::string> keys;

    // Counts the layer of this key once.
    void add(std::string_view key, std::string_view name);
};
// "text: “A”, “B” and 3 other layers"; the text alone without layers.
std::string note_naming(std::string_view text, const NoteLayers& layers);

// Advice about the REST file JSON dropped, the image note reworded, "the variables JSON" and "the file
// JSON" read as "the file".
std::optional<std::string> adapt_note_for_fig(std::string note);

// The number of bytes of the first 200 code points of a UTF-8 text (the whole text when shorter).
std::size_t first_200_chars(std::string_view text);
inline std::string cut_200(std::string_view text) {
    return std::string(text.substr(0, first_200_chars(text)));
}
// The text without Unicode white space at either end.
std::string_view trim_whitespace(std::string_view text);

}  // namespace brendosta::format::rest
