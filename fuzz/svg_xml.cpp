// Bytes to our DOM: either an error text or a DOM whose element count is within the limit and whose
// parent, child and sibling links agree.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "svg/xml_reader.h"

using namespace brendosta::svg;

// Reads the bytes as XML with at most 2000 elements, then checks the flat node table in one pass
// by index. Nodes refer to each other, to attributes, to names and to pooled text by index or
// offset, so each reference is tested against the table it points into. The same pass counts the
// elements, and the total must match the count the reader reports.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    XmlReadOptions options;
    options.max_elements = 2000;
    auto doc = read_xml(bytes, options);
    if (!doc) {
        FUZZ_CHECK(!doc.error().empty(), "an error has a text");
        return 0;
    }
    FUZZ_CHECK(doc->element_count <= options.max_elements, "the element count is within the limit");
    FUZZ_CHECK(!doc->nodes.empty() && !doc->nodes[0].text, "the first node is the root element");
    std::size_t elements = 0;
    for (std::uint32_t i = 0; i < doc->nodes.size(); ++i) {
        const XmlNode& n = doc->nodes[i];
        if (!n.text) ++elements;
        FUZZ_CHECK(n.attr_begin + n.attr_count <= doc->attributes.size(), "attributes lie in the table");
        FUZZ_CHECK(n.value_offset + n.value_length <= doc->pool.size(), "text lies in the pool");
        FUZZ_CHECK(n.name < doc->names.size() && n.ns < doc->namespaces.size(), "names are interned");
        // Comparing the two truth values tests both directions: node 0 has no parent, and a later
        // node must have one.
        FUZZ_CHECK((i == 0) == (n.parent == kNoNode), "only the root has no parent");
        // Since a parent's index is smaller, climbing from any node strictly decreases and must
        // end at node 0, so parent links can't form a cycle.
        if (n.parent != kNoNode) FUZZ_CHECK(n.parent < i, "a parent comes before its children");
        std::uint32_t last = kNoNode;
        for (std::uint32_t c = n.first_child; c != kNoNode; c = doc->nodes[c].next_sibling) {
            // The range test stands first so that a bad index is never used to read the node's
            // parent.
            FUZZ_CHECK(c < doc->nodes.size() && doc->nodes[c].parent == i,
                       "children point back to their parent");
            last = c;
        }
        // For a node without children the loop never runs, so its last child must be kNoNode as
        // well.
        FUZZ_CHECK(last == n.last_child, "the last child is the end of the sibling chain");
    }
    FUZZ_CHECK(elements == doc->element_count, "every element is counted");
    for (const auto& a : doc->attributes)
        FUZZ_CHECK(a.value_offset + a.value_length <= doc->pool.size(), "attribute values lie in the pool");
    return 0;
}
