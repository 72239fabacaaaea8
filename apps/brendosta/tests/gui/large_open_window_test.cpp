// A large document's hit index is built aside after it opens: clicks sent the moment the editor answers
// still select the layer under the pointer. (The walk meanwhile is checked against the index in the
// model's tests, where the build can be held back.)

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "ui-support/input_queue.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRectangles = 30'000;
constexpr int kPerRow = 173;
constexpr double kPitch = 20, kSide = 16;

// One page of kRectangles squares of kSide on a grid of kPitch; the square i has the id i + 2.
void write_rectangles(const fs::path& path) {
    std::ofstream out(path);
    out << R"({"comments":[],"current_page":1,"document_colors":[],"format":"pelto","imageIndex":[],)"
        << R"("name":"Rectangles","next_id":)" << kRectangles + 2 << R"(,"nodes":{"1":{"background":)"
        << R"({"a":1,"b":1,"g":1,"r":1},"children":[)";
    for (int i = 0; i < kRectangles; ++i)
        out << (i ? "," : "") << i + 2;
    out << R"(],"flows":[],"guides":[],"height":0,"id":1,"name":"Page 1","type":"page","width":0})";
    for (int i = 0; i < kRectangles; ++i)
        out << ",\"" << i + 2 << R"(":{"fills":[{"blend":"normal","opacity":1,"type":"solid","visible":true,)"
            << R"("color":{"a":1,"r":0.2,"g":0.4,"b":0.8}}],"height":)" << kSide << R"(,"id":)" << i + 2
            << R"(,"name":"Rectangle","parent":1,"transform":[1,0,0,1,)" << (i % kPerRow) * kPitch << ","
            << (i / kPerRow) * kPitch << R"(],"type":"rectangle","width":)" << kSide << "}";
    out << R"(},"pages":[1],"styles":[],"variables":{"collections":[],"variables":[]},"version":1})";
}

json::Json pointer_click(double x, double y) {
    json::Json events = json::Json::array();
    events.push_back(json::Json{{"move", json::Json::array({x, y})}});
    events.push_back(json::Json{{"down", json::Json::array({x, y})}});
    events.push_back(json::Json{{"up", json::Json::array({x, y})}});
    return json::Json{{"events", std::move(events)}};
}

TEST(LargeOpenWindow, AClickRightAfterOpeningSelectsTheLayerUnderThePointer) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path folder = fs::temp_directory_path() / ("pelto-large-open-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct Remove {
        fs::path p;
        ~Remove() { fs::remove_all(p); }
    } remove{folder};
    const fs::path file = folder / "rectangles.json";
    write_rectangles(file);

    auto started = start_controlled_editor(file.string());
    ASSERT_TRUE(started);
    auto& c = started.control;
    const json::Json rect = c->call("ui.inspect", json::Json::object())["result"]["canvas"]["rect"];
    const json::Json view = c->call("engine.execute", json::Json{{"command", "view.get"}})["result"];
    ASSERT_TRUE(rect.is_array() && view.is_object()) << rect.dump() << view.dump();
    const double zoom = view["zoom"].get<double>();
    const double left = rect[0].get<double>(), top = rect[1].get<double>();
    const double ox = view["cx"].get<double>() - (rect[2].get<double>() - left) / (2 * zoom);
    const double oy = view["cy"].get<double>() - (rect[3].get<double>() - top) / (2 * zoom);
    // The square nearest the view's centre, then one a few rows and columns from it: far enough that the
    // two clicks are not one double click, however soon the second follows.
    const int col = static_cast<int>(view["cx"].get<double>() / kPitch);
    const int row = static_cast<int>(view["cy"].get<double>() / kPitch);
    const int away = static_cast<int>(std::ceil(ui_support::kDoubleClickDistance / (zoom * kPitch))) + 1;
    for (const auto& [dc, dr] : {std::pair{0, 0}, std::pair{-away, 2}}) {
        const int i = (row + dr) * kPerRow + col + dc;
        ASSERT_GE(i, 0);
        ASSERT_LT(i, kRectangles);
        const double x = left + zoom * ((col + dc) * kPitch + kSide / 2 - ox);
        const double y = top + zoom * ((row + dr) * kPitch + kSide / 2 - oy);
        ASSERT_EQ(c->call("ui.input", pointer_click(x, y))["ok"], true);
        const json::Json want = json::Json::array({i + 2});
        json::Json seen;
        EXPECT_TRUE(wait_until("the square to be selected",
                               [&] {
                                   seen = c->call("ui.inspect",
                                                  json::Json::object())["result"]["status"]["selection"];
                                   return seen == want;
                               }))
            << "selected " << seen.dump() << ", not " << want.dump();
    }
    EXPECT_EQ(c->call("app.quit", json::Json{{"force", true}})["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(30s), 0) << started.editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
