// The value tree read from text against a plain recursive read through the same pull reader: random
// lines, valid and broken, give the same tree (kinds included) or the same error text. The tree reader
// collects members and elements on shared runs and makes each object sorted when it closes, so objects
// out of order, with repeated keys and with many members, nested in lists, are compared as well.

#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
    if (v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() == 0) {
        // Only nlohmann's own parse makes a signed zero, from "-0", which this reader reads as -0.0.
        append_shape(out, Json(-0.0));
        return;
    }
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

// A random line made worse in one of `ways` (at least 3) picked by `rng`: cut short, a stray byte of
// `strays` put in, or left whole.
void damage(std::string& out, std::mt19937_64& rng, std::size_t ways, std::string_view strays) {
    switch (rng() % ways) {
        case 0:  // cut short
            out.resize(rng() % (out.size() + 1));
            break;
        case 1:  // a stray byte
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(rng() % (out.size() + 1)),
                       strays[rng() % strays.size()]);
            break;
        default:
            break;
    }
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
                                               "\"a long text past the short kind\"",
                                               "1e-400",
                                               "-1e-400",
                                               "2.5E+3",
                                               "0e0",
                                               "-0e-0",
                                               "4.9e-324",
                                               "1.7976931348623157e308",
                                               "123456789012345678901234567890",
                                               "0.000001",
                                               "-",
                                               "\"\\u0000\\uD834\\uDD1E\\/\\b\\f\\r\\t\"",
                                               "\"\\udc00\"",
                                               "\"\\ud800\\u0041\"",
                                               "\"\\u12\"",
                                               "\"\x01\""};
        space(out);
        const std::size_t kind = depth > 6 ? 0 : below(11);
        if (kind == 10) {
            alike_list(out, depth);
        } else if (kind < 5) {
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

    // A list of objects with mostly the same members, as commands of a batch come, some members missing
    // or added, keys in and out of order, with arrays and objects inside: the reader sizes an object from
    // the one before it at its depth.
    void alike_list(std::string& out, int depth) {
        static const char* const kMembers[] = {"\"command\"", "\"params\"", "\"ids\"",  "\"name\"",
                                               "\"x\"",       "\"fills\"",  "\"type\"", "\"a\""};
        out += '[';
        const std::size_t n = below(12);
        const std::size_t usual = 1 + below(8);
        for (std::size_t i = 0; i < n; ++i) {
            if (i) out += ',';
            out += '{';
            const std::size_t members = below(4) == 0 ? below(10) : usual;
            for (std::size_t m = 0; m < members; ++m) {
                if (m) out += ',';
                out += kMembers[(m + (below(5) == 0 ? below(8) : 0)) % 8];
                out += ':';
                if (below(3) == 0) {
                    out += '[';
                    value(out, depth + 2);
                    out += ",[";
                    value(out, depth + 3);
                    out += "]]";
                } else {
                    value(out, depth + 2);
                }
            }
            out += '}';
        }
        out += ']';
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
        damage(out, rng, 4, "{}[],:\"\\ x1-e.");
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

// nlohmann's own parse of the same type, where both accept a line: the same tree, kinds included (it
// reads "-0" as a signed integer zero, which the shape takes as -0.0; it reads 1e400 as infinity, which
// this reader refuses).
CodecResult<Json> nlohmann_parse(std::string_view text) {
    Json v = Json::parse(text, nullptr, false);
    if (v.is_discarded()) return CodecFailure(CodecError{"refused", 0, 0});
    return v;
}

TEST(JsonTreeReader, RandomLinesReadAsNlohmannParsesThem) {
    LineMaker maker(58);
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string line = maker.line();
        if (!base::is_valid_utf8(line)) continue;
        const auto ours = json_value_from_text(line);
        const auto theirs = nlohmann_parse(line);
        if (!ours || !theirs) continue;
        ASSERT_EQ(shape(ours), shape(theirs)) << line;
        ++compared;
    }
    EXPECT_GT(compared, 4000);
}

// Long lists of alike elements with lists inside them, read on a fresh thread so that the shared run of
// elements starts empty and grows, moving under the elements being read: the same tree as the plain read.
TEST(JsonTreeReader, LongListsOnAFreshThreadReadAsThePlainRead) {
    static const char* const kValues[] = {
        R"({"a":[1,{"b":[]}],"a":[2]})", "-0",  "1e5", R"("s\u00e9\ud83d\ude00")", "[[],[[1]],{}]",
        "18446744073709551616",          "null"};
    std::mt19937_64 rng(7);
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) {
        std::string line = "[";
        for (int e = 0; e < 400; ++e) {
            if (e) line += ',';
            line += R"({"command":"node.set","params":{"ids":[)" + std::to_string(e) + R"(,[[],[)" +
                    std::to_string(i) + R"(]]],"props":{"name":"n","x":)" + std::to_string(e) + ".5,\"y\":";
            line += kValues[rng() % std::size(kValues)];
            line += R"(,"fills":[{"type":"solid","color":"#3366FF"}],"visible":true}}})";
        }
        line += ']';
        lines.push_back(std::move(line));
    }
    // One broken line: the error and its place as the plain read gives them.
    lines.back().insert(lines.back().size() / 2, "]");
    std::vector<std::string> ours(lines.size());
    std::thread([&] {
        for (std::size_t i = 0; i < lines.size(); ++i)
            ours[i] = shape(json_value_from_text(lines[i]));
    }).join();
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(ours[i], shape(plain_from_text(lines[i]))) << lines[i];
    EXPECT_EQ(ours.back().rfind("error", 0), 0u);
    EXPECT_EQ(ours.front().rfind("error", 0), std::string::npos);
}

