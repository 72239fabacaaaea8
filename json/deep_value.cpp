/*
 * Parses JSON text into a value tree with its own stack of open containers instead of recursion,
 * so deep nesting uses heap memory rather than call stack. The outer loop reads one leaf or opens
 * one container; the inner loop then closes finished containers, moving each into its parent,
 * until one wants another value. When the stack runs empty, the root is done and the reader's
 * finish has the last word.
 */
#include "json/deep_value.h"

#include <string>
#include <utility>
#include <vector>

#include "json/text_reader.h"

namespace brendosta::json {

namespace {

struct Open {
    Json value;
    std::string key;  // of an object: the entry whose value is read next
    // Kept per level and handed to the reader at each step, so a nested container doesn't disturb
    // where its parent stands.
    bool first = true;
};

CodecResult<Json> read_leaf(TextReader& r, TextReader::Next next) {
    switch (next) {
        case TextReader::Next::String: {
            auto s = r.read_string();
            if (!s) return CodecFailure(std::move(s.error()));
            return Json(std::string(*s));
        }
        case TextReader::Next::Number: {
            auto n = r.read_number();
            if (!n) return CodecFailure(std::move(n.error()));
            if (n->kind == ValueKind::U64) return Json(n->u);
            if (n->kind == ValueKind::I64) return Json(n->i);
            return Json(n->f);
        }
        case TextReader::Next::True:
        case TextReader::Next::False: {
            auto b = r.read_bool();
            if (!b) return CodecFailure(std::move(b.error()));
            return Json(*b);
        }
        case TextReader::Next::Null: {
            if (auto z = r.read_null(); !z) return CodecFailure(std::move(z.error()));
            return Json(nullptr);
        }
        default: {
            // The reader's own message for what is no value here.
            auto s = r.read_scalar();
            if (!s) return CodecFailure(std::move(s.error()));
            return Json(nullptr);
        }
    }
}

}  // namespace

CodecResult<Json> json_value_from_deep_text(std::string_view text, std::size_t max_nesting) {
    // The reader's own budget is never used: brackets are taken with `eat`, and the levels counted here.
    TextReader r(text);
    std::vector<Open> open;
    Json done;
    bool finished = false;
    // For [1,{"a":2}] the array opens and 1 is appended, then the object opens and takes 2 under
    // "a". It has no further key, so it moves into the array, which has no further element and
    // becomes the root.
    while (!finished) {
        // One value: a container opens a level, a leaf is read whole.
        Json value;
        const TextReader::Next next = r.peek();
        if (next == TextReader::Next::Array || next == TextReader::Next::Object) {
            (void)r.eat(next == TextReader::Next::Array ? '[' : '{');
            // With max_nesting 3, two containers may be open at once and a third bracket fails, as
            // 2 + 1 reaches the limit. A limit of 1 admits only a bare leaf.
            if (open.size() + 1 >= max_nesting) return CodecFailure(r.error_here(kRecursionLimit));
            open.push_back({next == TextReader::Next::Array ? Json::array() : Json::object(), {}, true});
        } else {
            auto leaf = read_leaf(r, next);
            if (!leaf) return leaf;
            value = std::move(*leaf);
            if (open.empty()) {
                done = std::move(value);
                finished = true;
            } else if (open.back().value.is_array()) {
                open.back().value.push_back(std::move(value));
            } else {
                // A repeated key overwrites the earlier value, so the last one wins; closed
                // containers are stored by the same rule below.
                open.back().value[open.back().key] = std::move(value);
            }
        }
        // Close the containers that end here, until one wants another value.
        while (!finished) {
            // The stack can't be empty here: a leaf without a parent sets finished, and so does
            // closing the last container.
            Open& top = open.back();
            if (top.value.is_array()) {
                auto more = r.next_element(top.first);
                if (!more) return CodecFailure(std::move(more.error()));
                if (*more) break;
            } else {
                auto key = r.next_key(top.first);
                if (!key) return CodecFailure(std::move(key.error()));
                if (*key) {
                    // Stored in the level because the key is needed again only after its value,
                    // perhaps a whole nested container, has been read.
                    top.key.assign(**key);
                    if (auto colon = r.expect_colon(); !colon) return CodecFailure(std::move(colon.error()));
                    break;
                }
            }
            // Moved out before pop_back, which destroys the level that top refers to.
            Json closed = std::move(top.value);
            open.pop_back();
            if (open.empty()) {
                done = std::move(closed);
                finished = true;
            } else if (open.back().value.is_array()) {
                open.back().value.push_back(std::move(closed));
            } else {
                open.back().value[open.back().key] = std::move(closed);
            }
        }
    }
    if (auto end = r.finish(); !end) return CodecFailure(std::move(end.error()));
    return done;
}

}  // namespace brendosta::json
