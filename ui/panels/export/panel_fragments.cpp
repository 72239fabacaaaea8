/*
 * Picks the texts for empty panels: with no filter the layer list suggests what to add, with one
 * it says nothing matches.
 */
#include "ui/panels/export/panel_fragments.h"

#include "base/unicode.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

std::string_view layers_empty_text(std::string_view filter) {
    return filter.empty() ? tr("Add a frame (F) or a shape (R) to get started") : tr("No matching layers");
}

std::string_view versions_empty_text() {
    return tr("No saved versions yet. Save a version to mark a point in your work you can come back to.");
}

}  // namespace brendosta::ui
