// Fuzzed layer trees through every code writer: brackets balance outside string literals and comments,
// React text holds no raw "{" or "<", and no line is indented past the depth limit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/dev/code_languages.h"
#include "engine/dev/layer_code.h"
#include "engine/dev/markup_writer.h"
#include "fuzz/fuzz_check.h"
#include "model/tree.h"

using namespace brendosta;

namespace {

// Builds a small document from the input bytes, then writes its first added layer in each code
// language and checks the resulting text. Bytes hands out the input and answers 0 once it is
// spent, so building the tree can't read past the data. Every new layer hangs under the page or a
// layer made earlier, so trees can grow both deep and wide. balanced checks the brackets, on React
// code after without_text has blanked its paragraphs; the line scan that follows checks the
// indentation and the escapes in those paragraphs.
struct Bytes {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t next() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    // Takes up to 11 bytes and stops early at the end of the input. The bytes are raw, so names
    // and text can hold quotes, brackets, line breaks, NULs or invalid UTF-8.
    std::string text() {
        const std::size_t len = next() % 12;
        std::string out;
        for (std::size_t i = 0; i < len && n > 0; ++i)
            out += static_cast<char>(next());
        return out;
    }
    // Byte 0 gives -96, 64 gives 0 and 253 gives 283.5; 254 and 255 give NaN and infinity. A spent
    // input therefore yields -96 for every number.
    double number() {
        const std::uint8_t b = next();
        if (b == 255) return std::numeric_limits<double>::infinity();
        if (b == 254) return std::numeric_limits<double>::quiet_NaN();
        return (static_cast<int>(b) - 64) * 1.5;
    }
};

// Counts () [] {} outside "..." literals and comments ("//" lines; "/* */"). For JSX only braces count,
// and literals and comments only inside them; the caller blanks its text elements first (their escapes
// are checked apart).
bool balanced(std::string_view code, bool line_comments, bool jsx) {
    // One counter per bracket kind, so counts are checked but not nesting: "([)]" passes, while
    // "}{" fails because a counter drops below zero.
    long depth[3] = {0, 0, 0};
    bool in_block = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (in_block) {
            if (c == '*' && i + 1 < code.size() && code[i + 1] == '/') {
                in_block = false;
                ++i;
            }
            continue;
        }
        // In JSX, a quote or slash outside braces is markup or plain text and must not open a
        // literal or comment that would swallow later braces.
        const bool code_here = !jsx || depth[2] > 0;
        if (code_here && c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
            in_block = true;
            ++i;
            continue;
        }
        if (code_here && line_comments && c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
            while (i < code.size() && code[i] != '\n')
                ++i;
            continue;
        }
        if (code_here && c == '"') {
            // A backslash skips the next character, so an escaped quote doesn't end the literal. A
            // bare line break does end it, so brackets on the following lines are counted again.
            for (++i; i < code.size() && code[i] != '"' && code[i] != '\n'; ++i)
                if (code[i] == '\\') ++i;
            continue;
        }
        const char* opens = "([{";
        const char* closes = ")]}";
        for (int k = jsx ? 2 : 0; k < 3; ++k) {
            if (c == opens[k]) ++depth[k];
            if (c == closes[k] && --depth[k] < 0) return false;
        }
    }
    return depth[0] == 0 && depth[1] == 0 && depth[2] == 0 && !in_block;
}

