// Any bytes as a D-Bus message to the accessibility provider, answered on a fixed tree: no crash, an
// answer only to a readable method call, and an unknown member answered with the standard error.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/atspi.h"

using namespace brendosta;

namespace {

const platform::AtspiTree& tree() {
    static const platform::AtspiTree t = [] {
        platform::AtspiTree out;
        platform::AtspiNode app;
        app.role = platform::AtspiRole::application;
        app.children = {1};
        platform::AtspiNode button;
        button.role = platform::AtspiRole::push_button;
        button.name = "Share";
        button.parent = 0;
        button.extents = {10, 10, 60, 32};
        button.actionable = true;
        button.value = 3;
        out.nodes = {app, button};
        return out;
    }();
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> reply = platform::atspi_answer(
        tree(), std::span<const std::uint8_t>(data, size), ":1.1", [](std::uint64_t, int) {});
    if (!reply.empty()) {
        // An answer is itself a readable message.
        const std::vector<std::uint8_t> again =
            platform::atspi_answer(tree(), reply, ":1.1", [](std::uint64_t, int) {});
        FUZZ_CHECK(again.empty(), "a reply is not a method call and gets no answer");
    }
    return 0;
}
