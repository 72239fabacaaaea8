// A plug-in's `call` over any command id and parameter text, against a session of two documents: a
// refused or failed call leaves every tab holding the very snapshot it held, the same selection and
// history depth, branches, versions and unsaved mark, and the same tabs; a command off the plug-ins' list
// is never run; nothing crashes. The id is the input up to its first newline.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cmd/plugin/plugin_host.h"
#include "engine/file_access.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "fuzz/fuzz_check.h"
#include "model/tree.h"

using namespace brendosta;

namespace {

engine::Session fresh_session() {
    model::Document doc = model::new_document("host");
    const model::NodeId page = model::add_page(doc, "Page");
    doc.current_page = page;
    for (int i = 0; i < 3; ++i)
        (void)model::add_new_node(doc, page, model::Rectangle{}, "r", i * 20.0, 0, 10, 10);
    engine::Session s = engine::session_with_document(doc);
    engine::append_active_tab(s, engine::new_tab_from_document(std::move(doc)));
    s.active = 0;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    const std::string_view id = input.substr(0, cut);
    const std::string_view params =
        cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    // As during a run: no command the call reaches may open a file.
    static const bool guarded = [] {
        engine::install_access_guard(std::make_shared<const engine::AccessGuard>());
        return true;
    }();
    (void)guarded;

    engine::Session s = fresh_session();
    plugin::Manifest manifest;
    manifest.id = "fuzz";
    manifest.name = "Fuzz";
    manifest.permissions.access = (size % 2) ? plugin::Access::read : plugin::Access::write;
    struct Seen {
        std::uint64_t tab;
        engine::Snapshot document;
        std::vector<model::NodeId> selection;
        std::size_t undo;
        std::size_t branches;
        std::uint64_t versions;
        bool unsaved;
    };
    std::vector<Seen> before;
    for (const auto& t : s.tabs)
        before.push_back({t.id, t.document, t.selection, t.history.undo.size(), t.branches.size(),
                          t.versions.revision(), t.extra_dirty});
    const std::size_t journal = s.journal.size();

    engine::EnginePluginHost host(s, manifest);
    const auto reply = host.host_call(id, params);
    FUZZ_CHECK(reply.status == 0 || reply.status == 1, "a status is 0 or 1");
    const engine::CommandRecord* record = engine::find_command(s, id);
    if (record && record->plugin == engine::PluginUse::refused)
        FUZZ_CHECK(reply.status == 1 && reply.reply == "`" + std::string(id) + "` isn't available to plugins",
                   "a command off the list is refused as not available");
    if (reply.status == 0) return 0;
    FUZZ_CHECK(!reply.reply.empty(), "a refusal says why");
    FUZZ_CHECK(s.tabs.size() == before.size(), "no tab is opened or closed");
    for (std::size_t i = 0; i < before.size(); ++i) {
        FUZZ_CHECK(s.tabs[i].id == before[i].tab, "the tabs keep their order");
        FUZZ_CHECK(s.tabs[i].document == before[i].document, "every snapshot is the one held before");
        FUZZ_CHECK(s.tabs[i].selection == before[i].selection, "every selection is as before");
        FUZZ_CHECK(s.tabs[i].history.undo.size() == before[i].undo, "no undo step is left");
        FUZZ_CHECK(s.tabs[i].branches.size() == before[i].branches, "no branch is left");
        FUZZ_CHECK(s.tabs[i].versions.revision() == before[i].versions, "the versions are as before");
        FUZZ_CHECK(s.tabs[i].extra_dirty == before[i].unsaved, "the unsaved mark is as before");
    }
    FUZZ_CHECK(s.active == 0, "the active tab is as before");
    FUZZ_CHECK(s.journal.size() == journal, "the journal is as before");
    return 0;
}
