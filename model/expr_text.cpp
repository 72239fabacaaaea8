// The expression language as text: the parser and the display text that reads back through it.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/unicode.h"
#include "model/expr.h"

namespace brendosta::model {

namespace {

using Chars = std::u32string;
using Parsed = base::Result<Expr, ExprParseError>;

// The or, and, sum and product levels stop at this nesting counter, the not level and primaries one below.
constexpr int kNestLimit = 256;

bool is_space(char32_t c) {
    return base::is_white_space(c);
}

bool is_word(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    // Beyond ASCII, letters and numbers of other scripts extend a word too, so a name such as
    // `Größe` has no word boundary inside it.
    return base::is_alphabetic(c) || base::is_numeric(c);
}

bool is_digit(char32_t c) {
    return c >= '0' && c <= '9';
}

bool is_hex_digit(char32_t c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Full lower-case mapping of one character equals the (lower-case ASCII) keyword letter.
bool lowers_to(char32_t c, char letter) {
    // ASCII is settled by arithmetic, without building a string. Any other character has to lower
    // to exactly one byte equal to the letter; a mapping that yields several bytes never matches.
    if (c < 0x80) return (c >= 'A' && c <= 'Z' ? c + 32 : c) == static_cast<char32_t>(letter);
    std::string utf8;
    base::append_utf8(utf8, c);
    const std::string lower = base::to_lower(utf8);
    return lower.size() == 1 && lower[0] == letter;
}

std::string to_utf8(char32_t c) {
    std::string out;
    base::append_utf8(out, c);
    return out;
}

// The range is half-open. `begin` must not lie past the end of `chars`, because `substr` throws
// there; an `end` equal to `begin` gives an empty string.
std::string to_utf8(const Chars& chars, std::size_t begin, std::size_t end) {
    return base::encode_utf8(std::u32string_view(chars).substr(begin, end - begin));
}

// The result is a view into the caller's characters and is valid only as long as they are.
std::u32string_view trim(std::u32string_view s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

Expr value_expr(VariableValue value) {
    return Expr{ValueExpr{std::move(value)}};
}

Expr op_expr(ExprOp op, std::vector<Expr> args) {
    return Expr{OpExpr{op, std::move(args)}};
}

// Variable names and ids, longest first; among equal lengths list order, a name before its id.
class NameTable {
  public:
    // The entries copy their characters but keep the ids as views into `vars`, so `vars` must
    // outlive the table and stay unmodified while it is used.
    explicit NameTable(const Variables& vars) {
        entries_.reserve(vars.variables.size() * 2);
        for (const Variable& variable : vars.variables) {
            // Empty names and ids are left out: an entry without characters has no first character
            // to file it under, and it would match everywhere with length zero.
            if (!variable.name.empty()) entries_.push_back({base::decode_utf8(variable.name), variable.id});
            if (!variable.id.empty()) entries_.push_back({base::decode_utf8(variable.id), variable.id});
        }
        // The sort has to be stable. Equal lengths then stay in the order they were pushed, which
        // decides which variable wins when two share a name.
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& x, const Entry& y) { return x.chars.size() > y.chars.size(); });
        // Indexes are filed in sorted order, so each bucket is also longest first and `match` can
        // return its first hit.
        for (std::uint32_t i = 0; i < entries_.size(); ++i)
            by_first_[entries_[i].chars.front()].push_back(i);
    }

    struct Match {
        std::size_t length = 0;
        std::string_view id;
    };

    // Finds the longest name or id that starts exactly at `pos`, comparing case-sensitively. With
    // variables `Size` and `Size Large`, the text `Size Large` gives the second one, with length
    // 10.
    std::optional<Match> match(const Chars& text, std::size_t pos) const {
        if (pos >= text.size()) return std::nullopt;
        auto bucket = by_first_.find(text[pos]);
        if (bucket == by_first_.end()) return std::nullopt;
        for (std::uint32_t i : bucket->second) {
            const Entry& entry = entries_[i];
            const std::size_t n = entry.chars.size();
            if (text.size() - pos < n || text.compare(pos, n, entry.chars) != 0) continue;
            // An entry that ends in a word character must not stop in the middle of a word: `Gap`
            // is passed over in `Gaps`. The loop goes on, as a shorter entry may still fit. An
            // entry ending in a symbol, such as `50%`, needs no boundary.
            if (is_word(entry.chars.back()) && pos + n < text.size() && is_word(text[pos + n])) continue;
            return Match{n, entry.id};
        }
        return std::nullopt;
    }

  private:
    struct Entry {
        Chars chars;
        std::string_view id;
    };
    std::vector<Entry> entries_;
    std::unordered_map<char32_t, std::vector<std::uint32_t>> by_first_;
};

class Parser {
  public:
    // All three arguments are held by reference and must outlive the parser.
    Parser(const Chars& text, const Variables& vars, const NameTable& names)
        : text_(text), vars_(vars), names_(names) {}

