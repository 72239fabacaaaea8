// Connect files from any text through `codeConnect.import` on a real session: a refused import leaves the
// snapshot pointer-equal and the undo stack as it was; an accepted one exports a file that imports again
// with every link stored, so that exporting once more gives the same file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/dispatcher.h"
#include "engine/session.h"
#include "fuzz/fuzz_check.h"
#include "model/tree.h"

using namespace brendosta;

namespace {

engine::Session sample_session() {
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "P");
    const model::NodeId set =
        *model::add_new_node(doc, page, model::ComponentSet{}, "Button", 0, 0, 100, 100);
    model::Component variant;
    variant.props["Label"] = model::PropText{"OK"};
    (void)model::add_new_node(doc, set, variant, "Size=Small", 0, 0, 10, 10);
    (void)model::add_new_node(doc, page, model::Component{}, "Icon", 200, 0, 10, 10);
    (void)model::add_new_node(doc, page, model::Component{}, "Icon", 300, 0, 10, 10);
    engine::Session s = engine::session_with_document(std::move(doc));
    s.tabs[0].page = page;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    engine::Session s = sample_session();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::Snapshot before = s.tabs[0].document;
    const std::size_t undo = s.tabs[0].history.undo.size();
    auto imported = engine::execute_command(s, "codeConnect.import", json::Json{{"json", text}});
    if (!imported) {
        FUZZ_CHECK(s.tabs[0].document.get() == before.get(), "a refused import keeps the snapshot");
        FUZZ_CHECK(s.tabs[0].history.undo.size() == undo, "a refused import keeps the undo stack");
        return 0;
    }
    FUZZ_CHECK((*imported)["warnings"].size() <= 50, "at most 50 warnings");
    auto exported = engine::execute_command(s, "codeConnect.export", json::Json::object());
    FUZZ_CHECK(exported.has_value(), "export answers");
    engine::Session again = sample_session();
    auto back =
        engine::execute_command(again, "codeConnect.import", json::Json{{"json", (*exported)["text"]}});
    FUZZ_CHECK(back.has_value(), "an exported file imports");
    // Links name their component, so a record of one of two same-named components links both when read
    // again: what comes back is the same file, not the same count.
    auto exported_again = engine::execute_command(again, "codeConnect.export", json::Json::object());
    FUZZ_CHECK(exported_again.has_value(), "export answers");
    FUZZ_CHECK((*exported_again)["text"] == (*exported)["text"], "every exported link is stored again");
    return 0;
}
