#include "json/print.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/number_text.h"
#include "json/value.h"
#include "json/writer.h"

namespace brendosta::json {

void append_json_string(std::string& out, std::string_view text) {
    // A long text (an encoded file) grows the output once, not by repeated doubling.
    if (text.size() > 65536 && out.capacity() - out.size() < text.size() + 2)
        out.reserve(std::max(2 * out.capacity(), out.size() + text.size() + 2));
    append_escaped_json(out, text);
}

void append_json_f64(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    base::append_float(
        out, v, base::FloatStyle{.min_exp = -5, .max_exp = 15, .point_zero = true, .exponent_plus = true});
}

namespace {

void append_scalar(std::string& out, const Json& v) {
    switch (v.type()) {
        case Json::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            break;
        case Json::value_t::number_unsigned:
            base::append_uint(out, v.get<std::uint64_t>());
            break;
        case Json::value_t::number_integer:
            base::append_int(out, v.get<std::int64_t>());
            break;
        case Json::value_t::number_float:
            append_json_f64(out, v.get<double>());
            break;
        case Json::value_t::string:
            append_json_string(out, v.get_ref<const std::string&>());
            break;
        default:
            out += "null";
    }
}

// One open container: where its walk stands.
struct Frame {
    const Json* container = nullptr;
    Json::const_iterator it;
};

// Most values nest a few levels: their frames stay on the call stack, deeper ones spill to the heap, so
// printing a small reply allocates nothing but its text. The near slots are left unbuilt until used.
class FrameStack {
  public:
    FrameStack() {}
    ~FrameStack() {}
    FrameStack(const FrameStack&) = delete;
    FrameStack& operator=(const FrameStack&) = delete;

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    Frame& back() { return size_ <= kNear ? near_[size_ - 1] : spill_.back(); }
    void push_back(const Frame& f) {
        if (size_ < kNear)
            std::construct_at(&near_[size_], f);
        else
            spill_.push_back(f);
        ++size_;
    }
    void pop_back() {
        if (size_ > kNear) spill_.pop_back();
        --size_;
    }

