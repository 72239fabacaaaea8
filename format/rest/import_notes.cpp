/*
 * Formats the notes of an import as text: repeated notes gain a count, layer names are listed up
 * to a small cap, and wording meant for a JSON source is adapted for another one. NoteLayers::add
 * gathers the layers first, and note_naming then turns them into one line. The helpers below step
 * through the text with base::next_char, which moves a byte position, so that cuts fall between
 * characters; adapt_note_for_fig uses them to pick out a note's first word.
 */
#include "format/rest/import_notes.h"

#include <fmt/format.h>

#include "base/unicode.h"
#include "format/import_note_texts.h"

namespace brendosta::format::rest {

std::vector<std::string> render_import_notes(ImportNotes notes) {
    std::vector<std::string> out;
    out.reserve(notes.size());
    for (auto& n : notes)
        out.push_back(n.count == 1 ? std::move(n.text) : fmt::format("{} (\u00d7{})", n.text, n.count));
    return out;
}

namespace {

void replace_all(std::string& s, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        // Resuming after the inserted text keeps a replacement that contains the searched text
        // from being matched again. The searched text must not be empty, as an empty match would
        // be found forever.
        s.replace(at, from.size(), to);
        at += to.size();
    }
}

}  // namespace

namespace {

constexpr std::size_t kNamedLayers = 3;

}  // namespace

void NoteLayers::add(std::string_view key, std::string_view name) {
    // A known key returns before the names are touched, so the keys count distinct layers while
    // the names stop at three.
    if (!keys.emplace(key).second) return;
    if (names.size() < kNamedLayers) names.emplace_back(name);
}

std::string note_naming(std::string_view text, const NoteLayers& layers) {
    std::string line(text);
    if (layers.names.empty()) return line;
    line += ": ";
    const std::size_t named = layers.names.size();
    for (std::size_t i = 0; i < named; ++i) {
        // The word "and" joins the last name only if no layer goes unnamed: three of three end in
        // "B and C", three of five in "C and 2 other layers".
        if (i > 0) line += i + 1 == named && layers.keys.size() == named ? " and " : ", ";
        line += fmt::format("\xE2\x80\x9C{}\xE2\x80\x9D", layers.names[i]);
    }
    if (layers.keys.size() > named) {
        const std::size_t more = layers.keys.size() - named;
        line += fmt::format(" and {} other layer{}", more, more == 1 ? "" : "s");
    }
    return line;
}

std::optional<std::string> adapt_note_for_fig(std::string note) {
    if (note.find("geometry=paths") != std::string::npos) return std::nullopt;
    // The first word is the count: "3 images without image data" yields "3".
    if (note.find("without image data") != std::string::npos) {
        std::string_view rest = trim_whitespace(note);
        std::size_t pos = 0, end = rest.size();
        while (pos < rest.size()) {
            const std::size_t at = pos;
            auto c = base::next_char(rest, pos);
            if (!c || base::is_white_space(*c)) {
                end = at;
                break;
            }
        }
        std::string word(rest.substr(0, end));
        if (word.empty()) word = "Some";
        return fmt::format(kNoteFigMissingImages, fmt::arg("count", word));
    }
    replace_all(note, "the variables JSON", "the file");
    replace_all(note, "the file JSON", "the file");
    return note;
}

std::size_t first_200_chars(std::string_view text) {
    // Every character takes one byte or more.
    if (text.size() <= 200) return text.size();
    std::size_t pos = 0;
    for (int n = 0; n < 200 && base::next_char(text, pos); ++n) {
    }
    return std::min(pos, text.size());
}

std::string_view trim_whitespace(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size()) {
        std::size_t pos = first;
        auto c = base::next_char(text, pos);
        if (!c || !base::is_white_space(*c)) break;
        first = pos;
    }
    // The end moves only past characters that are not white space, so inner gaps stay and a text
    // of white space alone gives an empty view.
    std::size_t last = first, pos = first;
    while (pos < text.size()) {
        auto c = base::next_char(text, pos);
        if (!c || !base::is_white_space(*c)) last = pos;
    }
    return text.substr(first, last - first);
}

}  // namespace brendosta::format::rest
