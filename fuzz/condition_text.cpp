// A condition typed into the conditional editor: any text goes through the parser, the checker, the
// builder form and the commit rule without a report, and a text that reads as the stored condition is
// never committed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "fuzz/fuzz_check.h"
#include "model/document.h"
#include "model/expr.h"
#include "ui/panels/prototype/proto_conditions.h"

using namespace brendosta;

namespace {

// Builds the variables that typed names resolve against: one each of number, string and color, and
// two booleans, one of them named "and" so that a name can collide with an operator word.
model::Document condition_document() {
    model::Document doc;
    model::Collection c;
    c.id = "VariableCollectionId:1";
    c.name = "Theme";
    c.modes = {{"VariableCollectionId:1/mode1", "Light"}, {"VariableCollectionId:1/mode2", "Dark"}};
    doc.variables.collections.push_back(c);
    const struct {
        const char* name;
        model::VariableType type;
    } named[] = {{"count", model::VariableType::number},
                 {"done", model::VariableType::boolean},
                 {"label", model::VariableType::string},
                 {"tint", model::VariableType::color},
                 {"and", model::VariableType::boolean}};
    // Incremented before use, so ids start at 1: "count" gets VariableID:1 and "and" gets
    // VariableID:5.
    int i = 0;
    for (const auto& n : named) {
        model::Variable v;
        v.id = "VariableID:" + std::to_string(++i);
        v.name = n.name;
        v.collection = c.id;
        v.resolved_type = n.type;
        doc.variables.variables.push_back(std::move(v));
    }
    return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const model::Document doc = condition_document();
    // Dereferenced without a test, so this text must keep parsing: "count" has to stay in the
    // document above, which is built first.
    static const model::Expr stored = *model::parse_expr("count >= 3", doc.variables);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!base::is_valid_utf8(text)) return 0;
    auto parsed = model::parse_expr(text, doc.variables);
    // Parsing does not make the text a condition, so type and builder form may be absent; their
    // results are dropped because only a crash matters here.
    if (parsed) {
        (void)model::expr_type(*parsed, doc.variables);
        if (auto form = ui::condition_builder_form(*parsed)) (void)ui::builder_form_to_expr(*form);
    }
    // Takes the raw text even when parsing failed, so unreadable input reaches the commit rule
    // too.
    const ui::ExprCommit c = ui::condition_text_commit(doc, stored, text);
    FUZZ_CHECK(!(c.draft && c.commit), "a text either keeps a draft or commits");
    // Compares expressions, not spelling.
    if (parsed && *parsed == stored)
        FUZZ_CHECK(!c.commit, "a text that reads as the stored condition commits nothing");
    if (c.commit) {
        FUZZ_CHECK(model::check_condition(*c.commit, doc.variables).has_value(),
                   "only a condition is committed");
        // Tests the committed expression itself, so it holds whatever the separate parse above
        // gave.
        FUZZ_CHECK(!(*c.commit == stored), "the stored condition is never committed again");
    }
    return 0;
}
