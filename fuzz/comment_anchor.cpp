// The `anchor` parameter of the comment commands: whatever value and point a script passes, the pin is
// anchored to nothing or to a layer of the thread's page other than the page, and the search for the
// frame under the point ends, also in a tree whose frame lists itself as its child.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/unicode.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "model/comment_anchors.h"
#include "model/outlines.h"
#include "model/tree.h"

using namespace brendosta;

namespace {

struct Fixture {
    model::Document doc = model::new_document("Fuzz");
    model::NodeId page = 0;
    model::NodeId other = 0;

    Fixture() {
        page = model::add_page(doc, "Page 1");
        other = model::add_page(doc, "Page 2");
        // Damaged data: a frame at the origin that is its own child, under the others.
        auto loop = *model::add_new_node(doc, page, model::Frame{}, "Loop", 0, 0, 300, 300);
        doc.nodes.mutate(loop)->children.push_back(loop);
        auto frame = *model::add_new_node(doc, page, model::Frame{}, "Card", 0, 0, 100, 100);
        auto group = *model::add_new_node(doc, frame, model::Group{}, "Group", 10, 10, 50, 50);
        (void)model::add_new_node(doc, group, model::Frame{}, "Inner", 0, 0, 20, 20);
        (void)model::add_new_node(doc, other, model::Frame{}, "Far", 0, 0, 100, 100);
        doc.touched.clear();
    }
};

double number_or(const json::Json& v, const char* key, double fallback) {
    if (!v.is_object()) return fallback;
    auto it = v.find(key);
    return it != v.end() && it->is_number() ? it->get<double>() : fallback;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!base::is_valid_utf8(text)) return 0;
    auto tree = json::json_value_from_text(text);
    if (!tree) return 0;
    static const Fixture f;

    const json::Json* anchor = &*tree;
    if (tree->is_object()) {
        auto it = tree->find("anchor");
        if (it != tree->end()) anchor = &*it;
    }
    const geom::Point point{number_or(*tree, "x", 15), number_or(*tree, "y", 15)};
    auto id = model::resolve_comment_anchor(f.doc, f.page, point, *anchor);
    if (id) {
        FUZZ_CHECK(*id != f.page, "a pin is never anchored to its page");
        FUZZ_CHECK(f.doc.nodes.contains(*id), "an anchor is a layer");
        if (!anchor->is_boolean())
            FUZZ_CHECK(model::page_of_node(f.doc, *id) == f.page, "the anchor lies on the page");
        if (anchor->is_boolean())
            FUZZ_CHECK(model::is_frame_like_or_section(model::node_by_id(f.doc, *id)->kind),
                       "the search answers a frame");
    }
    return 0;
}