// Numbers of every length of whole and fraction digits (read eight at a time by the tree reader when the
// text goes on), followed by the next element, against the general number reader of the plain read.
TEST(JsonTreeReader, NumbersOfAnyLengthReadAsTheGeneralPath) {
    std::mt19937_64 rng(43);
    auto digits = [&](std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i)
            out += static_cast<char>('0' + rng() % 10);
        return out;
    };
    for (int i = 0; i < 3000; ++i) {
        std::string line = "[";
        for (int k = 0; k < 8; ++k) {
            if (k) line += rng() % 4 == 0 ? ", " : ",";
            if (rng() % 3 == 0) line += '-';
            line += rng() % 6 == 0 ? "0" : std::to_string(1 + rng() % 9) + digits(rng() % 21);
            if (rng() % 3 != 0) line += "." + digits(rng() % 21);
            if (rng() % 8 == 0) line += "e" + std::to_string(static_cast<int>(rng() % 40) - 20);
        }
        line += rng() % 2 ? "]" : "]   ";
        ASSERT_EQ(shape(json_value_from_text(line)), shape(plain_from_text(line))) << line;
    }
}

// Objects as the tree reader sorts them when they close: up to hundreds of members (past the insertion
// sort and the flat limit), keys out of order and repeated (the last value stays), keys equal after
// decoding their escapes, keys that are prefixes of each other, that share their first eight bytes or
// differ only past them, bytes above 0x7F; lists of such objects in objects, to any depth.
struct ObjectMaker {
    std::mt19937_64 rng;
    explicit ObjectMaker(std::uint64_t seed) : rng(seed) {}

    std::size_t below(std::size_t n) { return static_cast<std::size_t>(rng() % n); }

    std::string key(std::size_t members) {
        static const char* const kKeys[] = {"\"a\"",
                                            "\"b\"",
                                            "\"ab\"",
                                            "\"\"",
                                            "\"abcdefgh\"",
                                            "\"abcdefghi\"",
                                            "\"abcdefgh\\u0069\"",
                                            "\"abcdefgz\"",
                                            "\"abcdefghij\"",
                                            "\"abcdefghz\"",
                                            "\"\\u0061\"",
                                            "\"\u00e9\"",
                                            "\"\\u00e9\"",
                                            "\"z\"",
                                            "\"\\ud83d\\ude00\"",
                                            "\"a\\u0000\"",
                                            "\"ids\"",
                                            "\"props\"",
                                            "\"name\"",
                                            "\"\\u007f\"",
                                            "\"\xc2\x80\""};
        if (below(3) == 0) return kKeys[below(std::size(kKeys))];
        // Numbered keys, so that large objects hold mostly distinct keys, in any order.
        return "\"k" + std::to_string(below(members + 1)) + "\"";
    }