    // Runs the grammar once from the loosest level and then insists that nothing but white space
    // is left. The length is tested here as well as in `parse_expr` because the printer also gets
    // here, through `parse_with`, with a variable's name as the text.
    Parsed parse() {
        if (text_.size() > kExprMaxChars)
            return fail(fmt::format("Keep expressions under {} characters", kExprMaxChars), 0);
        skip_space();
        if (at_end()) return fail("Type an expression", 0);
        Parsed expr = parse_or(0);
        if (!expr) return expr;
        skip_space();
        if (at_end()) return expr;
        const char32_t c = text_[pos_];
        if (c == ')') return fail("Unexpected ): there's no ( to close", pos_);
        // A leftover word means two operands stand side by side. For `1 2` the number 1 is read,
        // the run is `2`, and the error points at position 2.
        if (std::string run = word_run(pos_); !run.empty())
            return fail(fmt::format("Add an operator before `{}`", run), pos_);
        return fail(fmt::format("Unexpected {}", to_utf8(c)), pos_);
    }

  private:
    // Positions count decoded characters, not UTF-8 bytes, since `pos_` indexes the decoded text.
    static tl::unexpected<ExprParseError> fail(std::string message, std::size_t position) {
        return tl::unexpected(ExprParseError{std::move(message), position});
    }
    tl::unexpected<ExprParseError> too_deep() const {
        return fail("The expression is nested too deeply", pos_);
    }

    bool at_end() const { return pos_ >= text_.size(); }

    void skip_space() {
        while (pos_ < text_.size() && is_space(text_[pos_]))
            ++pos_;
    }

    // Looks ahead without moving `pos_`, so a caller can decide whether what follows belongs to it
    // before consuming the white space.
    std::size_t after_space(std::size_t p) const {
        while (p < text_.size() && is_space(text_[p]))
            ++p;
        return p;
    }

    // A `p` past the end gives false. The clamp keeps the unsigned subtraction from wrapping
    // around, and the size test comes first because `compare` throws for a start beyond the end.
    bool symbol_at(std::size_t p, std::u32string_view symbol) const {
        return text_.size() - std::min(p, text_.size()) >= symbol.size() &&
               text_.compare(p, symbol.size(), symbol) == 0;
    }

    // Matches in any letter case, and the keyword must end where the word ends: `order` does not
    // start with the operator `or`. The left side is not checked, so `1or 2` reads as `1 or 2`.
    bool keyword_at(std::size_t p, std::string_view keyword) const {
        if (text_.size() - std::min(p, text_.size()) < keyword.size()) return false;
        for (std::size_t i = 0; i < keyword.size(); ++i)
            if (!lowers_to(text_[p + i], keyword[i])) return false;
        const std::size_t after = p + keyword.size();
        return after >= text_.size() || !is_word(text_[after]);
    }

    // Gives an empty string when no word starts at `p`; the error paths use that to tell a stray
    // word from a stray symbol.
    std::string word_run(std::size_t p) const {
        std::size_t end = p;
        while (end < text_.size() && is_word(text_[end]))
            ++end;
        return to_utf8(text_, p, end);
    }

    // Operands joined by one operator into one operation over all of them.
    template <class Operand, class Matcher>
    Parsed parse_list(int depth, ExprOp op, Operand operand, Matcher matcher) {
        // Shared by the `or` and `and` levels. `a or b or c` becomes one operation with three
        // arguments, not a nested pair. With no operator the single operand is handed up as it is,
        // so an unused level adds no node to the tree.
        if (depth >= kNestLimit) return too_deep();
        Parsed first = (this->*operand)(depth + 1);
        if (!first) return first;
        std::vector<Expr> args;
        for (;;) {
            skip_space();
            const std::size_t length = (this->*matcher)();
            if (length == 0) break;
            pos_ += length;
            // The first operand is moved out only once an operator has been seen. Until then
            // `first` has to stay whole, because it is what gets returned when the list turns out
            // to have one operand.
            if (args.empty()) args.push_back(std::move(*first));
            Parsed next = (this->*operand)(depth + 1);
            if (!next) return next;
            args.push_back(std::move(*next));
        }
        if (args.empty()) return first;
        return op_expr(op, std::move(args));
    }

