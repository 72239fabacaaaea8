/*
 * Makes and checks text keys that put siblings in order by plain string comparison, so that a new
 * key can be placed between two others without changing them. A key is an integer part, whose head
 * letter fixes its length, followed by an optional fraction. key_between validates its bounds,
 * then steps the integer part or has midpoint_digits find a fraction; keys_between repeats this
 * for a run of keys. On top of that, a document's pages and children get their first keys, and a
 * key is turned back into an index among siblings.
 */
#include "collab/position_keys.h"

#include <algorithm>

namespace brendosta::collab {

namespace {

// The digits stand in ascending ASCII order, so comparing two keys as strings agrees with
// comparing their digits. digit_value is the inverse mapping, and the two have to change together.
constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Reserved: validation refuses it as a complete key because no integer part lies below it. With a
// fraction behind it, it is allowed.
constexpr std::string_view kSmallestInteger = "A00000000000000000000000000";
constexpr int kMaxMidpointRounds = 260;
constexpr int kMaxSplitDepth = 65;

tl::unexpected<PositionKeyError> invalid(std::string_view key) {
    // Only the first 40 characters go into the error, which keeps the message short for an
    // overlong key.
    return tl::unexpected(
        PositionKeyError{PositionKeyError::Kind::invalid_key, std::string(key.substr(0, 40))});
}
tl::unexpected<PositionKeyError> out_of_order() {
    return tl::unexpected(PositionKeyError{PositionKeyError::Kind::out_of_order, {}});
}
tl::unexpected<PositionKeyError> no_key_fits() {
    return tl::unexpected(PositionKeyError{PositionKeyError::Kind::no_key_fits, {}});
}

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 36;
    return -1;
}

// Length of the integer part (head included) that the head letter fixes; none for a non-letter.
std::optional<std::size_t> integer_length(char head) {
    // The length runs from 2 for 'a' to 27 for 'z', and from 2 for 'Z' to 27 for 'A'. Because
    // equal heads mean equal lengths, integer parts sort correctly as strings.
    if (head >= 'a' && head <= 'z') return static_cast<std::size_t>(head - 'a' + 2);
    if (head >= 'A' && head <= 'Z') return static_cast<std::size_t>('Z' - head + 2);
    return std::nullopt;
}

// Adds one with carry, and changes the head and length when all digits overflow: "a9" gives "aA",
// "az" gives "b00" and "Yzz" gives "Z0". Expects a non-empty integer part; the largest one has no
// successor.
std::optional<std::string> increment_integer(std::string_view x) {
    std::string digits(x.substr(1));
    char head = x[0];
    bool carry = true;
    for (std::size_t i = digits.size(); carry && i-- > 0;) {
        if (digits[i] == 'z') {
            digits[i] = '0';
        } else {
            digits[i] = kDigits[static_cast<std::size_t>(digit_value(digits[i]) + 1)];
            carry = false;
        }
    }
    if (!carry) return std::string(1, head) + digits;
    // 'Z' and 'a' are not adjacent in ASCII, so this crossing cannot be left to ++head.
    if (head == 'Z') return std::string("a0");
    if (head == 'z') return std::nullopt;
    ++head;
    if (head > 'a') {
        digits.push_back('0');
    } else {
        digits.pop_back();
    }
    return std::string(1, head) + digits;
}

// Mirror of increment_integer with a borrow: "b00" gives "az", "a0" gives "Zz" and "Z0" gives
// "Yzz". Nothing precedes an 'A' head with only zeros.
std::optional<std::string> decrement_integer(std::string_view x) {
    std::string digits(x.substr(1));
    char head = x[0];
    bool borrow = true;
    for (std::size_t i = digits.size(); borrow && i-- > 0;) {
        if (digits[i] == '0') {
            digits[i] = 'z';
        } else {
            digits[i] = kDigits[static_cast<std::size_t>(digit_value(digits[i]) - 1)];
            borrow = false;
        }
    }
    if (!borrow) return std::string(1, head) + digits;
    if (head == 'a') return std::string("Zz");
    if (head == 'A') return std::nullopt;
    --head;
    if (head < 'Z') {
        digits.push_back('z');
    } else {
        digits.pop_back();
    }
    return std::string(1, head) + digits;
}

// A digit text strictly between a and b (b absent: no upper bound).
KeyResult<std::string> midpoint_digits(std::string_view a, std::optional<std::string_view> upper) {
    // A flag and a view rather than an optional: simpler for the optimiser to see through.
    bool bounded = upper.has_value();
    std::string_view b = upper.value_or(std::string_view());
    std::string out;
    int rounds = 0;
    auto count_round = [&]() { return ++rounds >= kMaxMidpointRounds; };
    while (true) {
        if (bounded && !b.empty()) {
            std::size_t n = 0;
            // A lower bound that has run out counts as zeros. For "" and "01" the shared "0" is
            // copied, leaving "" and "1" to be split; the result is "00V".
            while (n < b.size() && (n < a.size() ? a[n] : '0') == b[n])
                ++n;
            if (n > 0) {
                out.append(b.substr(0, n));
                a = n < a.size() ? a.substr(n) : std::string_view();
                b = b.substr(n);
                if (count_round()) return no_key_fits();
                continue;
            }
        }
        // No digit text sorts before an empty one. Equal bounds also end here, once their common
        // prefix has used up b.
        if (bounded && b.empty()) return out_of_order();
        const int da = a.empty() ? 0 : digit_value(a[0]);
        const int db = bounded ? digit_value(b[0]) : 62;
        if (da >= db) return out_of_order();
        if (db - da >= 2) {
            // Rounds up, so the digit is at least 1 and the result does not end in '0', which
            // validation would refuse. Digits 0 and 62 give 31, which is 'V'.
            out.push_back(kDigits[static_cast<std::size_t>((da + db + 1) / 2)]);
            return out;
        }
        // With adjacent first digits, b's first digit alone already fits: between "1" and "25"
        // lies "2".
        if (bounded && b.size() >= 2) {
            out.push_back(b[0]);
            return out;
        }
        // Keeping a's digit puts the result below b whatever follows, so the upper bound is
        // dropped and only the rest of a must be exceeded. Between "1" and "2" this gives "1V".
        out.push_back(kDigits[static_cast<std::size_t>(da)]);
        if (!a.empty()) a = a.substr(1);
        bounded = false;
        if (count_round()) return no_key_fits();
    }
}

// Only for validated keys: an empty key or a head that is not a letter would break the
// dereference.
std::string_view integer_part(std::string_view key) {
    return key.substr(0, *integer_length(key[0]));
}

KeyResult<void> keys_between_into(std::optional<std::string_view> a, std::optional<std::string_view> b,
                                  std::size_t count, int depth, std::vector<PositionKey>& out) {
    if (count == 0) return {};
    // The count at least halves at each level, so a 64-bit count reaches 0 before this limit.
    if (depth >= kMaxSplitDepth) return no_key_fits();
    if (!b) {
        auto k = key_between(a, std::nullopt);
        if (!k) return tl::unexpected(k.error());
        out.push_back(*k);
        for (std::size_t i = 1; i < count; ++i) {
            k = key_between(std::string_view(out.back()), std::nullopt);
            if (!k) return tl::unexpected(k.error());
            out.push_back(std::move(*k));
        }
        return {};
    }
    if (!a) {
        const std::size_t first = out.size();
        auto k = key_between(std::nullopt, b);
        if (!k) return tl::unexpected(k.error());
        out.push_back(*k);
        for (std::size_t i = 1; i < count; ++i) {
            k = key_between(std::nullopt, std::string_view(out.back()));
            if (!k) return tl::unexpected(k.error());
            out.push_back(std::move(*k));
        }
        // Each key was made below the previous one, so the new stretch is descending and has to be
        // turned round. Before "a3", the keys a2, a1, a0 become a0, a1, a2.
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
        return {};
    }
    auto m = key_between(a, b);
    if (!m) return tl::unexpected(m.error());
    // A separate copy, because views of it are used while `out` grows and may move its elements.
    const PositionKey mid = *m;
    // Left half, middle, right half keeps the output ascending. A count of 4 splits into 2, the
    // middle key and 1, which keeps keys shorter than appending one after another would.
    if (auto r = keys_between_into(a, std::string_view(mid), count / 2, depth + 1, out); !r) return r;
    out.push_back(mid);
    return keys_between_into(std::string_view(mid), b, count - 1 - count / 2, depth + 1, out);
}

}  // namespace

