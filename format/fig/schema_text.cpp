/*
 * Turns schema text, one definition per line, into a KiwiSchema. Lines are first cut into tokens
 * and blank ones dropped, then names are mapped to the index of their line, and only then are the
 * definitions built, so a field may use a type defined further down. Each kept line either adds
 * one definition or ends the parse, so an index into the kept lines is also an index into the
 * definitions. The first error ends the parse and comes back as text.
 */
#include <map>

#include "base/unicode.h"
#include "format/fig/kiwi.h"

namespace brendosta::format::fig {

namespace {

std::vector<std::string_view> tokens_of(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    std::optional<std::size_t> start;
    while (pos < line.size()) {
        // next_char moves pos past the character, so its first byte is remembered: a token must
        // end before a space of several bytes, not inside it.
        const std::size_t at = pos;
        auto c = base::next_char(line, pos);
        const bool space = c && base::is_white_space(*c);
        if (space && start) {
            out.push_back(line.substr(*start, at - *start));
            start.reset();
        } else if (!space && !start) {
            start = at;
        }
    }
    if (start) out.push_back(line.substr(*start));
    return out;
}

std::string_view trim_spaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Decimal digits after at most one plus sign, from 0 to 4294967295; a minus sign, a space or an
// empty text gives none.
std::optional<std::uint32_t> parse_number(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked at each digit, so v is under 2^32 before the next multiplication and the 64-bit
        // sum cannot overflow, however many digits follow.
        if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

// "name" or "name=number"; the number when given, else `fallback`.
std::optional<std::pair<std::string, std::uint32_t>> name_and_number(std::string_view text,
                                                                     std::uint32_t fallback) {
    // `A=5` gives A and 5; `A=` gives none, since parse_number refuses an empty text.
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return std::pair{std::string(text), fallback};
    auto n = parse_number(text.substr(eq + 1));
    if (!n) return std::nullopt;
    return std::pair{std::string(text.substr(0, eq)), *n};
}

struct Line {
    std::vector<std::string_view> tokens;
};

}  // namespace

tl::expected<KiwiSchema, std::string> parse_schema_text(std::string_view text) {
    std::vector<Line> lines;
    for (std::size_t start = 0; start <= text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r' && end < text.size()) line.remove_suffix(1);
        auto tokens = tokens_of(line);
        if (!tokens.empty()) lines.push_back({std::move(tokens)});
        start = end + 1;
    }
    std::map<std::string_view, std::uint32_t, std::less<>> by_name;
    // try_emplace keeps the first line of a repeated name, so fields naming it refer to that one.
    for (std::uint32_t i = 0; i < lines.size(); ++i)
        if (lines[i].tokens.size() >= 2) by_name.try_emplace(lines[i].tokens[1], i);

    static const std::map<std::string_view, KiwiType, std::less<>> kBuiltIn = {
        {"bool", KiwiType::Bool},   {"byte", KiwiType::Byte},    {"int", KiwiType::Int},
        {"uint", KiwiType::Uint},   {"float", KiwiType::Float},  {"string", KiwiType::Str},
        {"int64", KiwiType::Int64}, {"uint64", KiwiType::Uint64}};

    KiwiSchema schema;
    schema.definitions.reserve(lines.size());
    for (const auto& line : lines) {
        const auto& tok = line.tokens;
        if (tok.size() < 2)
            return tl::unexpected(std::string("schema text: a definition needs a kind and a name"));
        KiwiDefinition def;
        def.name = std::string(tok[1]);
        if (tok[0] == "enum") {
            def.kind = DefinitionKind::Enum;
            for (std::size_t i = 2; i < tok.size(); ++i) {
                // The default is the entry's place, not the previous value plus one: `enum E A B=5
                // C` gives 0, 5 and 2.
                auto entry = name_and_number(tok[i], static_cast<std::uint32_t>(i - 2));
                if (!entry) return tl::unexpected("schema text: bad number in `" + std::string(tok[i]) + "`");
                def.fields.push_back(KiwiField{std::nullopt, std::move(entry->first), entry->second, false});
            }
        } else if (tok[0] == "struct" || tok[0] == "message") {
            def.kind = tok[0] == "struct" ? DefinitionKind::Struct : DefinitionKind::Message;
            // Fields are parted by commas, not by spaces, so the tokens are joined again with
            // single spaces and cut anew: `int a , uint b=4` gives `int a` and `uint b=4` after
            // trimming.
            std::string joined;
            for (std::size_t i = 2; i < tok.size(); ++i) {
                if (i > 2) joined += ' ';
                joined += tok[i];
            }
            std::uint32_t position = 0;
            // With no fields, or after a closing comma, an empty piece is left and is refused as a
            // bad field.
            for (std::size_t start = 0; start <= joined.size();) {
                auto end = joined.find(',', start);
                if (end == std::string::npos) end = joined.size();
                const std::string_view piece =
                    trim_spaces(std::string_view(joined).substr(start, end - start));
                start = end + 1;
                // Counted before use, so a first field without a number gets 1, while an enum
                // starts at 0. A number given to one field does not shift the later ones.
                ++position;
                const auto space = piece.find(' ');
                if (space == std::string_view::npos)
                    return tl::unexpected("schema text: bad field `" + std::string(piece) + "` in " +
                                          def.name);
                std::string_view type = piece.substr(0, space);
                const std::string_view rest = trim_spaces(piece.substr(space + 1));
                KiwiField field;
                if (type.size() >= 2 && type.ends_with("[]")) {
                    field.is_array = true;
                    while (type.ends_with("[]"))
                        type.remove_suffix(2);
                }
                // Built-in names are looked up first, so a definition called `int` cannot be
                // reached by a field.
                if (auto b = kBuiltIn.find(type); b != kBuiltIn.end()) {
                    field.type = KiwiFieldType{b->second, 0};
                } else if (auto d = by_name.find(type); d != by_name.end()) {
                    field.type = KiwiFieldType{KiwiType::Def, d->second};
                } else {
                    return tl::unexpected("schema text: unknown type " + std::string(type));
                }
                auto named = name_and_number(rest, position);
                if (!named) return tl::unexpected("schema text: bad number in `" + std::string(rest) + "`");
                field.name = std::move(named->first);
                field.value = named->second;
                def.fields.push_back(std::move(field));
            }
        } else {
            return tl::unexpected("schema text: unknown kind " + std::string(tok[0]));
        }
        schema.definitions.push_back(std::move(def));
    }
    schema.reindex();
    return schema;
}

}  // namespace brendosta::format::fig