// JSX with the contents of its one-line text elements removed.
std::string without_text(std::string_view code) {
    std::string out;
    for (std::size_t s = 0; s < code.size();) {
        std::size_t e = code.find('\n', s);
        if (e == std::string::npos) e = code.size();
        std::string_view line = code.substr(s, e - s);
        const std::size_t open = line.find("<p ");
        // Only a paragraph that opens and closes on one line is blanked; braces up to its first
        // '>' are still counted.
        if (open != std::string_view::npos && line.ends_with("</p>")) {
            const std::size_t gt = line.find('>', open);
            out.append(line.substr(0, gt + 1));
            out += "</p>";
        } else {
            out.append(line);
        }
        out += '\n';
        s = e + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in{data, size};
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "P");
    std::vector<model::NodeId> layers = {page};
    for (int i = 0; i < 48 && in.n > 0; ++i) {
        // One byte sets both kind and options: 40 is 4 modulo 6, a Component, and its bits 8 and
        // 32 add auto layout and an opacity.
        const std::uint8_t op = in.next();
        const model::NodeId parent = layers[in.next() % layers.size()];
        model::NodeKind kind;
        switch (op % 6) {
            case 0:
                kind = model::Frame{};
                break;
            case 1:
                kind = model::Rectangle{};
                break;
            case 2:
                kind = model::Ellipse{};
                break;
            case 3: {
                model::TextData t;
                t.characters = in.text();
                kind = model::Text(std::move(t));
                break;
            }
            case 4:
                kind = model::Component{};
                break;
            default:
                kind = model::Vector{};
                break;
        }
        auto id = model::add_new_node(doc, parent, std::move(kind), in.text(), in.number(), in.number(),
                                      in.number(), in.number());
        if (!id) continue;
        model::Node& n = *model::node_mut(doc, *id);
        if (op & 8) n.layout = model::AutoLayout{};
        if (op & 16) n.corners.radii = {in.number(), in.number(), in.number(), in.number()};
        // Ranges from -0.96 to 2.835, plus infinity and NaN, so the writers also meet opacities
        // outside 0 to 1.
        if (op & 32) n.opacity = static_cast<float>(in.number() / 100);
        if (op & 64) n.transform = geom::Affine::rotate(in.number());
        if (op & 128) n.visible = false;
        layers.push_back(*id);
    }
    // The first added layer, or the page if none was added. Layers put straight on the page after
    // it are its siblings and lie outside this root.
    const model::NodeId root = layers.size() > 1 ? layers[1] : page;
    for (std::size_t l = 0; l < engine::kCodeLanguageIds.size(); ++l) {
        const auto language = static_cast<engine::CodeLanguage>(l);
        const std::string code = engine::layer_code(doc, root, language);
        const bool native =
            language == engine::CodeLanguage::SwiftUI || language == engine::CodeLanguage::Compose;
        if (language != engine::CodeLanguage::Html)
            FUZZ_CHECK(balanced(language == engine::CodeLanguage::React ? without_text(code) : code,
                                native || language == engine::CodeLanguage::Leptos,
                                language == engine::CodeLanguage::React),
                       "brackets balance");
        const std::size_t unit = language == engine::CodeLanguage::React ? 2 : 4;
        for (std::size_t s = 0; s < code.size();) {
            std::size_t e = code.find('\n', s);
            if (e == std::string::npos) e = code.size();
            const std::string_view line(code.data() + s, e - s);
            const std::size_t indent = line.find_first_not_of(' ');
            if (indent != std::string_view::npos)
                FUZZ_CHECK(indent <= (engine::kMaxCodeDepthBelowBase + 8) * unit, "depth cap holds");
            if (language == engine::CodeLanguage::React && line.find("<p ") != std::string_view::npos &&
                line.ends_with("</p>")) {
                // Plain layers bind no property: braces and line breaks appear only in their escaped forms.
                std::string body(line.substr(line.find('>') + 1, line.size() - line.find('>') - 5));
                // Strips the escaped forms one kind at a time until none is left, so a brace or
                // '<' that remains was written raw: a{"{"}b shrinks to ab and passes, while a{b
                // fails.
                for (std::string_view token : {"{\"{\"}", "{\"}\"}", "<br />"})
                    for (std::size_t k; (k = body.find(token)) != std::string::npos;)
                        body.erase(k, token.size());
                FUZZ_CHECK(body.find_first_of("{}<") == std::string::npos, "no raw { or < in React text");
            }
            s = e + 1;
        }
    }
    return 0;
}
