// `run` scripts over a small document: one batch of steps, `command.batch` inside it at any depth,
// `$step` references, undo, redo and repeat. Only commands that stay inside the session are let through
// (nothing that reaches files, the clipboard or the network). A failed script leaves every tab holding
// the very snapshot it held before; a script that runs leaves sound trees, and one undo gives back the
// document from before it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "apps/brendosta-cli/run_script.h"
#include "base/unicode.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "fuzz/fuzz_check.h"
#include "model/document.h"
#include "model/tree.h"

using namespace brendosta;

namespace {

constexpr std::string_view kAllowed[] = {
    "command.batch",
    "edit.undo",
    "edit.redo",
    "edit.repeat",
    "edit.delete",
    "edit.duplicate",
    "node.reparent",
    "edit.findReplace",
    "object.batchRename",
    "transform.nudge",
    "object.toggleVisible",
    "object.toggleLock",
    "select.set",
    "select.add",
    "select.remove",
    "select.layersAt",
    "select.all",
    "select.none",
    "select.inverse",
    "select.area",
    "select.children",
    "select.parent",
    "select.next",
    "select.previous",
    "select.matching",
    "select.sameFill",
    "select.sameStroke",
    "select.sameEffect",
    "select.sameText",
    "select.sameFont",
    "select.sameInstance",
    "select.sameProperties",
    "select.byName",
};

bool allowed(std::string_view id) {
    return std::find(std::begin(kAllowed), std::end(kAllowed), id) != std::end(kAllowed);
}

// Any text under a "command" key anywhere in the parameters may be run by a nested batch.
bool only_allowed(const json::Json& v, std::size_t depth = 0) {
    if (depth > 64) return false;
    if (v.is_object()) {
        for (const auto& [key, value] : v.items()) {
            if (key == "command" && value.is_string() && !allowed(value.get_ref<const std::string&>()))
                return false;
            if (!only_allowed(value, depth + 1)) return false;
        }
    } else if (v.is_array()) {
        for (const auto& item : v)
            if (!only_allowed(item, depth + 1)) return false;
    }
    return true;
}

engine::Session start_session() {
    model::Document doc = model::new_document("run");
    const model::NodeId page = model::add_page(doc, "Page 1");
    doc.current_page = page;
    auto frame = model::add_new_node(doc, page, model::Frame{}, "Card", 0, 0, 200, 100);
    (void)model::add_new_node(doc, *frame, model::Rectangle{}, "Box", 10, 10, 50, 20);
    (void)model::add_new_node(doc, *frame, model::Ellipse{}, "Dot", 80, 10, 20, 20);
    (void)model::add_new_node(doc, page, model::Rectangle{}, "Loose", 400, 0, 10, 10);
    (void)model::add_page(doc, "Page 2");
    engine::Session s = engine::session_with_document(std::move(doc));
    s.tabs.push_back(engine::new_tab_from_document(model::new_document("second")));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!base::is_valid_utf8(text)) return 0;
    auto steps = cli::parse_script_steps(text);
    if (!steps || steps->size() > 32) return 0;
    for (const cli::RunStep& step : *steps)
        if (!allowed(step.command) || !only_allowed(step.params)) return 0;

    engine::Session s = start_session();
    std::vector<engine::Snapshot> before;
    for (const engine::DocumentTab& t : s.tabs)
        before.push_back(t.document);
    const std::size_t active = s.active;

    auto ran = cli::run_steps_as_batch(s, *steps, "run fuzz");
    FUZZ_CHECK(s.tabs.size() == before.size(), "a script opens and closes no tab");
    if (!ran) {
        FUZZ_CHECK(!ran.error().error.text().empty(), "a failed step says why");
        FUZZ_CHECK(ran.error().step < steps->size(), "the failed step is one of the script's");
        FUZZ_CHECK(s.active == active, "a failed script keeps the active tab");
        for (std::size_t i = 0; i < before.size(); ++i)
            FUZZ_CHECK(s.tabs[i].document == before[i], "a failed script leaves every document as it was");
        return 0;
    }
    FUZZ_CHECK(ran->size() == steps->size(), "one result per step");
    for (const engine::DocumentTab& t : s.tabs)
        FUZZ_CHECK(model::check_tree(*t.document).empty(), "a script leaves a sound tree");
    const std::size_t changed = s.active;
    if (s.tabs[changed].document != before[changed] && !s.tabs[changed].gesture) {
        auto undone = engine::execute_command(s, "edit.undo", json::Json::object());
        FUZZ_CHECK(undone.has_value(), "a script that changed the document can be undone");
        FUZZ_CHECK(model::same_saved_content(*s.tabs[changed].document, *before[changed]),
                   "one undo gives back the document from before the script");
    }
    return 0;
}
