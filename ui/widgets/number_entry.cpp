/*
 * Turns the text typed into a number field into a value to store, a relative change, or an
 * unreadable result. parse_number_entry trims the text, settles the automatic word, strips a
 * trailing percent sign and a leading operator, and gives the rest to evaluate_entry_expression.
 * ExpressionReader walks that rest once, left to right, with one shared position, and an empty
 * optional from a nested call ends the whole reading. apply then joins operator and operand with
 * the current value, or passes them on when there is none.
 */
#include "ui/widgets/number_entry.h"

#include <charconv>
#include <cmath>
#include <string>

namespace brendosta::ui {
namespace {

// Written out for ASCII, so the bytes of a UTF-8 sequence, negative where char is signed, don't
// match and the locale has no say.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

bool equals_auto_ignoring_case(std::string_view s) {
    if (s.size() != 4) return false;
    const char* want = "auto";
    for (std::size_t i = 0; i < 4; ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != want[i]) return false;
    }
    return true;
}

// Recursive descent over expression := term (('+'|'-') term)*, term := factor (('*'|'/') factor)*,
// factor := '-'* (number unit? | '(' expression ')'). Depth counts open parentheses.
class ExpressionReader {
  public:
    ExpressionReader(std::string_view text, bool percent_field) : s_(text), percent_field_(percent_field) {}

    std::optional<double> read() {
        auto v = expression(0);
        skip_space();
        // Anything left over makes the entry unreadable, so "12 px" fails at the p: a unit counts
        // only straight after the digits.
        if (!v || pos_ != s_.size() || !std::isfinite(*v)) return std::nullopt;
        return v;
    }

  private:
    void skip_space() {
        while (pos_ < s_.size() && is_space(s_[pos_]))
            ++pos_;
    }
    bool take(char c) {
        skip_space();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    std::optional<double> expression(int depth) {
        auto left = term(depth);
        if (!left) return std::nullopt;
        // Looping here keeps operators of equal rank left to right: 10-2-3 is 5, not 11.
        for (;;) {
            if (take('+')) {
                auto right = term(depth);
                if (!right) return std::nullopt;
                *left += *right;
            } else if (take('-')) {
                auto right = term(depth);
                if (!right) return std::nullopt;
                *left -= *right;
            } else {
                return left;
            }
        }
    }

    std::optional<double> term(int depth) {
        auto left = factor(depth);
        if (!left) return std::nullopt;
        for (;;) {
            if (take('*')) {
                auto right = factor(depth);
                if (!right) return std::nullopt;
                *left *= *right;
            } else if (take('/')) {
                auto right = factor(depth);
                // Zero is refused on the spot, since 1/(1/0) would end as a finite 0 and pass the
                // check in read().
                if (!right || *right == 0) return std::nullopt;
                *left /= *right;
            } else {
                return left;
            }
        }
    }

    std::optional<double> factor(int depth) {
        bool negative = false;
        // Signs are taken in a loop, without recursion, so "--5" is 5, and "2--3" is 5 too.
        while (take('-'))
            negative = !negative;
        std::optional<double> v;
        if (take('(')) {
            // 32 open parentheses are accepted and the 33rd ends the reading, which bounds the
            // recursion.
            if (depth + 1 > kMaxEntryDepth) return std::nullopt;
            v = expression(depth + 1);
            if (!v || !take(')')) return std::nullopt;
        } else {
            v = number();
        }
        if (v && negative) *v = -*v;
        return v;
    }

    std::optional<double> number() {
        skip_space();
        std::string digits;
        bool any_digit = false, separator = false;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (is_digit(c)) {
                digits.push_back(c);
                any_digit = true;
            } else if ((c == '.' || c == ',') && !separator) {
                // A comma is stored as a point, the only separator from_chars knows. One is taken
                // per number: "1,234" is 1.234, while "1,234.5" stops at the point and ends
                // unreadable.
                digits.push_back('.');
                separator = true;
            } else {
                break;
            }
            ++pos_;
        }
        if (!any_digit) return std::nullopt;
        skip_unit();
        double v = 0;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (r.ec != std::errc{} || r.ptr != digits.data() + digits.size()) return std::nullopt;
        return v;
    }

