#include "ui/state/import_report.h"

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

TEST(ImportReport, WhichResultsMakeAReportAndWhatItHolds) {
    struct Case {
        const char* id;
        json::Json params, result;
        std::optional<ImportReport> expected;
    };
    const json::Json one_warning = json::Json::array({"gradient left out", 7});
    const Case cases[] = {
        {"file.save", {{"path", "/a/b.fig"}}, {{"warnings", one_warning}}, std::nullopt},
        {"file.open", {{"path", "/a/b.SVG"}}, {{"name", "B"}}, std::nullopt},
        {"file.open",
         {{"path", "/a/b.svg"}},
         {{"warnings", one_warning}},
         ImportReport{"b.svg", {}, {}, {}, false, false, {"gradient left out"}, 1}},
        {"file.openRecent",
         {{"path", "/a/b.fig"}},
         {{"name", "Plan"}, {"pages", json::json_uint(2)}, {"layers", json::json_uint(40)}, {"images", -1}},
         ImportReport{"Plan", 2, 40, {}, false, false, {}, 0}},
        {"file.import", {{"path", "/a/c.png"}}, {{"name", "c"}}, std::nullopt},
        {"file.import",
         {{"data", "…"}, {"name", "Drop"}},
         {{"warnings", one_warning}},
         ImportReport{"Drop", {}, {}, {}, false, true, {"gradient left out"}, 1}},
        {"file.import",
         {{"path", "/a/d.fig"}},
         {{"pages", json::json_uint(3)}},
         ImportReport{"d.fig", 3, {}, {}, true, false, {}, 0}},
        {"file.import",
         json::Json::object(),
         {{"pages", json::json_uint(1)}},
         ImportReport{"Imported document", 1, {}, {}, true, false, {}, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(build_import_report(c.id, c.params, c.result), c.expected)
            << c.id << " " << c.result.dump();
}

TEST(ImportReport, NotesAndNamesAreCappedAndCounted) {
    json::Json warnings = json::Json::array();
    for (int i = 0; i < 700; ++i)
        warnings.push_back(i == 0 ? std::string(2100, 'x') + "é" : "note " + std::to_string(i));
    const std::string long_name = std::string(511, 'n') + "éé";
    auto r = build_import_report("file.open", {{"path", "/a/x.fig"}},
                                 {{"warnings", warnings}, {"name", long_name}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->warning_count, 700u);
    ASSERT_EQ(r->warnings.size(), 500u);
    EXPECT_EQ(r->warnings[0], std::string(2000, 'x'));
    EXPECT_EQ(r->warnings[499], "note 499");
    EXPECT_EQ(r->name, std::string(511, 'n') + "é");  // 512 characters, the last one whole
    const json::Json j = import_report_to_json(*r);
    EXPECT_EQ(j["warningCount"], 700u);
    EXPECT_TRUE(j["pages"].is_null());
    EXPECT_EQ(j["warnings"].size(), 500u);
}

}  // namespace
}  // namespace brendosta::ui
