/*
 * Chooses how a layer becomes code in a given language. CSS and HTML are assembled here from the
 * layout writer and the markup writer; the other languages go through a chain of choices, from a
 * connected snippet through a component's code down to the plain layer. The rewrite to rem and the
 * size cap are separate passes over finished text, which layer_code does not call itself. The
 * rewrite walks the code line by line and hands on just the stretches outside strings, block
 * comments and markup lines.
 */
#include "engine/dev/layer_code.h"

#include <charconv>
#include <cmath>

#include "base/unicode.h"
#include "engine/dev/code_links.h"
#include "engine/dev/code_templates.h"
#include "engine/dev/component_code.h"
#include "engine/dev/component_definitions.h"
#include "engine/dev/instance_usage.h"
#include "engine/dev/layer_css.h"
#include "engine/dev/markup_writer.h"
#include "engine/dev/native_code.h"
#include "engine/values/code_numbers.h"

namespace brendosta::engine {

namespace {

std::optional<std::string> connected_layer_snippet(const model::Document& doc, model::NodeId layer,
                                                   CodeLanguage language) {
    const model::CodeLink* link = code_link_for(doc, layer, language);
    if (link == nullptr) return std::nullopt;
    return code_link_snippet(doc, layer, language, *link);
}

// Letters and digits of ASCII, whatever the C library's locale says.
bool ascii_word(unsigned char b) {
    // Setting bit 0x20 folds capitals onto small letters ('A' 0x41 becomes 0x61), so one range
    // test serves both.
    return (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z') || b == '_';
}

bool word_char_before(std::string_view text, std::size_t end) {
    // The character ending at `end`: a letter, a digit or "_" (Unicode letters and digits count).
    if (end == 0) return false;
    if (const auto b = static_cast<unsigned char>(text[end - 1]);
        b < 0x80)  // the common case, without a lookup
        return ascii_word(b);
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte. For "é", bytes C3 A9,
    // it moves from A9 to C3, where decoding can start.
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    std::size_t pos = start;
    const auto c = base::next_char(text, pos);
    return c && (*c == U'_' || base::is_alphabetic(*c) || base::is_numeric(*c));
}

// Unlike the test before a number, this one also counts "-", so that "12px-wide" is taken as a
// name and stays. Before the number a "-" is already collected as its sign.
bool word_char_after(std::string_view text, std::size_t at) {
    if (at >= text.size()) return false;
    if (const auto b = static_cast<unsigned char>(text[at]); b < 0x80) return ascii_word(b) || b == '-';
    std::size_t pos = at;
    const auto c = base::next_char(text, pos);
    return c && (*c == U'_' || *c == U'-' || base::is_alphabetic(*c) || base::is_numeric(*c));
}

// px_to_rem_text into `out`, so that a whole code text is rewritten into one buffer.
void append_px_to_rem(std::string& out, std::string_view text, double root) {
    // `prev` marks the end of what has been copied, so each byte of the input is handled once.
    // With a root of 16, "margin: 24px" copies "margin: " and then writes 24 / 16 as "1.5rem".
    std::size_t prev = 0;
    for (std::size_t at = text.find("px"); at != std::string_view::npos; at = text.find("px", prev)) {
        // The stretch starts after the previous match, so a number can never reach back into text
        // already written.
        std::string_view b = text.substr(prev, at - prev);
        std::size_t num_start = b.size();
        while (num_start > 0 && (std::isdigit(static_cast<unsigned char>(b[num_start - 1])) ||
                                 b[num_start - 1] == '-' || b[num_start - 1] == '.'))
            --num_start;
        std::string_view number = b.substr(num_start);
        // A letter on either side means a name, not a length: "h2px" and "2pxa" stay as they are.
        bool convert = !number.empty() && !word_char_before(b, num_start) && !word_char_after(text, at + 2);
        double value = 0;
        if (convert) {
            // The backward scan accepts any mix of digits, dots and dashes, so the whole run must
            // parse. "1-2px" collects "1-2", parsing stops at the dash, and the text stays.
            auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
            convert = ec == std::errc() && p == number.data() + number.size() && std::isfinite(value);
        }
        if (convert) {
            out.append(b.substr(0, num_start));
            out += number_text(value / root);
            out += "rem";
        } else {
            out.append(b);
            out += "px";
        }
        prev = at + 2;
    }
    out.append(text.substr(prev));
}

}  // namespace

std::string px_to_rem_text(std::string_view text, double root) {
    std::string out;
    out.reserve(text.size());
    append_px_to_rem(out, text, root);
    return out;
}

std::string code_px_to_rem(std::string_view code, double root) {
    std::string out;
    out.reserve(code.size());
    // The one state carried over line ends. A string is taken to end with its line at the latest.
    bool in_comment = false;
    std::size_t line_start = 0;
    while (line_start < code.size()) {
        std::size_t lf = code.find('\n', line_start);
        const std::size_t line_end = lf == std::string_view::npos ? code.size() : lf + 1;
        const std::string_view line = code.substr(line_start, line_end - line_start);
        line_start = line_end;
        if (!in_comment) {
            const std::size_t first = line.find_first_not_of(" \t\r\n");
            if (first != std::string_view::npos && line[first] == '<') {
                out.append(line);
                continue;
            }
        }
        // `i` scans ahead while `plain` marks the start of the text not yet written. Each branch
        // that copies something itself must flush first and then move both past it, or text would
        // be lost or doubled.
        std::size_t i = 0, plain = 0;
        auto flush = [&](std::size_t to) {
            if (to > plain) append_px_to_rem(out, line.substr(plain, to - plain), root);
        };
        while (i < line.size()) {
            if (in_comment) {
                const std::size_t end = line.find("*/", i);
                const std::size_t stop = end == std::string_view::npos ? line.size() : end + 2;
                out.append(line.substr(i, stop - i));
                if (end != std::string_view::npos) in_comment = false;
                i = plain = stop;
                continue;
            }
            // Only a quote or a slash can start what is left alone.
            while (i < line.size() && line[i] != '"' && line[i] != '/')
                ++i;
            if (i == line.size()) break;
            if (line[i] == '"') {
                flush(i);
                std::size_t j = i + 1;
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string. That can step past the end of the line, which the min below
                // corrects.
                while (j < line.size() && line[j] != '"' && line[j] != '\n') {
                    if (line[j] == '\\') ++j;
                    ++j;
                }
                if (j < line.size() && line[j] == '"') ++j;
                j = std::min(j, line.size());
                out.append(line.substr(i, j - i));
                i = plain = j;
                continue;
            }
            if (line.compare(i, 2, "/*") == 0) {
                flush(i);
                in_comment = true;
                // Writes nothing yet: the next turn of the loop copies the comment from its
                // opening on.
                plain = i;
                continue;
            }
            // A slash that opens no block comment is plain text. Line comments are therefore
            // rewritten too: with a root of 16, "// 16px" becomes "// 1rem".
            ++i;
        }
        flush(line.size());
    }
    return out;
}

std::string cap_layer_code(std::string code, CodeLanguage language, std::size_t limit) {
    if (code.size() <= limit) return code;
    // Looks for the last line end within the limit. With a limit of 10, "abcd\nefghijk" is cut to
    // "abcd\n"; with no line end in reach nothing but the closing comment is left. That comment
    // comes on top of the limit.
    const std::size_t cut = code.rfind('\n', limit - 1);
    code.resize(cut == std::string::npos ? 0 : cut + 1);
    switch (language) {
        case CodeLanguage::Css:
            code += "/* \u2026 (cut at 16 MB) */\n";
            break;
        case CodeLanguage::Html:
            code += "<!-- \u2026 (cut at 16 MB) -->\n";
            break;
        default:
            code += "// \u2026 (cut at 16 MB)\n";
    }
    return code;
}

std::string component_layer_code(const model::Document& doc, model::NodeId layer, CodeLanguage language) {
    const model::Node* n = doc.nodes.find(layer);
    if (!n) return {};
    // A connected snippet replaces all that follows, the component's definition included.
    if (auto connected = connected_layer_snippet(doc, layer, language)) return *connected;
    std::optional<ComponentCodeModel> model;
    if (auto component = resolve_code_component(doc, layer)) model = component_code_model(doc, *component);
    if (model && model::is_kind<model::Instance>(n->kind))
        return instance_usage(doc, layer, language, 0).value_or(std::string()) + "\n" +
               component_definition(doc, *model, language);
    if (model) return component_definition(doc, *model, language);
    if (language == CodeLanguage::SwiftUI || language == CodeLanguage::Compose) {
        std::string out;
        // Without a component there are no props to refer to, hence the empty component and the
        // null prop list.
        const LayerCodeContext ctx{&doc, std::nullopt, nullptr, 0};
        if (language == CodeLanguage::SwiftUI)
            swiftui_layer_with_visibility(ctx, layer, 0, out);
        else
            compose_layer_with_visibility(ctx, layer, 0, out);
        return out;
    }
    const ComponentCodeModel plain = plain_layer_code_model(doc, layer);
    return language == CodeLanguage::Leptos ? leptos_component_definition(doc, plain)
                                            : react_component_definition(doc, plain);
}

std::string layer_code(const model::Document& doc, model::NodeId layer, CodeLanguage language) {
    const model::Node* n = doc.nodes.find(layer);
    if (!n) return {};
    if (language == CodeLanguage::Css) {
        std::string name = n->name;
        for (std::size_t p; (p = name.find("*/")) != std::string::npos;)
            name.replace(p, 2, "* /");
        // The list can be dropped because each var() carries its literal as fallback, so the
        // declarations also work without a :root block.
        CssCustomProperties discarded;
        return "/* " + name + " */\n" +
               css_layout_code(doc, *n, discarded, css_hugs(*n, true), css_hugs(*n, false));
    }
    if (language == CodeLanguage::Html) {
        MarkupWriter w;
        w.document = &doc;
        w.language = CodeLanguage::Html;
        // Has to run first: it fills the rules, custom properties and stylesheet that are read
        // below.
        emit_node_markup(w, layer, "", 0);
        // The reset is built from the class of the first rule and stands before the stylesheet, so
        // that a later rule of equal specificity overrides it.
        const std::string reset =
            w.rules.empty() ? std::string() : css_reset_rules(w.rules.front().class_name);
        return w.markup + "\n<style>\n" + reset + css_root_block(w.custom_properties) + w.stylesheet +
               "</style>\n";
    }
    return component_layer_code(doc, layer, language);
}

}  // namespace brendosta::engine
