// Random documents with effects through the SVG export. Every export that succeeds is one well-formed
// XML document (libxml2 parses it without recovery) ending in a line feed.

#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/random_pdf_document.h"
#include "model/document.h"
#include "svg/export_svg.h"

namespace {

// Effects the PDF document leaves out: the ones SVG draws as shapes and images.
void add_effects(brendosta::fuzz::ByteSource& in, brendosta::fuzz::RandomPdfDocument& d) {
    using namespace brendosta;
    for (model::NodeId id : model::node_and_descendants(d.doc, d.page)) {
        if (in.empty()) return;
        if (in.below(3) != 0) continue;
        model::Node* n = model::node_mut(d.doc, id);
        if (!n || model::is_kind<model::Page>(n->kind)) continue;
        model::Shadow s;
        s.spread = double(in.below(5)) - 2;
        s.radius = in.below(3) * 4.0;
        s.show_behind = in.below(2) != 0;
        switch (in.below(6)) {
            case 0:
                n->effects.push_back(model::Effect{model::DropShadow{s}});
                break;
            case 1:
                n->effects.push_back(model::Effect{model::InnerShadow{s}});
                break;
            case 2:
                n->effects.push_back(model::Effect{model::Noise{}});
                break;
            case 3:
                n->effects.push_back(model::Effect{model::BackgroundBlur{}});
                break;
            case 4:
                n->effects.push_back(model::Effect{model::Texture{}});
                break;
            default:
                n->name = in.below(2) ? "clip1" : "a\x01 <b>";
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brendosta;
    fuzz::ByteSource in(data, size);
    fuzz::RandomPdfDocument d = fuzz::random_pdf_document(in);
    add_effects(in, d);
    svg::SvgExportOptions options;
    options.id_attribute = in.below(2) != 0;
    options.outline_text = in.below(2) != 0;
    options.simplify_stroke = in.below(2) != 0;
    // Backdrops get less drawing than the writer's own bound allows, so that a run that reaches it stays
    // quick under the instrumentation; past it, the same code leaves them out.
    options.backdrop_work = std::uint64_t{8} << 20;
    auto text = svg::export_svg(d.doc, d.top, options);
    if (!text) return 0;
    FUZZ_CHECK(!text->empty() && text->back() == '\n', "no line feed at the end");
    xmlDocPtr parsed =
        xmlReadMemory(text->data(), int(text->size()), "export.svg", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    FUZZ_CHECK(parsed != nullptr, "the export is not well-formed XML");
    xmlFreeDoc(parsed);
    return 0;
}
