// The parameter readers every command shares, over one random parameter object: numbers with units,
// booleans, ids, points, counts, target layers, colours and paints. None crashes; what reads is usable
// (finite numbers, ids of the document's layers) and every failure is an ordinary error with its text.
// A new shared reader joins through the table below.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "engine/params/paint_params.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "model/tree.h"

using namespace brendosta;
using engine::EngineError;

namespace {

// One session for the whole process, built on first use: a document whose current page holds four
// small frames, which gives the id and target readers real layers to find. The readers get it as
// const, so its state does not depend on earlier inputs.
const engine::Session& session() {
    static const engine::Session s = [] {
        model::Document doc = model::new_document("params");
        const model::NodeId page = model::add_page(doc, "Page");
        doc.current_page = page;
        for (int i = 0; i < 4; ++i)
            (void)model::add_new_node(doc, page, model::Frame{}, "f", 0, 0, 10, 10);
        return engine::session_with_document(std::move(doc));
    }();
    return s;
}

// The rule for every refused parameter: the error may be of any kind but `Internal`, and must
// carry a message.
void ordinary(const EngineError& e) {
    FUZZ_CHECK(!e.is<engine::Internal>(), "a reading failure is not an internal error");
    FUZZ_CHECK(!e.text().empty(), "a reading failure has a text");
}

bool finite_colour(const model::Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// Looks only at failures; a value that was read is left to the caller, which knows what makes it
// usable.
template <class T>
void check_result(const engine::EngineResult<T>& r) {
    if (!r) ordinary(r.error());
}

// `run` is a plain function pointer, so a table entry must be a lambda without captures and
// reaches the fixture through `session()`. It is given both the parameter object, for readers that
// look up a key, and the bare value, for readers that take it directly.
struct Reader {
    std::string_view name;
    void (*run)(const json::Json& params, const json::Json& value);
};

constexpr std::string_view kCommand = "fuzz.params";

const Reader kReaders[] = {
    {"number",
     [](const json::Json&, const json::Json& v) {
         // Reading nothing is a fine outcome; a NaN or an infinity is not.
         if (auto n = engine::value_as_number(v)) FUZZ_CHECK(std::isfinite(*n), "a number is finite");
     }},
    {"bool", [](const json::Json&, const json::Json& v) { (void)engine::value_as_bool(v); }},
    {"node id", [](const json::Json&, const json::Json& v) { (void)engine::value_as_node_id(v); }},
    {"preview",
     [](const json::Json&, const json::Json& v) {
         const std::string p = engine::value_preview(v);
         FUZZ_CHECK(base::is_valid_utf8(p), "a preview is text");
         // Counts decoded characters, not bytes, and leaves room for one beyond the 40: forty
         // two-byte letters and one more character pass as 41, though they take over 80 bytes.
         FUZZ_CHECK(base::decode_utf8(p).size() <= 41, "a preview is cut after 40 characters");
     }},
    {"point",
     [](const json::Json& params, const json::Json&) {
         if (auto p = engine::point_field(params, "v"))
             FUZZ_CHECK(std::isfinite(p->x) && std::isfinite(p->y), "a point is finite");
     }},
    {"text",
     [](const json::Json& params, const json::Json&) {
         (void)engine::text_param(params, "v");
         check_result(engine::required_text_param(kCommand, params, "v"));
     }},
    {"number param",
     [](const json::Json& params, const json::Json&) {
         auto n = engine::required_number_param(kCommand, params, "v");
         // A refusal is checked here first; `n` is dereferenced only when it holds a number.
         check_result(n);
         if (n) FUZZ_CHECK(std::isfinite(*n), "a number parameter is finite");
         // The fallback 1 is finite itself, so this must hold whether or not `v` reads as a
         // number.
         FUZZ_CHECK(std::isfinite(engine::number_param_or(params, "v", 1)),
                    "a number or its fallback is finite");
     }},
    {"count",
     [](const json::Json& params, const json::Json&) {
         check_result(engine::required_count_param(kCommand, params, "v"));
         check_result(engine::optional_count_param(kCommand, params, "v"));
     }},
    {"node id param",
     [](const json::Json& params, const json::Json&) {
         (void)engine::node_id_param(params, "v");
         check_result(engine::optional_node_id_param(kCommand, params, "v"));
         check_result(engine::required_node_id_param(kCommand, params, "v"));
     }},
    {"targets",
     [](const json::Json& params, const json::Json&) {
         // The same document the target reader searches, so the ids it returns can be looked up
         // here.
         const model::Document& doc = *session().tabs.front().document;
         (void)engine::ids_or_selection(session(), params);
         auto ids = engine::target_ids_param(kCommand, session(), params);
         check_result(ids);
         if (!ids) return;
         // A command gets either an error or at least one layer, never a success with an empty
         // list.
         FUZZ_CHECK(!ids->empty(), "targets are never none");
         for (model::NodeId id : *ids)
             FUZZ_CHECK(doc.nodes.contains(id), "every target is a layer of the document");
     }},
    {"colour",
     [](const json::Json&, const json::Json& v) {
         if (auto c = engine::color_value(v)) FUZZ_CHECK(finite_colour(*c), "a colour is finite");
     }},
    {"paints",
     [](const json::Json&, const json::Json& v) {
         (void)engine::paint_value(v);
         (void)engine::paint_list_value(v);
         // Normalizing changes its argument in place, while `v` is const and is read again by the
         // other readers, so it works on a copy.
         json::Json copy = v;
         engine::normalize_paint_json(copy);
     }},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!base::is_valid_utf8(text)) return 0;
    auto value = json::json_value_from_text(text);
    // Text that is not JSON ends the run here; the parameter readers only ever receive parsed
    // values.
    if (!value) return 0;
    // The value as the parameter `v`, and the whole value as the parameters (for `id`, `ids` and the like).
    json::Json params = json::Json::object();
    // Copied, not moved, because `*value` is passed to each reader again below.
    params["v"] = *value;
    for (const Reader& r : kReaders) {
        r.run(params, *value);
        // The second pass lets the input choose its own keys. For {"v": 5} the first pass reads
        // `v` as the whole object and this one reads it as 5; a top-level `ids` is likewise seen
        // as a parameter only here.
        if (value->is_object()) r.run(*value, *value);
    }
    return 0;
}