    std::size_t match_or() const {
        if (keyword_at(pos_, "or")) return 2;
        return symbol_at(pos_, U"||") ? 2 : 0;
    }
    std::size_t match_and() const {
        if (keyword_at(pos_, "and")) return 3;
        return symbol_at(pos_, U"&&") ? 2 : 0;
    }

    // Precedence is the chain of calls: or, and, not, comparison, sum, product, unary minus,
    // primary. From `parse_or(0)` a primary is reached at counter 6, and a parenthesis there
    // starts `parse_or(8)`, so each pair costs 8. The 32nd nested pair would start at 256 and is
    // refused.
    Parsed parse_or(int depth) {
        return parse_list(depth, ExprOp::or_, &Parser::parse_and, &Parser::match_or);
    }
    Parsed parse_and(int depth) {
        return parse_list(depth, ExprOp::and_, &Parser::parse_not, &Parser::match_and);
    }

    Parsed parse_not(int depth) {
        // Each `not` adds one to the counter, much less than a pair of parentheses, so a long run
        // of them still reads.
        if (depth >= kNestLimit - 1) return too_deep();
        skip_space();
        // Names win over the operator: a variable called `not` or `!x` is left for `parse_primary`
        // to read as a reference.
        if (!names_.match(text_, pos_)) {
            std::size_t length = 0;
            // The start of `!=` is not a negation. In `!=a` the text falls through to the
            // comparison level, where the missing left operand is reported as an unexpected `!`.
            if (symbol_at(pos_, U"!") && !symbol_at(pos_ + 1, U"=")) {
                length = 1;
            } else if (keyword_at(pos_, "not")) {
                length = 3;
            }
            if (length > 0) {
                pos_ += length;
                // The operand is another `not` level, which goes on to a whole comparison. So `not
                // a == b` negates the comparison, not `a`.
                Parsed operand = parse_not(depth + 1);
                if (!operand) return operand;
                std::vector<Expr> args;
                args.push_back(std::move(*operand));
                return op_expr(ExprOp::not_, std::move(args));
            }
        }
        return parse_comparison(depth);
    }

    struct Comparison {
        ExprOp op;
        std::size_t length;
    };
    std::optional<Comparison> match_comparison() const {
        static constexpr std::pair<std::u32string_view, ExprOp> kOperators[] = {
            {U"==", ExprOp::equals},         {U"!=", ExprOp::notEqual}, {U"<=", ExprOp::lessOrEqual},
            {U">=", ExprOp::greaterOrEqual}, {U"<", ExprOp::less},      {U">", ExprOp::greater},
            {U"=", ExprOp::equals},
        };
        // The order of the table matters: the two-character operators come before their
        // one-character beginnings. With `<` first, `a <= b` would stop after `<` and find a stray
        // `=`.
        for (const auto& [symbol, op] : kOperators)
            if (symbol_at(pos_, symbol)) return Comparison{op, symbol.size()};
        return std::nullopt;
    }

    // Reads one sum, or sums joined by a comparison. Only equality and inequality may run on: `a
    // == b == c` becomes one operation with three arguments, while `a < b < c` and `a == b != c`
    // are errors.
    Parsed parse_comparison(int depth) {
        Parsed first = parse_sum(depth + 2);
        if (!first) return first;
        skip_space();
        const auto op = match_comparison();
        if (!op) return first;
        pos_ += op->length;
        Parsed second = parse_sum(depth + 2);
        if (!second) return second;
        std::vector<Expr> args;
        args.push_back(std::move(*first));
        args.push_back(std::move(*second));
        const bool chains = op->op == ExprOp::equals || op->op == ExprOp::notEqual;
        for (;;) {
            skip_space();
            const auto more = match_comparison();
            if (!more) break;
            // Comparing the operation rather than the spelling lets `a = b == c` pass, since both
            // signs mean `equals`. The error points at the second operator: position 6 in `a < b <
            // c`.
            if (!chains || more->op != op->op)
                return fail("Compare two values at a time: join comparisons with `and` or `or`", pos_);
            pos_ += more->length;
            Parsed next = parse_sum(depth + 2);
            if (!next) return next;
            args.push_back(std::move(*next));
        }
        return op_expr(op->op, std::move(args));
    }

