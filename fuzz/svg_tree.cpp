// Bytes to the resolved tree: every transform is finite and the elements built, expansions included,
// stay within the limit.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "svg/tree.h"

using namespace brendosta::svg;

namespace {

// Parses the bytes as SVG under a cap of 20000 elements, then walks the resolved tree from its
// root. A failed parse ends the run as an ordinary outcome. A tree that comes back must report a
// count within the cap and a positive size before the walk starts. The walk recurses through
// groups, clip paths and masks, and checks the transforms of groups, paths, images and texts on
// the way.
constexpr std::size_t kLimit = 20000;

bool finite(const brendosta::geom::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

std::size_t check(const Group& g) {
    FUZZ_CHECK(finite(g.transform), "group transforms are finite");
    std::size_t nodes = 1;
    // Clip and mask content hangs off the group and not among its children, so it needs its own
    // descent; without it, transforms in there would go unchecked.
    if (g.clip_path) nodes += check(g.clip_path->root);
    if (g.mask) nodes += check(g.mask->root);
    for (const auto& c : g.children) {
        if (auto sub = std::get_if<Group>(&c.value)) nodes += check(*sub);
        if (auto p = std::get_if<PathNode>(&c.value)) {
            FUZZ_CHECK(finite(p->transform), "path transforms are finite");
            ++nodes;
        }
        if (auto im = std::get_if<ImageNode>(&c.value)) {
            FUZZ_CHECK(finite(im->transform), "image transforms are finite");
            ++nodes;
        }
        if (auto t = std::get_if<TextNode>(&c.value)) {
            FUZZ_CHECK(finite(t->transform), "text transforms are finite");
            // The end is exclusive: in a chunk of size 5, a span 5..5 is empty and passes, while
            // 4..6 fails.
            for (const auto& chunk : t->chunks)
                for (const auto& span : chunk.spans)
                    FUZZ_CHECK(span.start <= span.end && span.end <= chunk.text.size(),
                               "spans lie in their chunk");
            ++nodes;
        }
    }
    return nodes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SvgParseOptions options;
    options.max_elements = kLimit;
    options.images = std::make_shared<const ImageHrefResolver>(1 << 16, 2);
    auto tree = parse_svg_tree(bytes, options);
    if (!tree) return 0;
    FUZZ_CHECK(tree->element_count <= kLimit, "expansions stay within the element limit");
    // A NaN size fails here too, since comparing NaN with 0 is false.
    FUZZ_CHECK(tree->width > 0 && tree->height > 0, "a tree has a size");
    check(tree->root);
    return 0;
}