    void value(std::string& out, int depth) {
        static const char* const kScalars[] = {"1",
                                               "-2.5",
                                               "true",
                                               "null",
                                               "\"s\"",
                                               "\"Card \\\"hero\\\" \u2014 7\"",
                                               "\"a\\u00e9\\ud83d\\ude00\\n\"",
                                               "[]",
                                               "{}",
                                               "18446744073709551616"};
        const std::size_t kind = depth > 2 ? 0 : below(6);
        if (kind == 0 || kind == 1) {
            out += kScalars[below(std::size(kScalars))];
        } else if (kind == 2) {
            out += '[';
            const std::size_t n = below(5);
            for (std::size_t i = 0; i < n; ++i) {
                if (i) out += ',';
                if (below(2)) {
                    object(out, depth + 1);
                } else {
                    value(out, depth + 1);
                }
            }
            out += ']';
        } else {
            object(out, depth + 1);
        }
    }

    void object(std::string& out, int depth) {
        const std::size_t members = depth <= 1 && below(4) == 0 ? 100 + below(300) : below(20);
        out += '{';
        for (std::size_t i = 0; i < members; ++i) {
            if (i) out += below(16) == 0 ? " , " : ",";
            out += key(members);
            out += below(16) == 0 ? " : " : ":";
            value(out, depth + 1);
        }
        out += '}';
    }

    std::string line() {
        std::string out;
        if (below(3) == 0) {
            value(out, 0);
        } else {
            object(out, 0);
        }
        damage(out, rng, 3, "{}[],:\"\\ x1-u");
        return out;
    }
};

// The same members after the same random inserts and erases, from the object as read and as the plain
// read made it (a large object read out of order is a sorted run, which the first insert out of order
// turns into a tree).
void expect_same_after_edits(Json ours, Json plain, std::mt19937_64& rng) {
    if (!ours.is_object()) return;
    for (int i = 0; i < 40; ++i) {
        const std::string key = "k" + std::to_string(rng() % 500);
        if (rng() % 3 == 0) {
            ours.erase(key);
            plain.erase(key);
        } else {
            ours[key] = i;
            plain[key] = i;
        }
    }
    ASSERT_EQ(ours.dump(), plain.dump());
}

TEST(JsonTreeReader, ObjectsOutOfOrderAndRepeatedReadAsThePlainRead) {
    ObjectMaker maker(61);
    std::vector<std::string> lines;
    for (int i = 0; i < 1500; ++i) {
        std::string line = maker.line();
        if (base::is_valid_utf8(line)) lines.push_back(std::move(line));
    }
    // Read on a fresh thread, whose runs start empty: each line after one that failed part way reads
    // with what the failure left behind.
    std::vector<std::string> ours(lines.size());
    std::vector<Json> trees(lines.size());
    std::thread([&] {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            auto r = json_value_from_text(lines[i]);
            ours[i] = shape(r);
            if (r) trees[i] = std::move(*r);
        }
    }).join();
    std::mt19937_64 rng(3);
    int trees_read = 0;
    int errors = 0;
    int large = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto plain = plain_from_text(lines[i]);
        ASSERT_EQ(ours[i], shape(plain)) << lines[i];
        if (!plain) {
            ++errors;
            continue;
        }
        ++trees_read;
        // Against nlohmann's own parse into its own objects as well.
        ASSERT_EQ(trees[i].dump(), nlohmann::json::parse(lines[i]).dump()) << lines[i];
        if (trees[i].is_object() && trees[i].size() > 128) ++large;
        expect_same_after_edits(trees[i], *plain, rng);
    }
    EXPECT_GT(trees_read, 400);
    EXPECT_GT(errors, 400);
    EXPECT_GT(large, 40);
}

// Lines past what the runs keep between reads (members, decoded key bytes, elements), each followed by a
// small line: the runs are given back and taken anew.
TEST(JsonTreeReader, RunsPastTheirKeptSizesReadAsThePlainRead) {
    std::string many = "[{";
    for (int i = 70000; i > 0; --i)
        many += "\"k" + std::to_string(i) + "\":[" + std::to_string(i) + "],";
    many += "\"k0\":0}]";
    std::string escaped = "{";
    for (int i = 0; i < 20000; ++i)
        escaped += "\"key \\u00e9 " + std::to_string(i % 15000) + std::string(40, 'x') +
                   "\":" + std::to_string(i) + ",";
    escaped += "\"\":[{\"b\":1,\"a\":2}]}";
    std::string elements = "[";
    for (int i = 0; i < 300000; ++i)
        elements += std::to_string(i % 7) + ",";
    elements += "{\"b\":[1],\"a\":{}}]";
    const std::string small = R"({"b":{"d":[1,{"f":2,"e":3}],"c":4},"a":[[],{}]})";
    const std::string lines[] = {
        many, small, escaped, small, elements, small, many.substr(0, many.size() / 2), small};
    std::vector<std::string> ours;
    std::thread([&] {
        for (const std::string& line : lines)
            ours.push_back(shape(json_value_from_text(line)));
    }).join();
    for (std::size_t i = 0; i < std::size(lines); ++i)
        ASSERT_EQ(ours[i], shape(plain_from_text(lines[i]))) << i;
    EXPECT_EQ(ours[6].rfind("error", 0), 0u);
}