    // Left-associative: a run of the same operator extends one operation, a change of operator nests.
    template <class Operand>
    Parsed parse_chain(int depth, char32_t first_symbol, ExprOp first_op, char32_t second_symbol,
                       ExprOp second_op, Operand operand) {
        // The loop does not raise the counter as it goes, so a long run of alternating operators
        // reads at one nesting level even though each change of operator makes the tree one
        // deeper.
        if (depth >= kNestLimit) return too_deep();
        Parsed left = (this->*operand)(depth + 1);
        if (!left) return left;
        std::optional<ExprOp> last;
        for (;;) {
            skip_space();
            if (at_end()) break;
            ExprOp op;
            if (text_[pos_] == first_symbol) {
                op = first_op;
            } else if (text_[pos_] == second_symbol) {
                op = second_op;
            } else {
                break;
            }
            ++pos_;
            Parsed right = (this->*operand)(depth + 1);
            if (!right) return right;
            // In `a - b - c + d` the second minus adds `c` to the subtraction, and the plus wraps
            // it: the sum of `a - b - c` and `d`. `last` starts empty, so a first operand that was
            // itself parenthesised is wrapped, never extended: `(a + b) + c` keeps its inner sum.
            // A set `last` also guarantees that `left` holds an `OpExpr`.
            if (last == op) {
                std::get<OpExpr>(left->kind).args.push_back(std::move(*right));
            } else {
                std::vector<Expr> args;
                // The old tree must be moved into the arguments before `left` is overwritten with
                // the operation that contains it.
                args.push_back(std::move(*left));
                args.push_back(std::move(*right));
                *left = op_expr(op, std::move(args));
                last = op;
            }
        }
        return left;
    }

    Parsed parse_sum(int depth) {
        return parse_chain(depth, '+', ExprOp::add, '-', ExprOp::subtract, &Parser::parse_product);
    }
    Parsed parse_product(int depth) {
        return parse_chain(depth, '*', ExprOp::multiply, '/', ExprOp::divide, &Parser::parse_unary);
    }

    Parsed parse_unary(int depth) {
        if (depth >= kNestLimit - 1) return too_deep();
        skip_space();
        // This test also protects `parse_primary`, which reads the character at `pos_` without
        // checking for the end.
        if (at_end()) return fail("Something is missing at the end", text_.size());
        if (text_[pos_] != '-') return parse_primary(depth);
        ++pos_;
        skip_space();
        // A minus before a literal is folded into the number, across white space too: `-5` and `-
        // 5` are both the value -5, not a negation of 5. In `--5` the first minus meets another
        // minus, so the result is a negation of -5.
        if (!at_end() && (is_digit(text_[pos_]) || text_[pos_] == '.')) {
            Parsed literal = parse_number();
            if (!literal) return literal;
            auto& number = std::get<NumberValue>(std::get<ValueExpr>(literal->kind).value);
            number.value = -number.value;
            return literal;
        }
        // Recursing into the unary level lets minus signs repeat, each one adding to the nesting
        // counter.
        Parsed operand = parse_unary(depth + 1);
        if (!operand) return operand;
        std::vector<Expr> args;
        args.push_back(std::move(*operand));
        return op_expr(ExprOp::negate, std::move(args));
    }