  private:
    static_assert(std::is_trivially_destructible_v<Frame>);
    static constexpr std::size_t kNear = 16;
    union {
        Frame near_[kNear];
    };
    std::vector<Frame> spill_;
    std::size_t size_ = 0;
};

// Up to 16 bytes in two overlapping moves, in line: keys and short values are copied without a call.
inline void copy_short(char* to, const char* from, std::size_t n) {
    if (n >= 8) {
        std::uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// Gathers the pieces of a short text on the stack: a small reply is one append to the output instead of
// one for every quote, key and value.
class ShortText {
  public:
    explicit ShortText(std::string& out) : out_(out) {}
    ~ShortText() { flush(); }
    ShortText(const ShortText&) = delete;
    ShortText& operator=(const ShortText&) = delete;

    void put(char c) {
        if (n_ == kRoom) flush();
        buf_[n_++] = c;
    }
    // A word known when compiling: copied by a store or two, not by a call.
    template <std::size_t N>
    void put_word(const char (&word)[N]) {
        if (N - 1 > kRoom - n_) flush();
        std::memcpy(buf_ + n_, word, N - 1);
        n_ += N - 1;
    }
    // A short text between quotes, with one check of the room left.
    void put_quoted(std::string_view text) {
        if (text.size() + 2 > kRoom - n_) {
            put('"');
            put(text);
            put('"');
            return;
        }
        buf_[n_] = '"';
        if (text.size() <= 16)
            copy_short(buf_ + n_ + 1, text.data(), text.size());
        else
            std::memcpy(buf_ + n_ + 1, text.data(), text.size());
        n_ += text.size() + 2;
        buf_[n_ - 1] = '"';
    }
    void put(std::string_view text) {
        if (text.size() > kRoom - n_) {
            flush();
            if (text.size() > kRoom) {
                out_.append(text);
                return;
            }
        }
        std::memcpy(buf_ + n_, text.data(), text.size());
        n_ += text.size();
    }
    // Takes back everything put since the output was `size` long.
    void drop_back_to(std::size_t size) {
        n_ = 0;
        out_.resize(size);
    }
    // The output itself, with everything gathered so far in it.
    std::string& out() {
        flush();
        return out_;
    }

  private:
    void flush() {
        out_.append(buf_, n_);
        n_ = 0;
    }
    static constexpr std::size_t kRoom = 240;
    std::string& out_;
    char buf_[kRoom];
    std::size_t n_ = 0;
};

// Short text with nothing to escape (the escaper's own rule) goes out between its quotes as it is.
void put_string(ShortText& out, std::string_view text) {
    constexpr std::size_t kShort = 64;
    const bool plain = text.size() <= kShort && std::none_of(text.begin(), text.end(), [](char ch) {
                           const auto c = static_cast<unsigned char>(ch);
                           return c < 0x20 || c == '"' || c == '\\';
                       });
    if (!plain) {
        append_json_string(out.out(), text);
        return;
    }
    out.put_quoted(text);
}

void put_scalar(ShortText& out, const Json& v) {
    switch (v.type()) {
        case Json::value_t::boolean:
            if (*v.get_ptr<const Json::boolean_t*>())
                out.put_word("true");
            else
                out.put_word("false");
            break;
        case Json::value_t::string:
            put_string(out, v.get_ref<const std::string&>());
            break;
        case Json::value_t::null:
            out.put_word("null");
            break;
        default:
            append_scalar(out.out(), v);
    }
}

// A compact object or array of plain values (most command results) is written in one loop, taken back
// at the first container met. The containers are walked directly: the value tree's own iterators cost
// more than the writing.
bool print_flat(std::string& text, const Json& root) {
    const std::size_t start = text.size();
    if (root.is_object()) {
        ShortText out(text);
        out.put('{');
        bool first = true;
        for (const auto& [key, v] : root.get_ref<const Json::object_t&>()) {
            if (v.is_structured()) {
                out.drop_back_to(start);
                return false;
            }
            if (!first) out.put(',');
            first = false;
            put_string(out, key);
            out.put(':');
            put_scalar(out, v);
        }
        out.put('}');
        return true;
    }
    if (!root.is_array()) return false;
    ShortText out(text);
    out.put('[');
    bool first = true;
    for (const auto& v : root.get_ref<const Json::array_t&>()) {
        if (v.is_structured()) {
            out.drop_back_to(start);
            return false;
        }
        if (!first) out.put(',');
        first = false;
        put_scalar(out, v);
    }
    out.put(']');
    return true;
}

void print(std::string& out, const Json& root, std::string_view indent, bool pretty,
           const Json* mark = nullptr, std::size_t* mark_at = nullptr) {
    if (!pretty && !mark) {
        if (!root.is_structured()) {
            append_scalar(out, root);
            return;
        }
        if (print_flat(out, root)) return;
    }
    FrameStack stack;
    auto newline = [&](std::size_t depth) {
        if (!pretty) return;
        out += '\n';
        for (std::size_t i = 0; i < depth; ++i)
            out += indent;
    };
    // Writes a value; a non-empty container is opened and left on the stack.
    auto open = [&](const Json& v) {
        if (&v == mark) *mark_at = out.size();
        if (v.is_object() || v.is_array()) {
            if (v.empty()) {
                out += v.is_object() ? "{}" : "[]";
                return;
            }
            out += v.is_object() ? '{' : '[';
            stack.push_back({&v, v.begin()});
            return;
        }
        append_scalar(out, v);
    };
    open(root);
    while (!stack.empty()) {
        auto& top = stack.back();
        if (top.it == top.container->end()) {
            bool object = top.container->is_object();
            stack.pop_back();
            newline(stack.size());
            out += object ? '}' : ']';
            continue;
        }
        if (top.it != top.container->begin()) out += ',';
        newline(stack.size());
        const Json& value = top.it.value();
        if (top.container->is_object()) {
            append_json_string(out, top.it.key());
            out += pretty ? ": " : ":";
        }
        ++top.it;
        open(value);  // may grow the stack: `top` is not used after this
    }
}

std::string print(const Json& root, std::string_view indent, bool pretty, const Json* mark = nullptr,
                  std::size_t* mark_at = nullptr) {
    std::string out;
    print(out, root, indent, pretty, mark, mark_at);
    return out;
}

}  // namespace

std::string json_to_compact_text(const Json& v) {
    return print(v, {}, false);
}

void append_json_compact(std::string& out, const Json& v) {
    print(out, v, {}, false);
}

std::string json_to_compact_text(const Json& v, const Json& mark, std::size_t& mark_at) {
    mark_at = std::string::npos;
    return print(v, {}, false, &mark, &mark_at);
}

std::string json_to_pretty_text(const Json& v, std::string_view indent) {
    return print(v, indent, true);
}

}  // namespace brendosta::json
