/*
 * Checks the built-in annotation categories and the comparison of lists of shared records. The
 * first test fixes their ids, names, colours and order; the second shows that records are compared
 * by content and not by address.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/dev_records.h"

namespace brendosta::model {
namespace {

TEST(DevRecordsCategories, DefaultsInOrder) {
    const std::vector<AnnotationCategory>& categories = default_annotation_categories();
    ASSERT_EQ(categories.size(), 4u);
    const struct {
        const char* id;
        const char* name;
        const char* hex;
    } want[] = {{"development", "Development", "#2F6FEB"},
                {"interaction", "Interaction", "#8A4FE0"},
                {"accessibility", "Accessibility", "#1E9E6A"},
                {"content", "Content", "#D97A06"}};
    // Colours are compared as hex text, so each channel has to match after rounding to a byte and
    // not as an exact float.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(categories[i].id, want[i].id);
        EXPECT_EQ(categories[i].name, want[i].name);
        EXPECT_EQ(color_to_hex(categories[i].color), want[i].hex);
    }
    // Both calls must return the same object, so callers may keep the reference.
    EXPECT_EQ(&default_annotation_categories(), &categories);  // built once
}

// A minimal record whose equality follows its double, which lets a test make it unequal to itself
// by storing NaN.
struct Sample {
    double v = 0;
    bool operator==(const Sample&) const = default;
};

TEST(DevRecordsSnapshot, SharedRecordsCompareByValue) {
    using List = std::vector<std::shared_ptr<const Sample>>;
    const auto one = std::make_shared<const Sample>(Sample{1});
    // A null entry equals another null and differs from a record, so {one, null} does not match
    // {one, one}. Lists of different lengths are unequal too.
    const List a = {one, nullptr};
    EXPECT_TRUE(detail::shared_records_equal(a, List{std::make_shared<const Sample>(Sample{1}), nullptr}));
    EXPECT_FALSE(detail::shared_records_equal(a, List{std::make_shared<const Sample>(Sample{2}), nullptr}));
    EXPECT_FALSE(detail::shared_records_equal(a, List{one, one}));
    EXPECT_FALSE(detail::shared_records_equal(a, List{one}));
    // A NaN is never equal, not even in the same shared record.
    const List nan = {std::make_shared<const Sample>(Sample{std::numeric_limits<double>::quiet_NaN()})};
    // Both sides hold the same pointer here, so a shortcut that treats equal addresses as equal
    // records would wrongly return true.
    EXPECT_FALSE(detail::shared_records_equal(nan, nan));
}

}  // namespace
}  // namespace brendosta::model