    // The order of the tests is part of the language. Quotes, `#`, brackets, digits and `mode(`
    // are tried before names, and names before `true` and `false`. A variable called `2xl`
    // therefore has to be written `{2xl}`, as the bare text starts with the number 2.
    Parsed parse_primary(int depth) {
        const std::size_t p = pos_;
        const char32_t c = text_[p];
        if (c == '"' || c == '\'') {
            auto text = parse_text_literal();
            if (!text) return tl::unexpected(text.error());
            return value_expr(StringValue{std::move(*text)});
        }
        if (c == '#') {
            std::size_t end = p + 1;
            // Takes the whole run of hex digits before looking at its length, so five digits are
            // an error rather than a short colour with something left over.
            while (end < text_.size() && is_hex_digit(text_[end]))
                ++end;
            const std::string run = to_utf8(text_, p + 1, end);
            const std::size_t n = run.size();
            if (n == 3 || n == 4 || n == 6 || n == 8) {
                if (auto colour = hex_to_color(run)) {
                    pos_ = end;
                    return value_expr(ColorValue{*colour});
                }
            }
            return fail(fmt::format("`#{}` isn't a colour (use #RRGGBB)", run), p);
        }
        if (c == '(') {
            ++pos_;
            Parsed inner = parse_or(depth + 2);
            if (!inner) return inner;
            skip_space();
            if (at_end() || text_[pos_] != ')') return fail("Add a closing )", pos_);
            ++pos_;
            // The tree keeps no trace of the parentheses; `print_op` works out afresh where they
            // are needed.
            return inner;
        }
        if (c == '{') {
            // The first closing brace ends the reference and there is no escape, so a name
            // containing one can only be reached by the variable's id.
            const std::size_t close = text_.find(U'}', p + 1);
            if (close == Chars::npos) return fail("Add a closing }", p);
            const auto inside = trim(std::u32string_view(text_).substr(p + 1, close - p - 1));
            const std::string name = base::encode_utf8(inside);
            const Variable* variable = variable_by_id_or_name(vars_, name);
            if (!variable) return fail(fmt::format("No variable `{}`", name), p);
            pos_ = close + 1;
            return reference(variable->id);
        }
        if (is_digit(c) || c == '.') return parse_number();
        if (c == ')') return fail("Unexpected )", p);
        // `mode` is a call only when an opening parenthesis follows, with or without white space
        // between. Otherwise it goes on to the name lookup, and a variable may carry that name.
        if (keyword_at(p, "mode") && after_space(p + 4) < text_.size() && text_[after_space(p + 4)] == '(') {
            pos_ = after_space(p + 4) + 1;
            auto name = parse_bracketed(')', "collection");
            if (!name) return tl::unexpected(name.error());
            const Collection* collection = collection_by_id_or_name(vars_, *name);
            if (!collection) return fail(fmt::format("No variable collection `{}`", *name), p);
            // The tree stores the collection's id, whichever of name and id was typed, so printing
            // looks up the name again.
            return Expr{ModeExpr{collection->id}};
        }
        // Coming before the two keywords, this makes a variable called `true` hide that spelling;
        // `Printer::keyword` picks another one for the same reason.
        if (auto match = names_.match(text_, p)) {
            pos_ += match->length;
            return reference(match->id);
        }
        if (keyword_at(p, "true")) {
            pos_ += 4;
            return value_expr(BooleanValue{true});
        }
        if (keyword_at(p, "false")) {
            pos_ += 5;
            return value_expr(BooleanValue{false});
        }
        if (std::string run = word_run(p); !run.empty()) return fail(fmt::format("No variable `{}`", run), p);
        return fail(fmt::format("Unexpected {}", to_utf8(c)), p);
    }

    // At a quote character: the text up to the same quote, with backslash escapes.
    base::Result<std::string, ExprParseError> parse_text_literal() {
        // `pos_` stays at the opening quote until the closing one is found, and an unclosed text
        // is reported at that opening quote. Line breaks inside the quotes are accepted as they
        // are.
        const std::size_t p = pos_;
        const char32_t quote = text_[p];
        std::string out;
        std::size_t i = p + 1;
        for (;;) {
            if (i >= text_.size()) return fail(fmt::format("Close the text with {}", to_utf8(quote)), p);
            const char32_t c = text_[i];
            if (c == quote) break;
            if (c == '\\') {
                if (i + 1 >= text_.size())
                    return fail(fmt::format("Close the text with {}", to_utf8(quote)), p);
                const char32_t escaped = text_[i + 1];
                // Only `n` has a special meaning after a backslash. Any other character stands for
                // itself, which covers quotes and the backslash, and turns `\t` into a plain `t`.
                base::append_utf8(out, escaped == 'n' ? U'\n' : escaped);
                i += 2;
                continue;
            }
            base::append_utf8(out, c);
            ++i;
        }
        pos_ = i + 1;
        return out;
    }

    Parsed parse_number() {
        const std::size_t p = pos_;
        std::size_t i = p;
        // Points are taken without counting them, so `1.2.3` is refused as one bad number instead
        // of being split into two.
        while (i < text_.size() && (is_digit(text_[i]) || text_[i] == '.'))
            ++i;
        std::string literal = to_utf8(text_, p, i);
        // The exponent is consumed only when a digit really follows it. In `2em` the number is 2
        // and `em` stays in the text; in `1e+5` the sign is taken along.
        if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
            const std::size_t s = i + 1;
            const bool signed_exponent =
                s + 1 < text_.size() && (text_[s] == '+' || text_[s] == '-') && is_digit(text_[s + 1]);
            if (signed_exponent || (s < text_.size() && is_digit(text_[s]))) {
                literal += 'e';
                i = s;
                if (signed_exponent) literal += static_cast<char>(text_[i++]);
                while (i < text_.size() && is_digit(text_[i]))
                    literal += static_cast<char>(text_[i++]);
            }
        }
        pos_ = i;
        // parse_f64 demands a digit in the mantissa and at most one point.
        const auto value = base::parse_f64(literal);
        // A literal too large for a double, such as `1e999`, is refused here, so no infinity gets
        // into a tree.
        if (!value || !std::isfinite(*value)) return fail(fmt::format("`{}` isn't a number", literal), p);
        return value_expr(NumberValue{*value});
    }

