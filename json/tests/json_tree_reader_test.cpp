// The value tree read from text against a plain recursive read through the same pull reader: random
// lines, valid and broken, give the same tree (kinds included) or the same error text.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "base/unicode.h"
#include "json/text_reader.h"
#include "json/value.h"

namespace brendosta::json {
namespace {

// One value per step of the pull reader, each array grown by push_back and each key looked up.
CodecResult<Json> plain_read(TextReader& reader) {
    switch (reader.peek()) {
        case TextReader::Next::Array: {
            if (auto r = reader.begin_array(); !r) return CodecFailure(std::move(r.error()));
            LeaveOnExit leave{reader};
            Json out = Json::array();
            bool first = true;
            while (true) {
                auto more = reader.next_element(first);
                if (!more) return CodecFailure(std::move(more.error()));
                if (!*more) break;
                auto v = plain_read(reader);
                if (!v) return v;
                out.push_back(std::move(*v));
            }
            return out;
        }
        case TextReader::Next::Object: {
            if (auto r = reader.begin_object(); !r) return CodecFailure(std::move(r.error()));
            LeaveOnExit leave{reader};
            Json out = Json::object();
            bool first = true;
            while (true) {
                auto key = reader.next_key(first);
                if (!key) return CodecFailure(std::move(key.error()));
                if (!*key) break;
                std::string k(**key);
                auto colon = reader.expect_colon();
                auto v = colon ? plain_read(reader) : CodecResult<Json>(CodecFailure(colon.error()));
                if (!v) return v;
                out[std::move(k)] = std::move(*v);
            }
            return out;
        }
        default: {
            auto s = reader.read_scalar();
            if (!s) return CodecFailure(std::move(s.error()));
            auto& v = s->value.v;
            switch (s->value.kind()) {
                case ValueKind::Bool:
                    return Json(std::get<bool>(v));
                case ValueKind::U64:
                    return Json(std::get<std::uint64_t>(v));
                case ValueKind::I64:
                    return Json(std::get<std::int64_t>(v));
                case ValueKind::F64:
                    return Json(std::get<double>(v));
                case ValueKind::String:
                    return Json(std::move(std::get<std::string>(v)));
                default:
                    return Json(nullptr);
            }
        }
    }
}

CodecResult<Json> plain_from_text(std::string_view text) {
    TextReader reader(text);
    auto v = plain_read(reader);
    if (!v) return v;
    if (auto r = reader.finish(); !r) return CodecFailure(std::move(r.error()));
    return v;
}

// The kind of every value before its text, so that 1, 1u and 1.0 differ.
void append_shape(std::string& out, const Json& v) {
    out += static_cast<char>('A' + static_cast<int>(v.type()));
    if (v.is_array()) {
        out += '[';
        for (const Json& e : v)
            append_shape(out, e);
        out += ']';
    } else if (v.is_object()) {
        out += '{';
        for (const auto& [k, e] : v.items()) {
            out += Json(k).dump(-1, ' ', false, Json::error_handler_t::replace);
            append_shape(out, e);
        }
        out += '}';
    } else {
        out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

std::string shape(const CodecResult<Json>& r) {
    if (!r) return "error: " + r.error().to_string();
    std::string out;
    append_shape(out, *r);
    return out;
}

struct LineMaker {
    std::mt19937_64 rng;
    explicit LineMaker(std::uint64_t seed) : rng(seed) {}

    std::size_t below(std::size_t n) { return static_cast<std::size_t>(rng() % n); }
    template <std::size_t N>
    const char* pick(const char* const (&words)[N]) {
        return words[below(N)];
    }

    void space(std::string& out) {
        if (below(8) == 0) out += pick({" ", "\t", "\r\n", "  "});
    }

    void value(std::string& out, int depth) {
        static const char* const kScalars[] = {"null",
                                               "true",
                                               "false",
                                               "0",
                                               "-0",
                                               "7",
                                               "-12",
                                               "18446744073709551615",
                                               "18446744073709551616",
                                               "-9223372036854775808",
                                               "-9223372036854775809",
                                               "1.0",
                                               "0.5",
                                               "-0.0",
                                               "1733.002961",
                                               "-1999.999999",
                                               "0.10000000000000001",
                                               "123456789012345678",
                                               "-123456789012345678",
                                               "1234567890123456789",
                                               "9007199254740993.5",
                                               "12345678.1234567891",
                                               "7.25e",
                                               "-",
                                               "truex",
                                               "nullnull",
                                               "-2.25e3",
                                               "1E-7",
                                               "3.4028235e38",
                                               "1e400",
                                               "2.",
                                               "01",
                                               "+1",
                                               "nul",
                                               "tru",
                                               "\"\"",
                                               "\"node.set\"",
                                               "\"Card \\\"hero\\\" — 12\"",
                                               "\"a\\\\b\\n\\u00e9\\ud83d\\ude00\"",
                                               "\"\\q\"",
                                               "\"\\ud800\"",
                                               "\"a long text past the short kind\""};
        space(out);
        const std::size_t kind = depth > 6 ? 0 : below(10);
        if (kind < 5) {
            out += pick(kScalars);
        } else if (kind < 7) {
            out += '[';
            const std::size_t n = below(6);
            for (std::size_t i = 0; i < n; ++i) {
                if (i) out += ',';
                value(out, depth + 1);
            }
            space(out);
            out += ']';
        } else {
            static const char* const kKeys[] = {"\"id\"",    "\"method\"", "\"params\"",  "\"x\"", "\"y\"",
                                                "\"fills\"", "\"\"",       "\"\\u0078\"", "\"é\"", "\"z\""};
            out += '{';
            const std::size_t n = below(6);
            for (std::size_t i = 0; i < n; ++i) {
                if (i) out += ',';
                space(out);
                out += pick(kKeys);
                space(out);
                out += ':';
                value(out, depth + 1);
            }
            space(out);
            out += '}';
        }
        space(out);
    }

    std::string line() {
        std::string out;
        if (below(40) == 0) {
            // Past the nesting budget, or just within it.
            const std::size_t n = 120 + below(16);
            for (std::size_t i = 0; i < n; ++i)
                out += below(2) ? "[" : "{\"a\":";
            out += "1";
        } else {
            value(out, 0);
        }
        switch (below(4)) {
            case 0:  // cut short
                out.resize(below(out.size() + 1));
                break;
            case 1: {  // a stray byte
                static const char kStray[] = "{}[],:\"\\ x1-e.";
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(below(out.size() + 1)),
                           kStray[below(sizeof kStray - 1)]);
                break;
            }
            default:
                break;
        }
        return out;
    }
};

TEST(JsonTreeReader, RandomLinesReadAsThePlainRecursiveRead) {
    LineMaker maker(43);
    int trees = 0;
    int errors = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string line = maker.line();
        if (!base::is_valid_utf8(line)) continue;  // callers check the encoding before reading
        const auto ours = json_value_from_text(line);
        const auto plain = plain_from_text(line);
        ASSERT_EQ(shape(ours), shape(plain)) << line;
        (ours ? trees : errors) += 1;
    }
    // Both kinds of line were met often.
    EXPECT_GT(trees, 4000);
    EXPECT_GT(errors, 4000);
}

TEST(JsonTreeReader, RepeatedAndUnorderedKeys) {
    const std::string_view cases[] = {R"({"b":1,"a":2,"b":3})", R"({"a":1,"a":[2],"a":{"c":3}})",
                                      R"({"z":1,"y":2,"x":3,"y":4})",
                                      R"([{"b":[1,2,3],"a":[[],[[]]]},[],{}])"};
    for (std::string_view text : cases)
        EXPECT_EQ(shape(json_value_from_text(text)), shape(plain_from_text(text))) << text;
    EXPECT_EQ(*json_value_from_text(R"({"b":1,"a":2,"b":3})"), (Json{{"a", 2}, {"b", 3}}));
}

}  // namespace
}  // namespace brendosta::json
