// The comment and annotation commands over one random parameter object each, on a small document with
// threads, layers and annotations: none crashes, every refusal is an ordinary error with its text and
// leaves the document as it was, and what is stored keeps its bounds (message texts, authors, annotations
// per layer, categories).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "model/tree.h"

using namespace brendosta;

namespace {

// The first input byte picks an entry modulo the table's length: with 22 entries, byte 23 gives
// index 1, "comment.reply". Adding or reordering entries therefore changes which command a saved
// input runs.
constexpr std::string_view kCommands[] = {
    "comment.add",
    "comment.reply",
    "comment.edit",
    "comment.react",
    "comment.resolve",
    "comment.move",
    "comment.delete",
    "comment.markRead",
    "comment.open",
    "comment.next",
    "comment.zoom",
    "comment.link",
    "comment.people",
    "comment.list",
    "annotation.add",
    "annotation.edit",
    "annotation.remove",
    "annotation.list",
    "annotation.categories",
    "annotation.addCategory",
    "annotation.editCategory",
    "annotation.removeCategory",
};

// Built anew for each input because commands change the session; a shared one would make a result
// depend on the inputs before it. The thread and the annotation are added through the commands
// themselves, so the edit, reply and remove commands have something to act on.
engine::Session fresh_session() {
    model::Document doc = model::new_document("comments");
    const model::NodeId page = model::add_page(doc, "Page");
    doc.current_page = page;
    // The id is kept because the box is placed inside this frame and the annotation below is
    // attached to it.
    const model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "Card", 0, 0, 200, 100);
    (void)model::add_new_node(doc, frame, model::Rectangle{}, "Box", 10, 10, 20, 20);
    (void)model::add_page(doc, "Page 2");
    engine::Session s = engine::session_with_document(std::move(doc));
    s.tabs[0].page = page;
    (void)engine::execute_command(s, "comment.add",
                                  json::Json{{"x", 5}, {"y", 5}, {"text", "hi"}, {"author", "A"}});
    (void)engine::execute_command(s, "annotation.add", json::Json{{"id", frame}, {"label", "note"}});
    return s;
}

// Walks the whole document and not just what the command touched, so the seeded thread and
// annotation are held to the same limits.
void check_bounds(const model::Document& doc) {
    auto message_ok = [](const model::Message& m) {
        // Limits count decoded characters, not bytes, so 64 two-byte letters are still an allowed
        // author.
        FUZZ_CHECK(base::decode_utf8(m.text).size() <= 20000, "a message text is bounded");
        FUZZ_CHECK(base::decode_utf8(m.author).size() <= 64, "an author is bounded");
    };
    for (const model::Comment& c : doc.comments) {
        message_ok(c.message);
        for (const model::Message& r : c.replies)
            message_ok(r);
    }
    for (const auto& [id, n] : doc.nodes)
        FUZZ_CHECK(n.annotations().size() <= 64, "a layer holds at most 64 annotations");
    // The category list is optional; a document without one has nothing to bound.
    if (doc.annotation_categories)
        FUZZ_CHECK(doc.annotation_categories->size() <= 64, "at most 64 categories");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The byte that selects the command must exist; the JSON text after it may be empty, and then
    // fails to parse below.
    if (size < 1) return 0;
    const std::string_view command = kCommands[data[0] % std::size(kCommands)];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!base::is_valid_utf8(text)) return 0;
    auto params = json::json_value_from_text(text);
    if (!params) return 0;
    engine::Session s = fresh_session();
    // Taken after the seeding commands, so a refused command is compared with the prepared
    // document and not with an empty one.
    const engine::Snapshot before = s.tabs[0].document;
    auto r = engine::execute_command(s, command, *params);
    if (!r) {
        FUZZ_CHECK(!r.error().is<engine::Internal>(), "a refusal is not an internal error");
        FUZZ_CHECK(!r.error().text().empty(), "a refusal has a text");
        FUZZ_CHECK(s.tabs[0].document == before, "a refusal leaves the document");
    }
    // Runs after a refusal as well as after a success, as the limits must hold either way.
    check_bounds(*s.tabs[0].document);
    return 0;
}