    // A reference, with "[mode]" after it when one follows.
    Parsed reference(std::string_view id) {
        // Called with `pos_` just behind the name. If no bracket follows, `pos_` is left there,
        // before the white space.
        const std::size_t bracket = after_space(pos_);
        if (bracket >= text_.size() || text_[bracket] != '[') return value_expr(AliasValue{std::string(id)});
        pos_ = bracket + 1;
        auto mode_text = parse_bracketed(']', "mode");
        if (!mode_text) return tl::unexpected(mode_text.error());
        // The mode is looked up only in the collection that owns this variable. A failed lookup of
        // the variable, the collection or the mode ends in the same error, with wording that copes
        // with a missing collection.
        const Variable* variable = variable_by_id_or_name(vars_, id);
        const Collection* collection =
            variable ? collection_by_id_or_name(vars_, variable->collection) : nullptr;
        const Mode* mode = collection ? mode_by_id_or_name(*collection, *mode_text) : nullptr;
        if (!mode) {
            const std::string_view owner =
                collection ? std::string_view(collection->name) : "The variable's collection";
            return fail(fmt::format("{} has no mode `{}`", owner, *mode_text), bracket + 1);
        }
        return Expr{InModeExpr{std::string(id), mode->id}};
    }

    // Expects `pos_` just behind the opening bracket and leaves it just behind the closing one.
    // Unquoted text ends at the first `close`, so a name containing that character has to be
    // quoted.
    base::Result<std::string, ExprParseError> parse_bracketed(char32_t close, std::string_view noun) {
        skip_space();
        const std::size_t begin = pos_;
        std::string name;
        if (!at_end() && (text_[pos_] == '"' || text_[pos_] == '\'')) {
            auto text = parse_text_literal();
            if (!text) return text;
            name = std::move(*text);
        } else {
            std::size_t end = pos_;
            while (end < text_.size() && text_[end] != close)
                ++end;
            auto inside = trim(std::u32string_view(text_).substr(pos_, end - pos_));
            // One pair of braces around the name is dropped, so `mode({Theme})` equals
            // `mode(Theme)`. The size test keeps `front` and `back` away from an empty view.
            if (inside.size() >= 2 && inside.front() == '{' && inside.back() == '}')
                inside = trim(inside.substr(1, inside.size() - 2));
            name = base::encode_utf8(inside);
            pos_ = end;
        }
        skip_space();
        if (at_end() || text_[pos_] != close)
            return fail(fmt::format("Add a closing {}", to_utf8(close)), pos_);
        // Tested after the closing bracket, so `mode(` asks for the bracket and `mode()` asks for
        // the name.
        if (name.empty()) return fail(fmt::format("Name a {} between the brackets", noun), begin);
        ++pos_;
        return name;
    }

