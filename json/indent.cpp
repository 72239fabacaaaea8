/*
 * Re-indents JSON text by moving a byte index over it and copying tokens to an output string. Each
 * reading method takes the index where its part starts and returns the one after it, or nothing,
 * and a failure at any level abandons the whole result. Arrays are written while they are read; an
 * object is first scanned with `skip_value` to find its members and then written member by member,
 * so the text of nested objects is gone over once more for each object around it.
 */
#include "json/indent.h"

#include <algorithm>
#include <vector>

#include "json/json_type.h"

namespace brendosta::json {

namespace {

// Containers open at once. `value`, `array` and `object` call each other, so this also bounds the
// call stack: the outermost container has depth 0, and one at depth 1000 is refused.
constexpr std::size_t kMaxDepth = 1000;

bool is_space(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Good for one `run`, which moves the output away; the text and the indent are views and must
// outlive it.
class Indenter {
  public:
    Indenter(std::string_view text, std::string_view indent, MemberOrder order)
        : text_(text), indent_(indent), order_(order) {
        out_.reserve(text.size() + text.size() / 2);
    }

    std::optional<std::string> run() {
        std::size_t i = skip(0);
        // `value` reads its first byte unchecked, so blank text has to stop here.
        if (i >= text_.size()) return std::nullopt;
        auto end = value(i, 0);
        if (!end || skip(*end) != text_.size()) return std::nullopt;
        return std::move(out_);
    }

  private:
    struct Member {
        std::string key;  // decoded, for ordering
        std::size_t key_at;
        std::size_t key_end;
        std::size_t value_at;
    };

    std::size_t skip(std::size_t i) const {
        while (i < text_.size() && is_space(text_[i]))
            ++i;
        return i;
    }

    // The first byte after the string whose opening quote is at `i`.
    std::optional<std::size_t> string_end(std::size_t i) const {
        for (++i; i < text_.size(); ++i) {
            if (text_[i] == '\\') {
                // The byte after a backslash cannot close the string. A backslash at the very end
                // moves `i` past the size, which ends the loop as unterminated.
                ++i;
            } else if (text_[i] == '"') {
                return i + 1;
            }
        }
        return std::nullopt;
    }

    void newline(std::size_t depth) {
        out_ += '\n';
        for (std::size_t d = 0; d < depth; ++d)
            out_ += indent_;
    }

    // A literal or a number runs over letters, digits, '+', '-' and '.': anything else ends it, so a stray
    // byte or quote inside one makes the text no JSON rather than a token that reads differently later.
    std::size_t scalar_end(std::size_t i) const {
        while (i < text_.size()) {
            const char c = text_[i];
            const bool part = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                              c == '+' || c == '-' || c == '.';
            if (!part) break;
            ++i;
        }
        return i;
    }

    // Writes the value at `i` (a token start); returns the byte after it.
    std::optional<std::size_t> value(std::size_t i, std::size_t depth) {
        const char c = text_[i];
        if ((c == '[' || c == '{') && depth >= kMaxDepth) return std::nullopt;
        if (c == '"') {
            auto end = string_end(i);
            if (end) out_.append(text_.substr(i, *end - i));
            return end;
        }
        if (c == '[') return array(i, depth);
        if (c == '{') return object(i, depth);
        const std::size_t end = scalar_end(i);
        // No scalar byte at all, as for the `]` in `[1,]`, which is how a trailing comma is
        // refused.
        if (end == i) return std::nullopt;
        out_.append(text_.substr(i, end - i));
        return end;
    }

    std::optional<std::size_t> array(std::size_t i, std::size_t depth) {
        i = skip(i + 1);
        if (i < text_.size() && text_[i] == ']') {
            out_ += "[]";
            return i + 1;
        }
        out_ += '[';
        for (bool first = true;; first = false) {
            if (!first) out_ += ',';
            newline(depth + 1);
            if (i >= text_.size()) return std::nullopt;
            auto end = value(i, depth + 1);
            if (!end) return std::nullopt;
            i = skip(*end);
            if (i >= text_.size()) return std::nullopt;
            if (text_[i] == ']') break;
            if (text_[i] != ',') return std::nullopt;
            i = skip(i + 1);
        }
        newline(depth);
        out_ += ']';
        return i + 1;
    }

    std::optional<std::size_t> object(std::size_t i, std::size_t depth) {
        i = skip(i + 1);
        if (i < text_.size() && text_[i] == '}') {
            out_ += "{}";
            return i + 1;
        }
        // Members are found first (values skipped without writing), then written in order.
        std::vector<Member> members;
        std::size_t close = 0;
        for (;;) {
            // Reached again after each comma, so `{"a":1,}` fails on the closing brace.
            if (i >= text_.size() || text_[i] != '"') return std::nullopt;
            auto key_end = string_end(i);
            if (!key_end) return std::nullopt;
            std::size_t colon = skip(*key_end);
            if (colon >= text_.size() || text_[colon] != ':') return std::nullopt;
            std::size_t at = skip(colon + 1);
            auto end = skip_value(at, depth + 1);
            if (!end) return std::nullopt;
            members.push_back({decoded_key(i, *key_end), i, *key_end, at});
            i = skip(*end);
            if (i >= text_.size()) return std::nullopt;
            if (text_[i] == '}') {
                close = i;
                break;
            }
            if (text_[i] != ',') return std::nullopt;
            i = skip(i + 1);
        }
        // Stable, so repeated keys are all kept in their written order: b:1, a:2, a:3 becomes a:2,
        // a:3, b:1.
        if (order_ == MemberOrder::by_key)
            std::stable_sort(members.begin(), members.end(),
                             [](const Member& a, const Member& b) { return a.key < b.key; });
        out_ += '{';
        bool first = true;
        for (const Member& m : members) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            // Written from the source bytes, since the decoded key is for comparison only and
            // would lose its escapes.
            out_.append(text_.substr(m.key_at, m.key_end - m.key_at));
            out_ += ": ";
            // The first pass only counted brackets, so a value such as `[1}` gets this far and is
            // refused here.
            if (!value(m.value_at, depth + 1)) return std::nullopt;
        }
        newline(depth);
        out_ += '}';
        // After sorting, the last value written need not be the last in the text, so the end comes
        // from the first pass.
        return close + 1;
    }

    // The byte after the value at `i`, without writing it.
    std::optional<std::size_t> skip_value(std::size_t i, std::size_t depth) const {
        if (i >= text_.size()) return std::nullopt;
        if (text_[i] == '"') return string_end(i);
        if (text_[i] != '[' && text_[i] != '{') {
            const std::size_t end = scalar_end(i);
            return end == i ? std::nullopt : std::optional(end);
        }
        std::size_t open = 0;
        for (; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == '"') {
                auto end = string_end(i);
                if (!end) return std::nullopt;
                // The loop adds one, so step back to the closing quote.
                i = *end - 1;
            } else if (c == '[' || c == '{') {
                // Same limit as in `value`: at depth 999 the first bracket gives 1000 and passes,
                // a second gives 1001 and fails.
                if (++open + depth > kMaxDepth) return std::nullopt;
            } else if (c == ']' || c == '}') {
                if (--open == 0) return i + 1;
            }
        }
        return std::nullopt;
    }

    std::string decoded_key(std::size_t at, std::size_t end) const {
        std::string_view raw = text_.substr(at + 1, end - at - 2);
        if (order_ == MemberOrder::as_written) return {};
        if (raw.find('\\') == std::string_view::npos) return std::string(raw);
        // Parsing with exceptions off turns a bad escape into a discarded value, so the raw bytes
        // serve as the key instead.
        auto parsed = brendosta::json::Json::parse(text_.substr(at, end - at), nullptr, false);
        return parsed.is_string() ? parsed.get<std::string>() : std::string(raw);
    }

    std::string_view text_;
    std::string_view indent_;
    MemberOrder order_;
    std::string out_;
};

}  // namespace

std::optional<std::string> indent_json_text(std::string_view text, std::string_view indent,
                                            MemberOrder order) {
    return Indenter(text, indent, order).run();
}

}  // namespace brendosta::json
