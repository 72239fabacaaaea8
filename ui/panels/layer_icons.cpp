/*
 * Picks one icon for a layer by testing the most specific facts first and falling back to the
 * layer's kind. A missing document, or an id the document does not hold, gives icon 6 instead of
 * failing. The function reads the document and changes nothing, so the same snapshot and id give
 * the same icon.
 */
#include "ui/panels/layer_icons.h"

#include "engine/instance_rules.h"
#include "model/node.h"
#include "model/paint.h"

namespace brendosta::ui {

Icon layer_icon(const model::Document* doc, model::NodeId id) {
    const auto icon = [](int n) { return static_cast<Icon>(n); };
    if (!doc) return icon(6);
    const model::Node* n = doc->nodes.find(id);
    if (!n) return icon(6);
    // A part of a boolean operation shows its operation, whatever its own kind, so this comes
    // before the switch. The operation's number is added to 104, so value 2 gives icon 106.
    if (n->bool_op && n->parent) {
        const model::Node* p = doc->nodes.find(*n->parent);
        if (p && model::is_kind<model::BooleanOp>(p->kind)) return icon(104 + static_cast<int>(*n->bool_op));
    }
    // The cases are positions in the kind variant; reordering its alternatives would change the
    // icons.
    switch (n->kind.index()) {
        case 1:  // frame
            // Tested before the layout, so a slot with a layout keeps the slot icon.
            if (engine::slot_property_of(*doc, id)) return icon(133);
            if (!n->layout) return icon(3);
            switch (n->layout->mode) {
                case model::LayoutMode::horizontal:
                    return icon(63);
                case model::LayoutMode::vertical:
                    return icon(64);
                default:
                    return icon(66);
            }
        case 2:
            return icon(31);
        case 3:
            return icon(4);
        case 4:
            // One image paint at any position among the fills is enough.
            for (const model::Paint& p : n->fills)
                if (model::paint_is<model::ImagePaint>(p.kind)) return icon(12);
            return icon(6);
        case 5:
            return icon(9);
        case 6:
            return icon(10);
        case 7:
            return icon(11);
        case 8:
            // Either end's marker makes it an arrow.
            if (n->stroke->cap_start >= model::StrokeCap::lineArrow ||
                n->stroke->cap_end >= model::StrokeCap::lineArrow)
                return icon(8);
            return icon(7);
        case 9:
            return icon(32);
        case 10:
            return icon(15);
        case 11:
            return icon(104 + static_cast<int>(std::get<model::BooleanOp>(n->kind).op));
        case 12:
            return icon(28);
        case 13:
            return icon(30);
        case 14:
            return icon(29);
        case 15:
            return icon(5);
        default:
            return icon(38);
    }
}

}  // namespace brendosta::ui