std::string PositionKeyError::message() const {
    switch (kind) {
        case Kind::invalid_key:
            return "invalid position key " + key;
        case Kind::out_of_order:
            return "position keys out of order";
        case Kind::no_key_fits:
            return "no position key fits";
    }
    return {};
}

KeyResult<void> validate_position_key(std::string_view key) {
    if (key.size() > kMaxPositionKeyLength) return invalid(key);
    for (char c : key)
        if (static_cast<unsigned char>(c) >= 128) return invalid(key);
    if (key.empty()) return invalid(key);
    const std::optional<std::size_t> n = integer_length(key[0]);
    if (!n || key.size() < *n) return invalid(key);
    for (std::size_t i = 1; i < key.size(); ++i)
        if (digit_value(key[i]) < 0) return invalid(key);
    // A bare integer may end in '0', as "a0" does, but a fraction may not: no key would fit
    // between "a0" and "a00".
    if (key.size() == *n) {
        if (key == kSmallestInteger) return invalid(key);
    } else if (key.back() == '0') {
        return invalid(key);
    }
    return {};
}

namespace {

KeyResult<PositionKey> key_between_unchecked(const std::optional<std::string_view>& a,
                                             const std::optional<std::string_view>& b) {
    if (a) {
        if (auto v = validate_position_key(*a); !v) return tl::unexpected(v.error());
    }
    if (b) {
        if (auto v = validate_position_key(*b); !v) return tl::unexpected(v.error());
    }
    if (a && b && *a >= *b) return out_of_order();
    if (!a && !b) return PositionKey("a0");
    if (!a) {
        const std::string_view ib = integer_part(*b);
        const std::string_view fb = b->substr(ib.size());
        if (ib == kSmallestInteger) {
            auto m = midpoint_digits({}, fb);
            if (!m) return tl::unexpected(m.error());
            return std::string(ib) + *m;
        }
        // Dropping b's fraction already gives a smaller key: before "a3V" comes "a3".
        if (!fb.empty()) return PositionKey(ib);
        std::optional<std::string> d = decrement_integer(ib);
        if (!d) return no_key_fits();
        // The bare smallest integer is not a valid key, so it gets a fraction.
        if (*d == kSmallestInteger) d->push_back('z');
        return *d;
    }
    const std::string_view ia = integer_part(*a);
    const std::string_view fa = a->substr(ia.size());
    if (!b) {
        if (std::optional<std::string> i = increment_integer(ia)) return *i;
        auto m = midpoint_digits(fa, std::nullopt);
        if (!m) return tl::unexpected(m.error());
        return std::string(ia) + *m;
    }
    const std::string_view ib = integer_part(*b);
    // The integer part is shared, so only the fractions are split: "a0" and "a0V" give "a0G".
    if (ia == ib) {
        auto m = midpoint_digits(fa, b->substr(ib.size()));
        if (!m) return tl::unexpected(m.error());
        return std::string(ia) + *m;
    }
    // The next integer is used only if it stays below b. Between "a0" and "a2" that is "a1";
    // between "a0" and "a1" the fraction grows instead, giving "a0V".
    if (std::optional<std::string> i = increment_integer(ia); i && std::string_view(*i) < *b) return *i;
    auto m = midpoint_digits(fa, std::nullopt);
    if (!m) return tl::unexpected(m.error());
    return std::string(ia) + *m;
}

}  // namespace

