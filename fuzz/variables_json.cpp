// Local variables JSON from outside merged into a document with variables of its own: reading never
// fails on content, and after the merge every variable of a collection has a value in each of its modes,
// every alias names a variable of the same type, and exporting the result reads back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/unicode.h"
#include "engine/cmd/variable/variables_exchange.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "model/document.h"

using namespace brendosta;

namespace {

// Imports variables from the input and merges them into a small document that already has a
// collection, a mode and a colour variable. The merged variables must be consistent, and are then
// exported as CSS and as JSON. The JSON is imported again and merged into a second, new document,
// which must pass the same consistency check.
model::Document sample_document() {
    model::Document doc = model::new_document("Fuzz");
    model::Collection c{
        "VariableCollectionId:1", "Theme", {{"VariableCollectionId:1/mode1", "Light"}}, std::nullopt};
    doc.variables.collections.push_back(c);
    model::Variable v;
    v.id = "VariableID:1";
    v.name = "bg";
    v.collection = c.id;
    v.resolved_type = model::VariableType::color;
    // The key repeats the id of the collection's only mode; with another key the sample itself
    // would fail the check for a value in each mode.
    v.values = {{"VariableCollectionId:1/mode1", model::ColorValue{{1, 1, 1, 1}}}};
    doc.variables.variables.push_back(v);
    return doc;
}

// Looks up collections and alias targets by id in the same set, so it must run after a merge is
// complete. Extra values for modes the collection lacks are not rejected, but aliases among them
// are still checked.
void check_merged(const model::Variables& vars) {
    for (const model::Variable& v : vars.variables) {
        const model::Collection* c = vars.collections.find(v.collection);
        FUZZ_CHECK(c != nullptr, "a variable without its collection");
        for (const model::Mode& m : c->modes)
            FUZZ_CHECK(v.values.contains(m.id), "a mode without a value");
        for (const auto& [mode, value] : v.values)
            if (const auto* alias = std::get_if<model::AliasValue>(&value)) {
                const model::Variable* target = vars.variables.find(alias->value);
                // Tested before the type and id checks, which read through the pointer.
                FUZZ_CHECK(target != nullptr, "an alias to nothing");
                FUZZ_CHECK(target->resolved_type == v.resolved_type, "an alias to another type");
                FUZZ_CHECK(target->id != v.id, "an alias to itself");
            }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!base::is_valid_utf8(text)) return 0;
    auto tree = json::json_value_from_text(text);
    if (!tree) return 0;
    auto scratch = engine::import_variables_json(*tree);
    if (!scratch) return 0;
    // Built anew for each input, because the merge changes it and one input's variables must not
    // affect the next.
    model::Document doc = sample_document();
    (void)engine::merge_imported_variables(doc, *scratch);
    check_merged(doc.variables);

    // Gathered after the merge, so the exports cover the imported collections along with the
    // sample one.
    std::vector<std::string> ids;
    for (const model::Collection& c : doc.variables.collections)
        ids.push_back(c.id);
    (void)engine::variables_css(doc.variables, ids);
    // Unlike the first import, a failure here is an error, since the text was produced by the
    // exporter itself.
    auto again = engine::import_variables_json(engine::local_variables_json(doc.variables, ids));
    FUZZ_CHECK(again.has_value(), "an export that does not read back");
    // This document lacks the sample collection and variable, so aliases to them hold only if the
    // export carried them along.
    model::Document fresh = model::new_document("Again");
    (void)engine::merge_imported_variables(fresh, *again);
    check_merged(fresh.variables);
    return 0;
}
