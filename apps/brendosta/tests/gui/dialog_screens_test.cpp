// The host's dialogs drawn through the GL path under a (virtual) display: each window's frame has the
// panel colour of its theme at its inner margin. Outside a display the test runs itself again under
// xvfb-run. With PELTO_DIALOG_SHOTS set to a folder, each frame is also written there as a PNG, to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "apps/brendosta/tests/gui/golden_files.h"
#include "engine/dispatcher.h"
#include "model/tree.h"
#include "render/codecs/image_encoders.h"
#include "ui/dialogs/host.h"
#include "ui/dialogs/path_dialog_window.h"
#include "ui/testing/gl_frame.h"

namespace brendosta::app {
namespace {

using namespace brendosta::ui;

// Opens each dialog of a table on its own AppState, draws it for three frames in one shared GL
// window, and compares one pixel of the last frame with dialog_frame_fill. Each table entry's open
// function sets the state field that makes dialog_host show that dialog; a further frame then asks
// centered_dialog_rect where it landed. The window and its memory last through both themes, so the
// tokens are stored before a theme's dialogs draw. The editor state is built anew each time, which
// keeps one dialog from staying open under the next.
constexpr int kWidth = 1280, kHeight = 900;

AppState sample_app() {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    // Table entries below read tabs[0], so a tab must exist: when the sample does not open, a new
    // file takes its place.
    auto opened = engine::execute_command(
        app.session, "file.open", json::Json{{"path", std::string(PELTO_EXAMPLES) + "/sample.pelto"}});
    if (!opened) (void)engine::execute_command(app.session, "file.new", json::Json::object());
    app.session.prefs.publish_server.clear();
    return app;
}

// Without the variable this does nothing. An encoding or writing failure passes silently, so the
// test's result does not depend on the pictures. The folder itself is not created here.
void save(const ui_support::CapturedFrame& f, const std::string& name) {
    const char* dir = std::getenv("PELTO_DIALOG_SHOTS");
    if (!dir) return;
    auto png = render::encode_png_rgba(f.pixels, f.width, f.height, std::nullopt);
    if (!png) return;
    std::ofstream(std::filesystem::path(dir) / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

// Rows lie one after another without padding, four bytes a pixel: at width 1280, (8, 40) starts at
// byte (40 * 1280 + 8) * 4 = 204832. Alpha is set to 255, so a comparison sees only the colour.
// The point must lie inside the frame.
ui_support::Colour pixel(const ui_support::CapturedFrame& f, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * f.width + static_cast<std::size_t>(x)) * 4;
    return {f.pixels[i], f.pixels[i + 1], f.pixels[i + 2], 255};
}

TEST(DialogScreens, EachDialogInLightAndDark) {
    if (!under_display("DialogScreens.EachDialogInLightAndDark")) return;
    auto gl = ui::testing::GlFrame::open(kWidth, kHeight);
    ASSERT_TRUE(gl) << "no GL 3.3 context";
    struct Dialog {
        const char* name;
        // The id and width are what the rectangle is looked up by later, so a pair that differs
        // from the dialog's own would move the sampled point.
        ui_support::WidgetId id;
        float width;
        std::function<void(AppState&)> open;
    };
    const Dialog dialogs[] = {
        {"preferences", ui_support::key_id("preferences_window"), 440,
         [](AppState& a) { a.preferences_open = true; }},
        {"find_replace", ui_support::key_id("find_replace_window"), 280,
         [](AppState& a) {
             a.find_replace = FindReplaceState{"Title", "Heading"};
         }},
        {"rename_layers", ui_support::key_id("rename_layers_window"), 320,
         [](AppState& a) {
             BatchRenameState s;
             const engine::DocumentTab& tab = a.session.tabs[0];
             const model::NodeRecord page = model::node_by_id(*tab.document, tab.page);
             // The first frame's layers, else the page's.
             if (page) s.ids = page->children;
             // Goes down one level only: a first layer without children leaves the page's own list
             // in place.
             if (!s.ids.empty())
                 if (const model::NodeRecord first = model::node_by_id(*tab.document, s.ids.front());
                     first && !first->children.empty())
                     s.ids = first->children;
             s.rename_to = "Card $n";
             a.batch_rename = s;
         }},
        {"import_report", ui_support::key_id("import_report_window"), 420,
         [](AppState& a) {
             ImportReport r;
             r.name = "Brand.fig";
             r.pages = 2;
             r.layers = 48;
             r.images = 3;
             for (int i = 0; i < 14; ++i)
                 r.warnings.push_back("Layer \u201cHero " + std::to_string(i) +
                                      "\u201d: the progressive blur was left out of the imported copy.");
             // The total is set apart from the list: 612 warnings are reported while only 14 lines
             // are supplied.
             r.warning_count = 612;
             a.import_report = std::pair{r, a.session.tabs[0].id};
         }},
        {"file_dialog", ui_support::key_id("path_dialog_window"), kPathDialogWidth,
         [](AppState& a) {
             // The pending dialog must hold a value before its handle can be set through it.
             a.pending_dialog = PendingDialog{};
             a.pending_dialog->handle = std::make_shared<InAppPathDialog>(
                 open_path_dialog(DialogKind::save, "Save as", "Plan.pelto",
                                  {{"Pelto (.pelto)", {"pelto"}}, {".fig (experimental)", {"fig"}}},
                                  std::filesystem::weakly_canonical(PELTO_EXAMPLES).string(), "/"));
         }},
    };
    for (bool dark : {false, true}) {
        gl->tokens = dark ? ui_support::dark_tokens() : ui_support::light_tokens();
        ui_support::store_theme_tokens(gl->memory, *gl->tokens);
        for (const Dialog& d : dialogs) {
            AppState app = sample_app();
            d.open(app);
            DialogHostContext ctx;
            ctx.info.version = "1.6.14";
            ctx.fonts_indexed = [] { return true; };
            ui_support::CapturedFrame f;
            // A dialog's height settles on its second frame, so the pixels come from the third,
            // the only one passed true.
            for (int i = 0; i < 3; ++i)
                f = gl->frame(
                    1, [&](ui_support::Ui& ui) { dialog_host(app, ui, ctx); }, i == 2);
            save(f, std::string(d.name) + (dark ? "_dark" : "_light"));
            // Inside the frame, in its margin beside the title: the panel colour.
            ui_support::Rect r{};
            // The lookup needs a Ui, which is at hand only inside a frame's callback. It runs
            // after the drawing frames, once the height has settled, and draws no dialog itself.
            gl->frame(
                1, [&](ui_support::Ui& ui) { r = centered_dialog_rect(ui, d.id, d.width); }, false);
            const ui_support::Colour fill = dialog_frame_fill(*gl->tokens);
            // The casts drop fractions: a left edge at 420.5 gives column 428. EXPECT rather than
            // ASSERT lets the remaining dialogs be checked after a mismatch.
            EXPECT_EQ(pixel(f, static_cast<int>(r.x0) + 8, static_cast<int>(r.y0) + 40), fill)
                << d.name << dark;
        }
    }
}

}  // namespace
}  // namespace brendosta::app