    const Chars& text_;
    const Variables& vars_;
    const NameTable& names_;
    // Index into the decoded characters. It is not put back after an error, because an error ends
    // the whole parse; anything that merely looks ahead works on its own copy.
    std::size_t pos_ = 0;
};

// The decoded characters live only for this call, so a result must own its strings and not point
// into them. The table is passed in so that the printer can parse many names with one table.
Parsed parse_with(std::string_view text, const Variables& vars, const NameTable& names) {
    const Chars chars = base::decode_utf8(text);
    return Parser(chars, vars, names).parse();
}

// Escapes just what `parse_text_literal` would misread: `a"b` becomes `"a\"b"`. Going byte by byte
// is fine, since no byte of a multi-byte UTF-8 character equals a quote or a backslash.
std::string string_literal(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Mirrors `parse_bracketed`, which trims, stops at a bracket and strips braces. A name those steps
// would change, such as `Dark (dim)`, is quoted, and so is an empty one. The two have to change
// together.
std::string bare_or_quoted(std::string_view text) {
    const bool bare = !text.empty() && base::trim_white_space(text).size() == text.size() &&
                      text.find_first_of("()[]{}\\\"'") == std::string_view::npos;
    return bare ? std::string(text) : string_literal(text);
}

// Whether the name table could read `entry` at a place where the text `word` is followed by a character
// that is not part of a word: the entry is the word, or the word followed by more that may come next.
bool could_read_over(std::u32string_view entry, std::u32string_view word) {
    if (entry.size() < word.size() || entry.substr(0, word.size()) != word) return false;
    if (entry.size() == word.size()) return true;
    // For the word `true`, the entry `true north` can take over, as a space may follow the word.
    // `trueish` cannot, because the text after the word is known not to go on with a word
    // character.
    return word.empty() || !is_word(word.back()) || !is_word(entry[word.size()]);
}

// `+` and `-` left-associate with each other, and so do `*` and `/`.
bool same_level(ExprOp a, ExprOp b) {
    auto sum = [](ExprOp o) { return o == ExprOp::add || o == ExprOp::subtract; };
    auto product = [](ExprOp o) { return o == ExprOp::multiply || o == ExprOp::divide; };
    return (sum(a) && sum(b)) || (product(a) && product(b));
}

class Printer {
  public:
    explicit Printer(const Variables& vars) : vars_(vars) {}

    std::string print(const Expr& expr, int depth) {
        // Bounds the recursion on a tree that is too deep; the cut-off part is shown as an
        // ellipsis and does not read back.
        if (depth > kExprMaxDepth) return "\u2026";
        // The case numbers are positions in the variant, here and in `print_value`. If its
        // alternatives are reordered, the matching `std::get` throws.
        switch (expr.kind.index()) {
            case 0:
                return print_value(std::get<ValueExpr>(expr.kind).value);
            case 1:
                return print_op(std::get<OpExpr>(expr.kind), depth);
            case 2: {
                const Collection* collection =
                    collection_by_id_or_name(vars_, std::get<ModeExpr>(expr.kind).collection);
                return "mode(" + bare_or_quoted(collection ? collection->name : "(missing collection)") + ")";
            }
            default:
                return print_in_mode(std::get<InModeExpr>(expr.kind), depth);
        }
    }

  private:
    std::string print_value(const VariableValue& value) {
        switch (value.index()) {
            case 0:
                return color_to_hex(std::get<ColorValue>(value).value);
            case 1:
                return base::format_positional(std::get<NumberValue>(value).value);
            case 2:
                return string_literal(std::get<StringValue>(value).value);
            case 3:
                return keyword(std::get<BooleanValue>(value).value ? "true" : "false");
            default:
                return print_reference(std::get<AliasValue>(value).value);
        }
    }

    // Tries three spellings in turn: the bare name, the name in braces, the id in braces. A name
    // is used only after a check that it leads back to this very variable.
    std::string print_reference(std::string_view text) {
        const Variable* variable = variable_by_id_or_name(vars_, text);
        if (!variable) return "(missing variable)";
        if (!names_) names_.emplace(vars_);
        // The parser itself decides whether the bare name works. `2xl` fails to parse, and of two
        // variables with one name the later one reads as the earlier; both then go on to the
        // braces.
        if (auto parsed = parse_with(variable->name, vars_, *names_)) {
            const auto* value = std::get_if<ValueExpr>(&parsed->kind);
            const auto* alias = value ? std::get_if<AliasValue>(&value->value) : nullptr;
            // Bare only where no longer name could read on over what follows it.
            if (alias && alias->value == variable->id && !longer_name_over(base::decode_utf8(variable->name)))
                return variable->name;
        }
        // Within braces the parser stops at the first `}` and trims the ends, so names with either
        // trait cannot be written that way.
        if (variable->name.find('}') == std::string::npos &&
            base::trim_white_space(variable->name).size() == variable->name.size()) {
            const Variable* by_name = variable_by_id_or_name(vars_, variable->name);
            if (by_name && by_name->id == variable->id) return "{" + variable->name + "}";
        }
        return "{" + variable->id + "}";
    }

    std::string print_op(const OpExpr& op, int depth) {
        std::vector<std::string> parts;
        parts.reserve(op.args.size());
        for (const Expr& arg : op.args) {
            std::string text = print(arg, depth + 1);
            const auto* inner = std::get_if<OpExpr>(&arg.kind);
            // A `not` binds tighter than `not`, `and` and `or`: parentheses there only spend nesting
            // depth, which a long run of them would exhaust when read back.
            const bool bare_not = inner && inner->op == ExprOp::not_ && inner->args.size() == 1 &&
                                  (op.op == ExprOp::not_ || op.op == ExprOp::and_ || op.op == ExprOp::or_);
            // "a - b + c" reads as the sum of a difference: the first operand of `+` or `-` (of `*` or `/`)
            // that is the other operator of its level needs none either. A long run of such text reads
            // as a deep tree, whose parentheses would not read back within the nesting bound.
            const bool bare_left = inner && &arg == &op.args.front() && inner->args.size() >= 2 &&
                                   inner->op != op.op && same_level(inner->op, op.op);
            // Operations on several operands are wrapped even where precedence would allow less:
            // `a + (b * c)`. A first operand with the same operator is wrapped too, since `a - b -
            // c` would read as one subtraction of three and not as `(a - b) - c`. A negation stays
            // bare.
            if (inner && !bare_not && !bare_left && (inner->args.size() >= 2 || inner->op == ExprOp::not_))
                text = "(" + text + ")";
            parts.push_back(std::move(text));
        }
        if (op.op == ExprOp::not_ && parts.size() == 1) return keyword("not") + " " + parts[0];
        if (op.op == ExprOp::negate && parts.size() == 1) return "-" + parts[0];
        // `and` and `or` between operands are read before names: any spelling does.
        const std::string separator = fmt::format(" {} ", kExprOpSymbols[static_cast<std::size_t>(op.op)]);
        std::string out;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) out += separator;
            out += parts[i];
        }
        return out;
    }