// Strings with escapes, decoded by the tree reader's own loop when well-formed and read again by the pull
// reader otherwise: every prefix and every byte replaced, as a value, a key and inside lists and objects,
// give the plain read's string or error.
TEST(JsonTreeReader, EscapedStringsCutAndBrokenReadAsThePlainRead) {
    const std::string strings[] = {
        R"("Card \"hero\" — 12")",
        R"("\u00e9\u0041\u20ac\ud83d\ude00")",
        R"("\b\f\n\r\t\/\\\"")",
        R"("\uD834\uDD1Ex\u0000y")",
        R"("x\ud800")",
        R"("\udc00")",
        R"("\udc00\udc01")",
        R"("\ud800\ud800")",
        R"("\ud800\u0041")",
        R"("\ud800\\u0041")",
        R"("\u12g4")",
        R"("\x")",
        "\"tab\there\"",
        "\"" + std::string(70, 'a') + "\\n" + std::string(70, 'b') + "\\u00e9\\\"" + std::string(200, 'c') +
            "\"",
    };
    int compared = 0;
    for (const std::string& s : strings) {
        const std::string texts[] = {s, "[" + s + "]", R"({"k":)" + s + "}", "{" + s + ":1}",
                                     "[1," + s + R"(,{"a":[)" + s + "]," + s + ":" + s + "}]"};
        for (const std::string& text : texts) {
            std::vector<std::string> variants;
            for (std::size_t cut = 0; cut <= text.size(); ++cut)
                variants.push_back(text.substr(0, cut));
            for (std::size_t at = 0; at < text.size(); ++at) {
                for (char c : std::string_view("\"\\u0 x")) {
                    std::string v = text;
                    v[at] = c;
                    variants.push_back(std::move(v));
                }
            }
            for (const std::string& v : variants) {
                if (!base::is_valid_utf8(v)) continue;
                ASSERT_EQ(shape(json_value_from_text(v)), shape(plain_from_text(v))) << v;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 10000);
}

TEST(JsonTreeReader, RepeatedAndUnorderedKeys) {
    const std::string_view cases[] = {R"({"b":1,"a":2,"b":3})", R"({"a":1,"a":[2],"a":{"c":3}})",
                                      R"({"z":1,"y":2,"x":3,"y":4})",
                                      R"([{"b":[1,2,3],"a":[[],[[]]]},[],{}])"};
    for (std::string_view text : cases)
        EXPECT_EQ(shape(json_value_from_text(text)), shape(plain_from_text(text))) << text;
    EXPECT_EQ(*json_value_from_text(R"({"b":1,"a":2,"b":3})"), (Json{{"a", 2}, {"b", 3}}));
}

// Refusing repeats names the key at its second place, in an object of any size or depth, also when the key
// is written with escapes; a text without repeats reads as with the default.
TEST(JsonTreeReader, RepeatedKeysRefused) {
    std::string many = "{";
    for (int i = 40; i > 0; --i)
        many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    many += "\"k7\":0}";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {R"({"b":1,"a":2,"b":3})", "duplicate field `b` at line 1 column 14"},
        {"{\"links\":[{\"name\":\"x\",\n \"name\":\"y\"}]}", "duplicate field `name` at line 2 column 2"},
        {R"({"a":1,"\u0061":2})", "duplicate field `a`"},
        {many, "duplicate field `k7`"},
    };
    for (const auto& c : cases) {
        auto r = json_value_from_text(c.text, RepeatedKeys::Refuse);
        ASSERT_FALSE(r) << c.text;
        EXPECT_TRUE(r.error().to_string().starts_with(c.error)) << r.error().to_string();
        EXPECT_TRUE(json_value_from_text(c.text)) << c.text;
    }
    const std::string_view unique = R"({"z":1,"y":{"b":2,"a":3},"x":[{"b":1,"a":2}]})";
    EXPECT_EQ(*json_value_from_text(unique, RepeatedKeys::Refuse), *json_value_from_text(unique));
}

}  // namespace
}  // namespace brendosta::json