KeyResult<PositionKey> key_between(const std::optional<std::string_view>& a,
                                   const std::optional<std::string_view>& b) {
    auto k = key_between_unchecked(a, b);
    // The key made is the shortest the bounds allow: one past the limit means no valid key fits (next
    // to "z" x 128, say), and a key no peer would accept must never leave here.
    if (k && k->size() > kMaxPositionKeyLength) return no_key_fits();
    return k;
}

KeyResult<std::vector<PositionKey>> keys_between(const std::optional<std::string_view>& a,
                                                 const std::optional<std::string_view>& b,
                                                 std::size_t count) {
    std::vector<PositionKey> out;
    // The cap stops a huge count from reserving memory before any key has been made.
    out.reserve(std::min<std::size_t>(count, 65536));
    // A failure discards the keys made so far. A count of 0 succeeds without the bounds being
    // validated.
    if (auto r = keys_between_into(a, b, count, 0, out); !r) return tl::unexpected(r.error());
    return out;
}

// Gives the ids the keys a0, a1, a2 and so on in list order, replacing keys they already had. If
// the keys cannot be made, the map stays unchanged.
void spread_position_keys(base::PMap<PositionKey>& keys, const std::vector<NodeId>& ids) {
    auto made = keys_between(std::nullopt, std::nullopt, ids.size());
    if (!made) return;
    for (std::size_t i = 0; i < ids.size(); ++i)
        keys.insert_or_assign(ids[i], std::make_shared<PositionKey>(std::move((*made)[i])));
}

KeyedDocument assign_position_keys(model::Document doc) {
    KeyedDocument keyed;
    spread_position_keys(keyed.keys, doc.pages);
    // One map holds the keys of all parents, so the same key recurs under different parents and is
    // comparable only among siblings.
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
        if (!it.value().children.empty()) spread_position_keys(keyed.keys, it.value().children);
    // Runs after the lists have been keyed, so that only parentless nodes still without a key
    // receive "a0".
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        if (!it.value().parent && !keyed.keys.contains(it.key())) keyed.set_key(it.key(), "a0");
    }
    model::reset_lazy_values(doc);
    doc.touched.clear();
    keyed.doc = std::move(doc);
    return keyed;
}

// Counts the siblings that sort before the key, so the list need not be sorted. The node itself is
// skipped, which makes the result an index into the list without it.
std::size_t sibling_index_for_key(const KeyedDocument& keyed, const std::vector<NodeId>& siblings,
                                  NodeId node, std::string_view key) {
    std::size_t index = 0;
    for (NodeId s : siblings) {
        if (s == node) continue;
        const PositionKey* k = keyed.key_of(s);
        // A sibling without a key counts as the empty string and so sorts ahead of those that have
        // one.
        const std::string_view sk = k != nullptr ? std::string_view(*k) : std::string_view();
        // Equal keys are ordered by node id. Among siblings at a0, a1 and a2, the key a1 gives 2
        // if the node's id is above that of the a1 sibling, otherwise 1.
        if (sk < key || (sk == key && s < node)) ++index;
    }
    return index;
}

}  // namespace brendosta::collab