    std::string print_in_mode(const InModeExpr& in_mode, int depth) {
        // Wraps the id in a temporary alias so that the name gets the same spelling checks as a
        // plain reference.
        std::string out = print(value_expr(AliasValue{in_mode.variable}), depth + 1);
        const Variable* variable = variable_by_id_or_name(vars_, in_mode.variable);
        const Collection* collection =
            variable ? collection_by_id_or_name(vars_, variable->collection) : nullptr;
        const Mode* mode = collection ? mode_by_id_or_name(*collection, in_mode.mode) : nullptr;
        out += "[";
        // The placeholder contains parentheses, so it comes out quoted.
        out += bare_or_quoted(mode ? mode->name : "(missing mode)");
        out += "]";
        return out;
    }

    // Names are read before keywords, and keywords in any letter case: a variable named "true" takes
    // that spelling, so the keyword is written in the first letter case that no name could read over.
    std::string keyword(std::string_view word) {
        const std::size_t n = word.size();
        // Bit i of the mask makes letter i a capital, giving `true`, `True`, `tRue` and so on.
        // With variables called `true` and `True`, the third is chosen. The parser accepts each
        // spelling, as it ignores case in keywords but not in names. The longest word passed here
        // has five letters, so at most 32 spellings are tried.
        for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
            std::u32string spelling;
            for (std::size_t i = 0; i < n; ++i) {
                const char c = word[i];
                spelling += static_cast<char32_t>((mask >> i) & 1 ? c - 'a' + 'A' : c);
            }
            const auto& all = entries();
            const bool taken = std::any_of(all.begin(), all.end(), [&](const std::u32string& entry) {
                return could_read_over(entry, spelling);
            });
            if (!taken) return base::encode_utf8(spelling);
        }
        return std::string(word);  // every spelling is a name: nothing reads back as the keyword
    }

    // With variables `Gap` and `Gap + 2`, adding 2 to the first would print as the name of the
    // second. The shorter name is then put in braces, whatever really follows it.
    bool longer_name_over(std::u32string_view name) {
        const auto& all = entries();
        return std::any_of(all.begin(), all.end(), [&](const std::u32string& entry) {
            return entry.size() > name.size() && could_read_over(entry, name);
        });
    }

    // Every variable's name and id, decoded on first use.
    const std::vector<std::u32string>& entries() {
        // Empty names are kept here, unlike in `NameTable`; they do no harm, because
        // `could_read_over` rejects an entry shorter than the word.
        if (!entries_) {
            entries_.emplace();
            entries_->reserve(vars_.variables.size() * 2);
            for (const Variable& variable : vars_.variables) {
                entries_->push_back(base::decode_utf8(variable.name));
                entries_->push_back(base::decode_utf8(variable.id));
            }
        }
        return *entries_;
    }

    const Variables& vars_;
    // Filled once and never refreshed, so the variables must not change during the printer's life.
    std::optional<std::vector<std::u32string>> entries_;
    std::optional<NameTable> names_;  // built on the first reference
};

}  // namespace

base::Result<Expr, ExprParseError> parse_expr(std::string_view text, const Variables& vars) {
    // The length limit comes before the cost of the name table.
    if (base::char_count(text) > kExprMaxChars)
        return tl::unexpected(
            ExprParseError{fmt::format("Keep expressions under {} characters", kExprMaxChars), 0});
    // The temporary table lives until the end of this statement, which covers the whole parse.
    return parse_with(text, vars, NameTable(vars));
}

// Each call makes its own printer, so the name lists are shared within one expression and built
// again for the next.
std::string expr_to_text(const Expr& expr, const Variables& vars) {
    return Printer(vars).print(expr, 0);
}

}  // namespace brendosta::model