    // Letters and degree signs straight after a number name its unit ("12px", "45°").
    void skip_unit() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (is_letter(c) || (percent_field_ && c == '%')) {
                ++pos_;
            } else if (c == '\xC2' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '\xB0') {
                pos_ += 2;
            } else {
                break;
            }
        }
    }

    std::string_view s_;
    bool percent_field_;
    std::size_t pos_ = 0;
};

NumberEntry apply(EntryOperation op, double operand, const std::optional<double>& current) {
    // Dividing every selected layer by zero would leave none of them finite.
    if (!std::isfinite(operand) || (op == EntryOperation::divide && operand == 0)) return EntryUnreadable{};
    // With a current 10, "+5" becomes a set of 15; with none, operator and operand go out as they
    // are.
    if (!current) return EntryRelative{op, operand};
    double out = 0;
    switch (op) {
        case EntryOperation::add:
            out = *current + operand;
            break;
        case EntryOperation::multiply:
            out = *current * operand;
            break;
        case EntryOperation::divide:
            out = *current / operand;
            break;
    }
    if (!std::isfinite(out)) return EntryUnreadable{};
    return EntrySet{out};
}

}  // namespace

std::optional<double> evaluate_entry_expression(std::string_view text, bool percent_field) {
    if (text.size() > kMaxEntryBytes) return std::nullopt;
    return ExpressionReader(text, percent_field).read();
}

NumberEntry parse_number_entry(std::string_view text, const NumberEntryField& field) {
    std::string_view s = trim(text);
    if (s.empty() || s.size() > kMaxEntryBytes) return EntryUnreadable{};
    // Tested before the arithmetic, which can't read a bare word. The translated word must match
    // exactly, the English one in any case.
    if (field.accepts_auto &&
        ((!field.auto_word.empty() && s == field.auto_word) || equals_auto_ignoring_case(s)))
        return EntrySet{0};
    const bool percent_field = field.unit == "%";
    bool percent = false;
    // In a percentage field the sign stays and is skipped as a unit, so "50%" sets 50. Elsewhere a
    // final one makes the number a share of the current value.
    if (!percent_field && s.back() == '%') {
        percent = true;
        s = trim(s.substr(0, s.size() - 1));
    }
    std::optional<EntryOperation> op;
    if (!s.empty()) {
        // A leading minus is no operator here: "-5" sets -5, while "+-5" takes 5 off the current
        // value.
        if (s.front() == '+') op = EntryOperation::add;
        if (s.front() == '*') op = EntryOperation::multiply;
        if (s.front() == '/') op = EntryOperation::divide;
        if (op) s.remove_prefix(1);
    }
    // If anything is left it still ends in a non-space, so trim(s) isn't empty when front() is
    // read.
    const bool leading_minus = !s.empty() && trim(s).front() == '-';
    const auto v = evaluate_entry_expression(s, percent_field);
    if (!v) return EntryUnreadable{};
    if (percent) {
        const double p = *v / 100;
        // With a current 200, "50%" gives 100 and "-25%" gives 200 × (1 - 0.25) = 150.
        if (!op) return apply(EntryOperation::multiply, leading_minus ? 1 + p : p, field.current);
        switch (*op) {
            case EntryOperation::multiply:
                return apply(EntryOperation::multiply, p, field.current);
            case EntryOperation::add:
                // "+10%" scales by 1.1, so 200 becomes 220, and "+-10%" gives 180.
                return apply(EntryOperation::multiply, 1 + p, field.current);
            case EntryOperation::divide:
                return apply(EntryOperation::divide, p, field.current);
        }
    }
    if (!op) return EntrySet{*v};
    return apply(*op, *v, field.current);
}

}  // namespace brendosta::ui
