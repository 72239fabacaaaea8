/*
 * Checks that template_number_variables turns a table of names and numbers into variables of type
 * "number", in table order.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/values/template_variables.h"
#include "json/value.h"

namespace brendosta::engine {
namespace {

TEST(TemplateVariables, TemplateNumberVariables) {
    const std::pair<std::string_view, double> table[] = {{"sm", 4}, {"bad", NAN}};
    auto vars = template_number_variables(table);
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars[0].name, "sm");
    EXPECT_EQ(vars[0].resolved_type, "number");
    ASSERT_EQ(vars[0].values.size(), 1u);
    EXPECT_TRUE(json::json_value_eq(vars[0].values[0], json::json_f64(4)));
    // JSON has no NaN, so the entry stays and its value becomes null.
    EXPECT_TRUE(vars[1].values[0].is_null());
}

}  // namespace
}  // namespace brendosta::engine
