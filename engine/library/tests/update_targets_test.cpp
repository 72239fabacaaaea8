/*
 * Checks how an update's library is found by id, name or path, and the errors for no match and no
 * document.
 */
#include <gtest/gtest.h>

#include "engine/library/update_targets.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(UpdateTargets, LibraryUpdateTarget) {
    model::Document doc = model::new_document("D");
    // Icons is the first link's name and the second's id, so one pass in list order would pick the
    // first.
    model::libraries_mut(doc).enabled = {{"lib-1", "Icons", "/libs/icons.pelto", 3},
                                         {"Icons", "Other", "/o", 1}};
    EXPECT_EQ(library_update_target(&doc, "Icons")->name, "Other");  // an exact id comes first
    EXPECT_EQ(library_update_target(&doc, "/libs/icons.pelto")->id, "lib-1");
    auto none = library_update_target(&doc, "Nope");
    EXPECT_EQ(none.error().text(), "no enabled library `Nope`");
    EXPECT_TRUE(library_update_target(nullptr, "x").error().is<NoOpenDocument>());
}

}  // namespace
}  // namespace brendosta::engine
