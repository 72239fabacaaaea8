/*
 * Tests the choice of a free name and the credits table's labels, column widths and chip
 * positions. The name cases go through two helpers that build variables and pass them on as
 * pointers, with "C1" as the collection asked about. The label cases switch the interface
 * language, which is shared state, and switch it back at the end.
 */
#include <gtest/gtest.h>

#include "ui/files/unique_names.h"
#include "ui/i18n/interface_language.h"
#include "ui/style/credits_columns.h"

namespace brendosta::ui {
namespace {

model::Variable variable(std::string name, std::string collection) {
    model::Variable v;
    v.name = std::move(name);
    v.collection = std::move(collection);
    return v;
}

std::string propose(std::string_view base, const std::vector<model::Variable>& vars) {
    // The pointers refer to the caller's vector, which lives until the call has returned its own
    // string.
    std::vector<const model::Variable*> refs;
    for (const auto& v : vars)
        refs.push_back(&v);
    return unique_name_in_collection(base, "C1", refs);
}

TEST(UniqueNames, VariableInItsCollection) {
    EXPECT_EQ(propose("Color", {}), "Color");
    EXPECT_EQ(propose("Color", {variable("Color", "C1")}), "Color 2");
    EXPECT_EQ(
        propose("Color", {variable("Color", "C1"), variable("Color 2", "C1"), variable("Color 3", "C2")}),
        "Color 3");
    // The lowest free number wins, so a gap is filled: with "Color" and "Color 3" in use the
    // answer is "Color 2", not "Color 4".
    EXPECT_EQ(propose("Color", {variable("Color", "C1"), variable("Color 3", "C1")}), "Color 2");
    EXPECT_EQ(propose("Color", {variable("color", "C1"), variable("COLOR", "C1")}), "Color");
    EXPECT_EQ(propose("Color", {variable("Color", "C2")}), "Color");
    std::vector<model::Variable> all = {variable("Color", "C1")};
    // Together with the plain name this takes all 9999 candidates, so the base comes back although
    // it is in use. Removing the last entry frees "Color 9999" again.
    for (int n = 2; n <= 9999; ++n)
        all.push_back(variable("Color " + std::to_string(n), "C1"));
    EXPECT_EQ(propose("Color", all), "Color");
    all.pop_back();
    EXPECT_EQ(propose("Color", all), "Color 9999");
}

TEST(UniqueNames, DuplicatedMode) {
    const std::vector<NamedItem> modes = {{"Light"}, {"Light copy"}, {"Light copy 2"}};
    // The number goes after the whole base, "copy" included.
    EXPECT_EQ(unique_name("Light copy", modes), "Light copy 3");
    EXPECT_EQ(unique_name("Dark copy", modes), "Dark copy");
    EXPECT_EQ(unique_name("Light", {}), "Light");
}

TEST(CreditsColumns, LabelsAndWhichOfThemTranslate) {
    EXPECT_EQ(credits_column_labels(4), (CreditsColumnLabels{"Lines deleted", "\u2212LOC"}));
    EXPECT_EQ(credits_column_labels(7).short_label, "\u2212Bin");
    EXPECT_EQ(credits_column_labels(5).short_label, "\u0394LOC");
    EXPECT_EQ(credits_column_labels(0), (CreditsColumnLabels{"Name (A\u2013Z)", "Name"}));
    // An index with no column gets the labels of column 0.
    EXPECT_EQ(credits_column_labels(42), credits_column_labels(0));
    set_language("de", std::nullopt);
    EXPECT_EQ(credits_column_labels(3), (CreditsColumnLabels{"Hinzugefügte Zeilen", "+LOC"}));
    EXPECT_EQ(credits_column_labels(1), (CreditsColumnLabels{"Zusammengeführte PRs", "PRs"}));
    EXPECT_EQ(credits_column_labels(8).short_label, "Erster");
    // Later tests in the same process expect English labels.
    set_language("en", std::nullopt);
}

TEST(CreditsColumns, WidthsAndChipFlow) {
    const std::vector<std::optional<float>> own = {120.0f, std::nullopt, 60.0f};
    // The column without a width of its own gets 500 - 200 = 300. In the next case 250 - 200 = 50
    // is below the minimum, so it gets 100.
    EXPECT_EQ(credits_column_widths(500, 200, 100, own), (std::vector<float>{120, 300, 60}));
    EXPECT_EQ(credits_column_widths(250, 200, 100, own), (std::vector<float>{120, 100, 60}));
    // The second chip starts at 50 + 14 = 64. A third on that line would end at 114 + 14 + 50 =
    // 178, past 130, so it wraps to y 24 + 8 = 32.
    const std::vector<ui_support::Point> chips = {{50, 20}, {50, 24}, {50, 20}, {300, 20}};
    const auto at = credits_bag_positions({0, 0, 130, 500}, chips);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_EQ(at[0], (ui_support::Rect{0, 0, 50, 20}));
    EXPECT_EQ(at[1], (ui_support::Rect{64, 0, 114, 24}));
    EXPECT_EQ(at[2], (ui_support::Rect{0, 32, 50, 52}));   // wrapped below the tallest chip plus 8
    EXPECT_EQ(at[3], (ui_support::Rect{0, 60, 300, 80}));  // too wide for any line: one of its own
}

}  // namespace
}  // namespace brendosta::ui
