// Any JSON a control client sends to ui.input, ui.set or ui.pointer: the readers never fail on it
// unexpectedly, a refused ui.input leaves the window's input queue as it was, an accepted one queues
// events for at most 256 entries, and ui.set either answers the report or one error text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/dispatcher.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "model/document.h"
#include "ui/control/control_methods.h"
#include "ui/control/input_synthesis.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = json::json_value_from_text(text);
    if (!value) return 0;
    static ui::AppState app = [] {
        model::Document doc = model::new_document("Fuzz");
        doc.current_page = model::add_page(doc, "Page 1");
        return ui::app_state_new(engine::session_with_document(std::move(doc)), ui::PlatformServices{});
    }();
    app.pending_input.clear();
    ui_support::InputEvent marker;
    marker.kind = ui_support::InputEvent::Kind::text;
    marker.text = "before";
    app.pending_input.push_back(marker);

    auto input = ui::ui_control(app, "ui.input", *value);
    if (!input) {
        FUZZ_CHECK(!input.error().empty(), "a refusal says why");
        FUZZ_CHECK(app.pending_input.size() == 1 && app.pending_input[0].text == "before",
                   "a refused request queues nothing");
    } else {
        const std::uint64_t queued = (*input)["queued"].get<std::uint64_t>();
        FUZZ_CHECK(queued <= ui::kMaxInputEntries, "at most 256 entries");
        // Each entry makes at most four events (modifiers, move, press, release).
        FUZZ_CHECK(app.pending_input.size() <= 1 + 4 * queued, "a bounded number of events");
    }
    auto set = ui::ui_control(app, "ui.set", *value);
    if (set) FUZZ_CHECK(set->is_object() && set->contains("windows"), "ui.set answers the report");
    auto pointer = ui::ui_control(app, "ui.pointer", *value);
    if (pointer) FUZZ_CHECK(pointer->contains("selection"), "ui.pointer answers the selection");
    return 0;
}
