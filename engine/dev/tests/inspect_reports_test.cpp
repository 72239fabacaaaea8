// The JSON of inspection rows, sections and entries: optional texts left out.

#include "engine/dev/inspect_reports.h"

#include <gtest/gtest.h>

#include "json/print.h"

namespace brendosta::engine {
namespace {

// Compact text makes each comparison exact, down to the order of keys, which the expected strings
// hold in alphabetical order.
std::string text(const json::Json& v) {
    return json::json_to_compact_text(v);
}

TEST(InspectReports, OptionalTextsAreLeftOutAndCompositionIsNullWhenAbsent) {
    EXPECT_EQ(text(inspect_row_to_value({"Width", "120", std::nullopt, std::nullopt})),
              R"({"label":"Width","value":"120"})");
    EXPECT_EQ(text(inspect_row_to_value({"Fill", "#FF0000", "#FF0000", "Brand/Red"})),
              R"({"color":"#FF0000","label":"Fill","token":"Brand/Red","value":"#FF0000"})");
    // An empty list of rows is still written, as [], unlike an optional text, which loses its key.
    EXPECT_EQ(text(inspect_section_to_value({"Layout", {}})), R"({"rows":[],"title":"Layout"})");
    EXPECT_EQ(text(asset_entry_to_value({9, "Logo", AssetKind::icon, {"SVG"}})),
              R"({"exports":["SVG"],"id":9,"kind":"icon","name":"Logo"})");
    // The page id is 2^32 + 1, so a value cut to 32 bits on the way would print as 1.
    EXPECT_EQ(text(ready_for_dev_entry_to_value({5, "Card", 4294967297, model::DevStatus::readyForDev})),
              R"({"id":5,"name":"Card","page":4294967297,"status":"readyForDev"})");
    // No composition gives JSON null rather than an object with empty fields.
    EXPECT_EQ(text(preedit_to_value(std::nullopt)), "null");
    EXPECT_EQ(text(preedit_to_value(PreeditText{"ni", 1})), R"({"cursor":1,"text":"ni"})");
}

}  // namespace
}  // namespace brendosta::engine
