// The Export section's rows, section, preview timing, save dialog of one setting and the Export dialog:
// what each shows for a selection and what each edit sends (replayed on the engine where it matters).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "engine/dispatcher.h"
#include "engine/session.h"
#include "ui/files/file_actions.h"
#include "ui/panels/design/design_panel.h"
#include "ui/panels/document_values.h"
#include "ui/panels/export/export_dialog.h"
#include "ui/panels/export/export_options_draw.h"
#include "ui/panels/export/export_rows.h"
#include "ui/panels/export/export_section.h"
#include "ui/panels/export/export_section_draw.h"
#include "ui/panels/export/panel_fragments.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

using json::Json;
using testing::JsonEq;
using testing::PanelInputBuilder;

// Leaves the other fields at ExportSetting's defaults, so comparing a document's setting with this
// one also checks that nothing else was changed.
model::ExportSetting setting(model::ExportFormat f, model::ExportSize size = model::ExportScale{1}) {
    model::ExportSetting s;
    s.format = f;
    s.size = size;
    return s;
}

// EXPECT does not end the test, so an empty optional is replaced by an empty Command: the caller's
// checks then fail instead of reading a value that is not there.
Command only_command(const std::optional<Command>& c) {
    EXPECT_TRUE(c.has_value());
    return c.value_or(Command{});
}

// The expected numbers follow from one sum: the row's width less the size column, the format
// column, the two buttons and the 4-point gaps. At 240 an SVG row has 54 + 44 + 12 = 110 taken,
// which leaves 130. PNG at 100 would come to −66 and SVG at 60 to −50, so both stop at the least
// suffix width of 32.
TEST(ExportRows, RasterRowsHaveASizeFieldAndTheOthersAWiderSuffix) {
    struct Case {
        model::ExportFormat format;
        float width;
        std::size_t widgets;
        float suffix;
    };
    using F = model::ExportFormat;
    // 240 − 52 − 54 − 44 − 16 = 74 with the size field; 56 more without it.
    for (const Case& c : {Case{F::png, 240, 5, 74}, Case{F::jpg, 240, 5, 74}, Case{F::webp, 240, 5, 74},
                          Case{F::svg, 240, 4, 130}, Case{F::pdf, 240, 4, 130}, Case{F::png, 100, 5, 32},
                          Case{F::svg, 60, 4, 32}}) {
        SCOPED_TRACE(model::kExportFormatNames[static_cast<std::size_t>(c.format)]);
        const ExportRowLayout l = export_row_layout(c.format, c.width);
        // Five widgets are size, suffix, format, options and remove; four means the size field is
        // the one left out.
        EXPECT_EQ(l.widgets, c.widgets);
        EXPECT_EQ(l.size_field, c.widgets == 5);
        EXPECT_FLOAT_EQ(l.suffix_width, c.suffix);
    }
    EXPECT_EQ(export_size_presets(),
              (std::vector<std::string>{"0.5x", "0.75x", "1x", "1.5x", "2x", "3x", "4x", "512w", "512h"}));
}

// Traced for the table: 12.4 + 30 = 42.4 goes up to 43 and 22 + 28 gives 50; 27.5 + 30 = 57.5 is
// cut to 52. The least widths are 36 and 44, so 2 and 5 are raised to them, and 200 stops at 52
// and 60. NaN fails every ordering comparison, so a plain clamp could let it through; it has to
// give the defaults 52 and 54.
TEST(ExportRows, ColumnsFitTheirWidestTextAndGiveTheRestToTheSuffix) {
    struct Case {
        float size_text, format_label;
        ExportColumns expected;
    };
    // Text + 30 for the size (its presets button), + 28 for the format (its chevron), within the limits;
    // no text measured gives the defaults.
    for (const Case& c : {Case{12.4f, 22, {43, 50}}, Case{27.5f, 31, {52, 59}}, Case{2, 5, {36, 44}},
                          Case{200, 200, {52, 60}}, Case{NAN, NAN, {52, 54}}}) {
        SCOPED_TRACE(c.size_text);
        const ExportColumns got = export_columns(c.size_text, c.format_label);
        EXPECT_FLOAT_EQ(got.size, c.expected.size);
        EXPECT_FLOAT_EQ(got.format, c.expected.format);
    }
    // 204 − 43 − 50 − 44 − 16 = 51; without the size field 47 more.
    const ExportRowLayout png = export_row_layout(model::ExportFormat::png, 204, {43, 50});
    EXPECT_FLOAT_EQ(png.size_width, 43);
    EXPECT_FLOAT_EQ(png.format_width, 50);
    EXPECT_FLOAT_EQ(png.suffix_width, 51);
    EXPECT_FLOAT_EQ(export_row_layout(model::ExportFormat::svg, 204, {43, 50}).suffix_width, 98);
}

// Sizes are compared by what they parse to, not by their text, so 2.0x and @2x both match a stored
// scale of 2. A text that cannot be parsed still becomes a command, because the engine's refusal
// is what tells the user about it.
TEST(ExportRows, ASizeThatMeansTheCurrentOneSendsNothing) {
    const ExportRowTarget t{{4, 9}, 1};
    const model::ExportSize two = model::ExportScale{2};
    EXPECT_FALSE(export_size_edit(t, two, "2.0x"));
    EXPECT_FALSE(export_size_edit(t, two, "@2x"));
    // Another kind with the same number, another number, and a text that does not parse all go as typed.
    for (std::string_view text : {"2w", "3x", "huge", ""}) {
        SCOPED_TRACE(text);
        const Command c = only_command(export_size_edit(t, two, text));
        EXPECT_EQ(c.id, "export.update");
        EXPECT_THAT(c.params, JsonEq(Json{{"ids", ids_json(std::vector<std::uint64_t>{4, 9})},
                                          {"index", json::json_uint(1)},
                                          {"size", std::string(text)}}));
    }
    // A suffix has no second spelling, so it is compared as plain text; clearing it is a real edit
    // and sends an empty string.
    EXPECT_FALSE(export_suffix_edit(t, "@2x", "@2x"));
    EXPECT_THAT(only_command(export_suffix_edit(t, "@2x", "")).params["suffix"], JsonEq(""));
}

// Every expected object is the row's ids and index plus the keys the edit may add, put together by
// with. Sending more would overwrite settings the user did not touch on the layers that share the
// row.
TEST(ExportRows, EachEditSendsOnlyItsOwnKeys) {
    const ExportRowTarget t{{7}, 0};
    const Json base{{"ids", ids_json(std::vector<std::uint64_t>{7})}, {"index", json::json_uint(0)}};
    auto with = [&](Json extra) {
        Json p = base;
        for (const auto& [k, v] : extra.items())
            p[k] = v;
        return p;
    };
    // Without the current setting the edit cannot know of a scale to drop, so it sends the format
    // alone.
    EXPECT_THAT(export_format_edit(t, model::ExportFormat::webp).params, JsonEq(with({{"format", "webp"}})));
    // A 2x PNG row turned to PDF or SVG loses the scale they ignore and the suffix that only named it; a
    // suffix of its own stays, and so do the scale and its suffix for a raster format.
    model::ExportSetting two;
    two.size = model::ExportScale{2};
    two.suffix = "@2x";
    EXPECT_THAT(export_format_edit(t, model::ExportFormat::pdf, &two).params,
                JsonEq(with({{"format", "pdf"}, {"size", "1x"}, {"suffix", ""}})));
    EXPECT_THAT(export_format_edit(t, model::ExportFormat::svg, &two).params,
                JsonEq(with({{"format", "svg"}, {"size", "1x"}, {"suffix", ""}})));
    EXPECT_THAT(export_format_edit(t, model::ExportFormat::jpg, &two).params,
                JsonEq(with({{"format", "jpg"}})));
    two.suffix = "-print";
    EXPECT_THAT(export_format_edit(t, model::ExportFormat::pdf, &two).params,
                JsonEq(with({{"format", "pdf"}, {"size", "1x"}})));
    // A fixed width is dropped for SVG just as a scale is. The suffix is empty already, so no
    // suffix key goes out.
    model::ExportSetting wide;
    wide.size = model::ExportWidth{512};
    EXPECT_THAT(export_format_edit(t, model::ExportFormat::svg, &wide).params,
                JsonEq(with({{"format", "svg"}, {"size", "1x"}})));
    // At 1x there is nothing to drop.
    const model::ExportSetting one;
    EXPECT_THAT(export_format_edit(t, model::ExportFormat::svg, &one).params,
                JsonEq(with({{"format", "svg"}})));
    EXPECT_THAT(export_option_edit(t, Json{{"includeBoundingBox", true}}).params,
                JsonEq(with({{"includeBoundingBox", true}})));
    EXPECT_THAT(export_remove(t).params, JsonEq(base));
    EXPECT_EQ(export_remove(t).id, "export.remove");

    struct Bleed {
        double given, sent;
    };
    // Bleed is held between 0 and 144 when the edit is built: 200 sends 144, −3 sends 0 and NaN
    // sends 0, since a NaN has no place in JSON. The four print keys go out together, changed or
    // not.
    for (const Bleed& b : {Bleed{200, 144}, Bleed{-3, 0}, Bleed{8.5, 8.5}, Bleed{std::nan(""), 0}}) {
        SCOPED_TRACE(b.given);
        model::PrintSettings p;
        p.bleed = b.given;
        p.cmyk = true;
        EXPECT_THAT(
            export_print_edit(t, p).params,
            JsonEq(with({{"bleed", b.sent}, {"cropMarks", false}, {"bleedMarks", false}, {"cmyk", true}})));
    }
}

// Three layers on one page. b has to stay the first member: members are initialised in the order
// they are declared, and the three ids come from calls on it.
struct Layers {
    PanelInputBuilder b;
    NodeId a = b.add(model::Frame{}, "Card");
    NodeId c = b.add(model::Frame{}, "Badge", 200);
    NodeId d = b.add(model::Frame{}, "Icon", 400);
};

TEST(ExportSection, SharedListsShowRowsAndDifferingOnesAreMixed) {
    Layers l;
    const std::vector<NodeId> both = {l.a, l.c};
    {
        const ExportSectionModel m = build_export_section(l.b.document(), both);
        EXPECT_FALSE(m.mixed);
        EXPECT_TRUE(m.dimmed);
        EXPECT_FALSE(m.has_items);
        EXPECT_EQ(m.plus_tooltip, "Add export setting");
        EXPECT_EQ(export_plus_command(m), (Command{"export.add", Json{{"ids", ids_json(both)}}}));
    }
    // One layer with a setting and one without already count as differing, and no row is offered
    // for either.
    l.b.node(l.a).extras->exports = {setting(model::ExportFormat::png)};
    const ExportSectionModel m = build_export_section(l.b.document(), both);
    EXPECT_TRUE(m.mixed);
    EXPECT_TRUE(m.rows.empty());
    EXPECT_EQ(m.plus_tooltip, "Replace mixed export settings");
    const Command plus = export_plus_command(m);
    // A mixed selection gets node.set, which writes the whole exports list. Adding instead would
    // leave Card with two settings and Badge with one, so the lists would still differ.
    EXPECT_EQ(plus.id, "node.set");
    EXPECT_THAT(
        plus.params,
        JsonEq(Json{
            {"ids", ids_json(both)},
            {"props", {{"exports", Json::array({export_setting_to_json(mixed_replacement_setting())})}}}}));
    // Replayed, every layer ends with exactly one setting, 1x PNG.
    engine::Session s = testing::session_for(l.b.build());
    ASSERT_TRUE(engine::execute_command(s, plus.id, plus.params));
    for (NodeId id : both) {
        const model::Node* n = s.tabs[s.active].document->nodes.find(id);
        ASSERT_NE(n, nullptr);
        ASSERT_EQ(n->exports().size(), 1u);
        EXPECT_EQ(n->exports()[0], setting(model::ExportFormat::png));
    }
    // A missing id does not make one layer mixed.
    const std::vector<NodeId> one_and_gone = {l.a, 999};
    // 999 names no layer. It is left out of the comparison instead of counting as a layer with an
    // empty list, which would make the selection mixed beside Card's one PNG.
    EXPECT_FALSE(build_export_section(l.b.document(), one_and_gone).mixed);
    EXPECT_EQ(build_export_section(l.b.document(), one_and_gone).rows.size(), 1u);
}

TEST(ExportSection, TheButtonNamesOneLayerOrCountsThem) {
    Layers l;
    l.b.node(l.a).extras->exports = {setting(model::ExportFormat::png), setting(model::ExportFormat::svg),
                                     setting(model::ExportFormat::pdf)};
    const std::vector<NodeId> one = {l.a};
    // Three settings on one layer still give one name on the button: it goes by layers, not by the
    // files they make.
    const ExportSectionModel m = build_export_section(l.b.document(), one);
    EXPECT_EQ(m.rows.size(), 3u);
    EXPECT_EQ(m.button_label, "Export Card");
    EXPECT_EQ(m.preview_layer, l.a);
    l.b.node(l.a).extras->exports = {setting(model::ExportFormat::png)};
    l.b.node(l.c).extras->exports = {setting(model::ExportFormat::png)};
    // Listed against the order they were added, to show that the preview takes the first id of the
    // selection.
    const std::vector<NodeId> two = {l.c, l.a};
    const ExportSectionModel m2 = build_export_section(l.b.document(), two);
    EXPECT_EQ(m2.button_label, "Export 2 layers");
    EXPECT_EQ(m2.preview_layer, l.c);
    // The rows' remove of the first of two shared settings names all three layers.
    l.b.node(l.a).extras->exports = {setting(model::ExportFormat::png), setting(model::ExportFormat::jpg)};
    // All three lists have to be equal, or the section would be mixed and m3 would have no rows to
    // remove.
    l.b.node(l.c).extras->exports = l.b.node(l.a).exports();
    l.b.node(l.d).extras->exports = l.b.node(l.a).exports();
    const std::vector<NodeId> three = {l.a, l.c, l.d};
    const ExportSectionModel m3 = build_export_section(l.b.document(), three);
    ASSERT_EQ(m3.rows.size(), 2u);
    const Command remove = export_remove(ExportRowTarget{m3.ids, 0});
    EXPECT_THAT(remove.params, JsonEq(Json{{"ids", ids_json(three)}, {"index", json::json_uint(0)}}));
    engine::Session s = testing::session_for(l.b.build());
    ASSERT_TRUE(engine::execute_command(s, remove.id, remove.params));
    for (NodeId id : three)
        EXPECT_EQ(s.tabs[s.active].document->nodes.find(id)->exports(),
                  std::vector<model::ExportSetting>{setting(model::ExportFormat::jpg)});
}

// The command takes print keys at its top level, so the nested print object is gone: a PDF gets
// them flat, and an SVG carries no bleed. The suffix is left out too: it belongs to the file name,
// which the dialog settles.
TEST(ExportWithSetting, HandsOverTheFlagsAndAPdfsPrintKeysAtTheTop) {
    model::ExportSetting svg = setting(model::ExportFormat::svg);
    svg.suffix = "@dark";
    svg.svgIdAttribute = true;
    const std::vector<NodeId> ids = {3};
    const Json p = export_with_setting_params(ids, svg);
    EXPECT_FALSE(p.contains("print"));
    EXPECT_FALSE(p.contains("suffix"));
    EXPECT_FALSE(p.contains("bleed"));
    EXPECT_THAT(p["svgIdAttribute"], JsonEq(true));
    EXPECT_THAT(p["svgOutlineText"], JsonEq(true));
    EXPECT_THAT(p["format"], JsonEq("svg"));
    EXPECT_THAT(p["ids"], JsonEq(ids_json(ids)));

    model::ExportSetting pdf = setting(model::ExportFormat::pdf);
    pdf.print.bleed = 500;
    pdf.print.cropMarks = true;
    const Json q = export_with_setting_params(ids, pdf);
    EXPECT_FALSE(q.contains("print"));
    EXPECT_THAT(q["bleed"], JsonEq(144.0));
    EXPECT_THAT(q["cropMarks"], JsonEq(true));
    EXPECT_THAT(q["bleedMarks"], JsonEq(false));
    EXPECT_THAT(q["cmyk"], JsonEq(false));

    // Nothing is exported yet: the single step asks for a path and carries the command to run once
    // there is one.
    const std::vector<UiStep> steps = export_with_setting_steps(ids, pdf, "Card.pdf");
    ASSERT_EQ(steps.size(), 1u);
    const auto* d = std::get_if<FileDialog>(&steps[0]);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, FileDialog::Kind::save);
    EXPECT_EQ(d->extensions, std::vector<std::string>{"pdf"});
    EXPECT_EQ(d->suggested_name, "Card.pdf");
    EXPECT_EQ(d->then.id, "file.export");
}

// Runs the handed-over parameters on a real engine, which shows that it takes the keys under these
// names. Scale 2 and a bleed are set for all three formats, so each format also meets a value it
// has no use for.
TEST(ExportWithSetting, TheEngineWritesWhatTheDialogHandsOver) {
    Layers l;
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "export_with_setting";
    std::filesystem::create_directories(dir);
    for (model::ExportFormat f :
         {model::ExportFormat::png, model::ExportFormat::svg, model::ExportFormat::pdf}) {
        const std::string ext(model::kExportFormatNames[static_cast<std::size_t>(f)]);
        SCOPED_TRACE(ext);
        model::ExportSetting s = setting(f, model::ExportScale{2});
        s.print.bleed = 9;
        const std::vector<NodeId> ids = {l.a};
        Json params = export_with_setting_params(ids, s);
        const std::string path = (dir / ("card." + ext)).string();
        params["path"] = path;
        engine::Session session = testing::session_for(l.b.build());
        const auto r = engine::execute_command(session, "file.export", params);
        ASSERT_TRUE(r) << r.error().text();
        EXPECT_GT(std::filesystem::file_size(path), 0u);
    }
    std::filesystem::remove_all(dir);
}

// A renderer that waits until released and records where it ran.
struct GatedRenderer {
    // Held through a shared_ptr because the renderer keeps a copy of that pointer: the lock and
    // the lists then stay alive for as long as a renderer does, whatever happens to the
    // GatedRenderer.
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        std::vector<std::thread::id> threads;
        std::vector<NodeId> layers;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    explicit GatedRenderer(bool open = false) { shared->open = open; }
    PreviewRenderer renderer() const {
        return [sh = shared](const model::Document&, NodeId layer, float) -> std::optional<PreviewPixels> {
            // Waits with a condition, so a release that came before the render started is seen at
            // once and a spurious wake goes back to waiting. The lock is held again for the two
            // records below.
            std::unique_lock lock(sh->m);
            sh->cv.wait(lock, [&] { return sh->open; });
            sh->threads.push_back(std::this_thread::get_id());
            sh->layers.push_back(layer);
            return PreviewPixels{2, 1, std::vector<std::uint8_t>(8, 255)};
        };
    }
    // The gate stays open after this, so later renders through the same gate run straight through.
    void release() const {
        std::lock_guard lock(shared->m);
        shared->open = true;
        shared->cv.notify_all();
    }
};

// Polls for up to 2000 × 5 ms = 10 s, so a render that never ends is reported as a failure. An
// ASSERT returns from this helper only, and the calling test goes on.
void wait_done(const ExportPreviewState& s) {
    ASSERT_TRUE(s.running);
    for (int i = 0; i < 2000 && !s.running->job->done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(s.running->job->done());
}

// Records who uploads and what. The returned function holds a pointer to this object, which must
// outlive it, and its dummy value only has to be non-null to count as a texture.
struct Uploads {
    std::vector<std::thread::id> threads;
    std::vector<std::uint32_t> widths;
    PreviewUpload upload() {
        return [this](const PreviewPixels& px) -> std::shared_ptr<void> {
            threads.push_back(std::this_thread::get_id());
            widths.push_back(px.width);
            return std::make_shared<int>(0);
        };
    }
};

// The gate makes the order certain: while it is shut the render cannot finish, so the checks that
// nothing shows yet do not depend on thread timing.
TEST(ExportPreviewPool, TheRenderIsMadeOnThePoolAndUploadedOnALaterFrame) {
    const model::Document doc;
    ExportPreviewState s;
    GatedRenderer gate;
    Uploads up;
    const ExportPreviewTarget a{1, 5};
    // The frame that asks does not wait: nothing shown, nothing uploaded.
    ExportPreviewFrame f = export_preview_frame(s, doc, a, 10, 200, 100.0, up.upload(), gate.renderer());
    EXPECT_TRUE(f.started);
    EXPECT_FALSE(f.uploaded);
    EXPECT_EQ(export_preview_texture(s, a), nullptr);
    // Frames while it renders start nothing more and show nothing.
    f = export_preview_frame(s, doc, a, 10, 200, 100.5, up.upload(), gate.renderer());
    EXPECT_FALSE(f.started || f.uploaded || f.dropped);
    gate.release();
    wait_done(s);
    // A finished render is collected only by the next call, which is why a frame has to follow
    // wait_done before anything shows.
    f = export_preview_frame(s, doc, a, 10, 200, 100.6, up.upload(), gate.renderer());
    EXPECT_TRUE(f.uploaded);
    EXPECT_FALSE(f.started);  // the same revision is reused
    ASSERT_NE(export_preview_texture(s, a), nullptr);
    EXPECT_EQ(s.texture_width, 2u);
    EXPECT_EQ(s.texture_height, 1u);
    ASSERT_EQ(gate.shared->threads.size(), 1u);
    // The render ran off this thread and the upload on it: the section's upload creates a texture,
    // which belongs to the drawing thread.
    EXPECT_NE(gate.shared->threads[0], std::this_thread::get_id());
    EXPECT_EQ(up.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    // Later frames upload nothing again.
    f = export_preview_frame(s, doc, a, 10, 200, 101.0, up.upload(), gate.renderer());
    EXPECT_FALSE(f.uploaded || f.started);
    EXPECT_EQ(up.threads.size(), 1u);
}

// What counts is the target, not the revision. A render of another layer or tab would show the
// wrong picture and is thrown away; one of an older revision of the same target is only slightly
// stale and is shown until the new one is ready.
TEST(ExportPreviewPool, ARenderOfALayerOrTabNoLongerPreviewedIsDropped) {
    struct Case {
        const char* what;
        ExportPreviewTarget later;
        std::uint64_t later_revision;
        bool dropped;
    };
    const ExportPreviewTarget a{1, 5};
    for (const Case& c : {Case{"another layer", {1, 6}, 10, true}, Case{"another tab", {2, 5}, 10, true},
                          Case{"a newer revision", {1, 5}, 11, false}}) {
        SCOPED_TRACE(c.what);
        const model::Document doc;
        ExportPreviewState s;
        GatedRenderer gate;
        Uploads up;
        ASSERT_TRUE(export_preview_frame(s, doc, a, 10, 200, 100.0, up.upload(), gate.renderer()).started);
        // Asked for while the first still renders: it waits for that one.
        EXPECT_FALSE(
            export_preview_frame(s, doc, c.later, c.later_revision, 200, 100.1, up.upload(), gate.renderer())
                .started);
        gate.release();
        wait_done(s);
        const ExportPreviewFrame f =
            export_preview_frame(s, doc, c.later, c.later_revision, 200, 100.2, up.upload(), gate.renderer());
        EXPECT_EQ(f.dropped, c.dropped);
        EXPECT_EQ(f.uploaded, !c.dropped);
        EXPECT_EQ(up.threads.size(), c.dropped ? 0u : 1u);
        // A dropped result never shows; the newer revision's render is shown meanwhile.
        EXPECT_EQ(export_preview_texture(s, a) != nullptr, !c.dropped && c.later == a);
        // The one now previewed starts as soon as the pool is free (or, for a newer revision, once the
        // 0.3 s since the last start have passed, with a repaint asked for then).
        if (c.dropped) {
            EXPECT_TRUE(f.started);
            wait_done(s);
            EXPECT_TRUE(export_preview_frame(s, doc, c.later, c.later_revision, 200, 100.3, up.upload(),
                                             gate.renderer())
                            .uploaded);
            EXPECT_NE(export_preview_texture(s, c.later), nullptr);
            EXPECT_EQ(export_preview_texture(s, a), nullptr);
            EXPECT_EQ(gate.shared->layers, (std::vector<NodeId>{a.layer, c.later.layer}));
        } else {
            EXPECT_FALSE(f.started);
            ASSERT_TRUE(f.repaint_after.has_value());
            // Started at 100.0 and asked again at 100.2, so 0.1 s of the 0.3 s is left.
            EXPECT_NEAR(*f.repaint_after, 0.1, 1e-9);
            EXPECT_TRUE(
                export_preview_frame(s, doc, c.later, 11, 200, 100.31, up.upload(), gate.renderer()).started);
            wait_done(s);
        }
    }
}

// A failure is remembered like a result, or a layer that cannot be drawn would be rendered again
// and again. The last call comes 100 s later, long past the 0.3 s wait, so only the kept revision
// can stop a second try.
TEST(ExportPreviewPool, AFailedRenderOrAWrongByteCountIsKeptAsAnEmptyPreview) {
    const PreviewRenderer fails = [](const model::Document&, NodeId, float) -> std::optional<PreviewPixels> {
        return std::nullopt;
    };
    // Four by four pixels need 4 × 4 × 4 = 64 bytes, so uploading these 60 would read past their
    // end.
    const PreviewRenderer short_rows = [](const model::Document&, NodeId,
                                          float) -> std::optional<PreviewPixels> {
        return PreviewPixels{4, 4, std::vector<std::uint8_t>(60, 255)};  // 64 bytes wanted
    };
    for (const PreviewRenderer& render : {fails, short_rows}) {
        const model::Document doc;
        ExportPreviewState s;
        Uploads up;
        const ExportPreviewTarget a{1, 5};
        ASSERT_TRUE(export_preview_frame(s, doc, a, 10, 200, 100.0, up.upload(), render).started);
        wait_done(s);
        const ExportPreviewFrame f = export_preview_frame(s, doc, a, 10, 200, 100.1, up.upload(), render);
        // uploaded tells that the result was taken, even though the upload function was never
        // called for it.
        EXPECT_TRUE(f.uploaded);
        EXPECT_TRUE(up.threads.empty());  // nothing reached the upload
        EXPECT_EQ(export_preview_texture(s, a), nullptr);
        // Not tried again for the same revision.
        EXPECT_FALSE(export_preview_frame(s, doc, a, 10, 200, 200.0, up.upload(), render).started);
    }
}

TEST(ExportPreview, RendersAgainAtMostEveryThreeTenthsOfASecond) {
    const ExportPreviewRecord rec{5, 10, 100.0};
    struct Case {
        std::optional<ExportPreviewRecord> cached;
        NodeId layer;
        std::uint64_t revision;
        double now;
        PreviewChoice choice;
    };
    // Nothing cached or another layer renders at once, and an unchanged revision is reused even
    // 400 s later. A new revision waits until 0.3 s have passed: 100.1 is too soon, 100.31 is not.
    // A clock that went back to 99.0 gives a negative age, which counts as too soon.
    for (const Case& c :
         {Case{std::nullopt, 5, 10, 100, PreviewChoice::render}, Case{rec, 5, 10, 500, PreviewChoice::reuse},
          Case{rec, 5, 11, 100.1, PreviewChoice::reuse_and_repaint},
          Case{rec, 5, 11, 100.31, PreviewChoice::render}, Case{rec, 6, 10, 100.0, PreviewChoice::render},
          Case{rec, 5, 11, 99.0, PreviewChoice::reuse_and_repaint}}) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(export_preview_decision(c.cached, c.layer, c.revision, c.now).choice, c.choice);
    }
    EXPECT_NEAR(export_preview_decision(rec, 5, 11, 100.1).repaint_after, 0.2, 1e-9);

    // A drag that changes the document every frame for 2 s at 60 frames a second, then stops.
    std::optional<ExportPreviewRecord> cache;
    int renders = 0;
    double repaint_at = -1;
    std::uint64_t revision = 1;
    // 181 steps cover 3 s, a second more than the drag, so the repaint asked for at its end falls
    // inside the loop.
    for (int frame = 0; frame <= 180; ++frame) {
        const double now = frame / 60.0;
        if (frame < 120) ++revision;
        // After the drag only the asked-for repaint draws a frame.
        if (frame >= 120 && !(repaint_at >= 0 && now + 1e-9 >= repaint_at)) continue;
        const PreviewDecision d = export_preview_decision(cache, 5, revision, now);
        repaint_at = d.choice == PreviewChoice::reuse_and_repaint ? now + d.repaint_after : -1;
        if (d.choice == PreviewChoice::render) {
            ++renders;
            cache = ExportPreviewRecord{5, revision, now};
        }
    }
    // 2 s of dragging gives at most 7 renders (0, 0.3 … 1.8), and one more after the release.
    EXPECT_LE(renders, 8);
    // In frames: renders at 0, 18, 36, 54, 72, 90 and 108 while dragging, though rounding may push
    // one back a frame. At 108 the revision is 110, so the final 121 is rendered only by the
    // repaint near 2.1 s, frame 126.
    EXPECT_GE(renders, 7);
    EXPECT_EQ(cache->revision, revision);
}

// The scale is the smallest of three: the frame's width less 16 over the texture's, the same for
// the height, and 1 over the pixels per point. For 400 × 100 in 216 × 160 these are 0.5, 1.44 and
// 1. A frame of 10 is smaller than its margins and gives 0, not a negative scale.
TEST(ExportPreview, TheTextureFitsWithoutMagnifying) {
    EXPECT_FLOAT_EQ(export_preview_scale(216, 160, 100, 50, 1), 1);     // fits at its own size
    EXPECT_FLOAT_EQ(export_preview_scale(216, 160, 400, 100, 1), 0.5);  // (216 − 16) / 400
    EXPECT_FLOAT_EQ(export_preview_scale(216, 160, 100, 100, 2), 0.5);  // one pixel per screen pixel
    EXPECT_FLOAT_EQ(export_preview_scale(10, 10, 100, 100, 1), 0);      // a frame under its margins
    EXPECT_FLOAT_EQ(export_preview_scale(216, 160, 0, 0, 1), 1);        // each side at least 1
}

// Three layers with three settings each make nine files. The names start with the first layer's,
// the list stops at six, and 9 − 6 = 3 goes into the line below it.
TEST(ExportDialog, ListsSixPlannedNamesAndCountsTheRest) {
    PanelInputBuilder b;
    std::vector<NodeId> ids;
    for (int i = 0; i < 3; ++i) {
        const NodeId id = b.add(model::Frame{}, "Frame " + std::to_string(i), 200.0 * i);
        b.node(id).extras->exports = {setting(model::ExportFormat::png), setting(model::ExportFormat::svg),
                                      setting(model::ExportFormat::pdf)};
        ids.push_back(id);
    }
    const ExportDialogModel m = build_export_dialog(&b.document(), ids, b.page());
    EXPECT_EQ(m.plan_items, 9u);
    EXPECT_EQ(m.names.size(), 6u);
    EXPECT_EQ(m.names.front(), "Frame 0.png");
    EXPECT_EQ(m.more, "and 3 more");
    EXPECT_EQ(m.own_button, "Export 3 layers");
    EXPECT_EQ(m.one_file_heading, "3 layers as one file");
    // The layers' own settings give many files here, so the step asks for a folder rather than a
    // file name.
    const ExportDialogAction own = act_export_dialog(&b.document(), m, ExportOwnSettings{}, {});
    EXPECT_TRUE(own.close);
    ASSERT_EQ(own.steps.size(), 1u);
    EXPECT_EQ(std::get<FileDialog>(own.steps[0]).kind, FileDialog::Kind::folder);

    // Nothing selected: the page's top-level layers make the one file, the page's tree the plan.
    const ExportDialogModel page = build_export_dialog(&b.document(), {}, b.page());
    EXPECT_EQ(page.one_file, ids);
    EXPECT_EQ(page.plan_items, 9u);
}

TEST(ExportDialog, FixedSettingsExportTheLayersAsOneFile) {
    std::vector<std::string> labels;
    // The positions matter as much as the labels: the choices further down pick by index, 1 for
    // PNG @2x and 6 for PDF.
    for (const FixedExport& f : fixed_exports())
        labels.push_back(f.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"PNG @1x", "PNG @2x", "PNG @3x", "JPG @2x", "WebP @2x", "SVG",
                                                "PDF"}));
    PanelInputBuilder empty("Poster");
    const ExportDialogModel none = build_export_dialog(&empty.document(), {}, empty.page());
    EXPECT_TRUE(none.names.empty());
    EXPECT_FALSE(none.more);
    // With no layers the choice ends in a status line instead of a dialog that would save nothing;
    // the dialog closes all the same.
    const ExportDialogAction nothing =
        act_export_dialog(&empty.document(), none, ExportFixedChoice{1}, model::PrintSettings{});
    EXPECT_TRUE(nothing.close);
    EXPECT_EQ(nothing.steps, (std::vector<UiStep>{Status{"Nothing to export", false}}));

    const NodeId a = empty.add(model::Frame{}, "A");
    const NodeId c = empty.add(model::Frame{}, "B", 200);
    const ExportDialogModel two = build_export_dialog(&empty.document(), {}, empty.page());
    model::PrintSettings print;
    print.bleed = 9;
    print.cmyk = true;
    const ExportDialogAction pdf = act_export_dialog(&empty.document(), two, ExportFixedChoice{6}, print);
    ASSERT_EQ(pdf.steps.size(), 1u);
    const FileDialog& d = std::get<FileDialog>(pdf.steps[0]);
    // Two layers in one file, so the name comes from the document, Poster, and not from a layer.
    EXPECT_EQ(d.suggested_name, "Poster.pdf");
    EXPECT_THAT(d.then.params["ids"], JsonEq(ids_json(std::vector<NodeId>{a, c})));
    EXPECT_THAT(d.then.params["bleed"], JsonEq(9.0));
    EXPECT_THAT(d.then.params["cmyk"], JsonEq(true));
    EXPECT_TRUE(act_export_dialog(&empty.document(), two, ExportFigChoice{}, print).fig);
    // Without a document nothing is exported whichever row is chosen.
    const ExportDialogModel no_doc = build_export_dialog(nullptr, {}, 0);
    EXPECT_EQ(act_export_dialog(nullptr, no_doc, ExportFixedChoice{0}, print).steps,
              (std::vector<UiStep>{Status{"Nothing to export", false}}));
    EXPECT_FALSE(act_export_dialog(nullptr, no_doc, ExportFigChoice{}, print).fig);
}

// One selected layer names the file as its Export section would; several keep the document's name.
TEST(ExportDialog, OneLayerNamesTheFileAfterItself) {
    PanelInputBuilder b("Untitled");
    const NodeId settings = b.add(model::Frame{}, "Settings");
    const NodeId on = b.add(model::Frame{}, "Toggle/On", 400);
    const NodeId unnamed = b.add(model::Frame{}, "", 800);
    const struct {
        std::vector<NodeId> selection;
        std::size_t choice;
        const char* name;
    } cases[] = {
        {{settings}, 0, "Settings.png"},     {{settings}, 1, "Settings@2x.png"},
        {{settings}, 5, "Settings.svg"},     {{on}, 0, "On.png"},
        {{settings, on}, 0, "Untitled.png"}, {{unnamed}, 6, "Untitled.pdf"},
    };
    for (const auto& c : cases) {
        const ExportDialogModel m = build_export_dialog(&b.document(), c.selection, b.page());
        const ExportDialogAction a = act_export_dialog(&b.document(), m, ExportFixedChoice{c.choice}, {});
        ASSERT_EQ(a.steps.size(), 1u) << c.name;
        EXPECT_EQ(std::get<FileDialog>(a.steps[0]).suggested_name, c.name);
    }
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// The section drawn headless on a session of its own; what its clicks ran is read from the journal.
struct ExportRig {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    testing::HeadlessUi h;
    std::size_t journal_start = 0;
    // Builds the session from b with the selection applied. The journal's length is noted last, so
    // commands leaves out whatever was there before the section was drawn.
    ExportRig(PanelInputBuilder& b, std::vector<NodeId> selection, float width = 280)
        : app(app_state_new(testing::session_for(b.select(std::move(selection)).build()),
                            PlatformServices{})),
          h(width, 900) {
        journal_start = app.session.journal.size();
    }
    engine::DocumentTab& tab() { return **engine::current_tab(app.session); }
    // Returns what the engine carried out, in order; an edit it refused does not appear here.
    std::vector<std::pair<std::string, Json>> commands() const {
        std::vector<std::pair<std::string, Json>> out;
        for (std::size_t i = journal_start; i < app.session.journal.size(); ++i)
            out.emplace_back(app.session.journal[i].command, *app.session.journal[i].params);
        return out;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                // Read again for each frame, since a click in the frame before may have changed
                // the document, and copied so that the span handed over has an owner of its own.
                const std::vector<NodeId> ids = tab().selection;
                export_section(app, ui, *tab().document, ids);
            });
    }
    // The whole text has to match, and the pointers lead into the painter's shapes of the last
    // frame, so read them before drawing another.
    std::vector<const ui_support::PaintShape*> texts(std::string_view text) const {
        std::vector<const ui_support::PaintShape*> out;
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == text) out.push_back(s);
        return out;
    }
    bool shows(std::string_view text) const { return !texts(text).empty(); }
    void click_on(std::string_view text) {
        // Clicks the first match. The frames after it give the press time to reach the widget and
        // its command or popup time to show.
        const auto found = texts(text);
        ASSERT_FALSE(found.empty()) << text;
        const auto r = found[0]->rect;
        h.click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        frames(3);
    }
};

// Covers a section with a PNG and a PDF row. Opening the preview is an app setting and no edit of
// the document, which is why the journal stays empty after both clicks.
TEST(ExportSectionDrawn, RowsPrintRowPreviewAndButton) {
    Layers l;
    l.b.node(l.a).extras->exports = {setting(model::ExportFormat::png), setting(model::ExportFormat::pdf)};
    ExportRig rig(l.b, {l.a});
    rig.frames(2);
    EXPECT_TRUE(rig.shows("Export"));
    EXPECT_TRUE(rig.shows("PNG"));
    EXPECT_TRUE(rig.shows("PDF"));
    EXPECT_TRUE(rig.shows("1x"));
    EXPECT_TRUE(rig.shows("RGB, no bleed"));  // the PDF's print row
    EXPECT_TRUE(rig.shows("Export Card"));
    EXPECT_FALSE(rig.app.settings.export_preview);
    rig.click_on("Preview");
    EXPECT_TRUE(rig.app.settings.export_preview);
    rig.click_on("Preview");
    EXPECT_FALSE(rig.app.settings.export_preview);
    EXPECT_TRUE(rig.commands().empty());
}

// In the default panel's width (240 less its scroll bar) a "1x" PNG row leaves the suffix room for its
// placeholder, and a second row with a longer size and format keeps the columns shared.
TEST(ExportSectionDrawn, TheSuffixIsReadableAtTheDefaultPanelWidth) {
    Layers l;
    l.b.node(l.a).extras->exports = {setting(model::ExportFormat::png)};
    // A panel of 228 gives a row from 16 to 220, so 204 wide: the width worked through in the
    // column test above.
    ExportRig rig(l.b, {l.a}, 228);
    rig.frames(2);
    const auto one = [&](std::string_view text) -> ui_support::Rect {
        const auto found = rig.texts(text);
        EXPECT_EQ(found.size(), 1u) << text;
        return found.empty() ? ui_support::Rect{} : found[0]->rect;
    };
    const ui_support::Rect placeholder = one("Suffix"), format = one("PNG"), size = one("1x");
    // Whole between the size field and the format field, with the field's 8-point padding each side.
    EXPECT_GE(placeholder.x0, size.x1 + 8);
    EXPECT_LE(placeholder.x1 + 8 + kExportGap + 8, format.x0);

    l.b.node(l.a).extras->exports.push_back(setting(model::ExportFormat::webp, model::ExportScale{0.75}));
    // The first rig's session was built before the second row was added, so a new rig is needed to
    // draw it.
    ExportRig two(l.b, {l.a}, 228);
    two.frames(2);
    const auto placeholders = two.texts("Suffix");
    ASSERT_EQ(placeholders.size(), 2u);
    // 0.75x and WebP are wider than 1x and PNG. Had each row measured only itself, the suffixes
    // would start at different points.
    EXPECT_FLOAT_EQ(placeholders[0]->rect.x0, placeholders[1]->rect.x0);
    EXPECT_FLOAT_EQ(two.texts("PNG")[0]->rect.x0, two.texts("WebP")[0]->rect.x0);
}

TEST(ExportSectionDrawn, ThePreviewAsksThePoolAndShowsTheRenderOnALaterFrame) {
    Layers l;
    l.b.node(l.a).extras->exports = {setting(model::ExportFormat::png)};
    ExportRig rig(l.b, {l.a});
    rig.app.settings.export_preview = true;
    rig.frames(1);
    // The same key the section uses, so this is the state it keeps and not a new one.
    const auto state = rig.h.memory.shared<ExportPreviewState>(ui_support::key_id("export_preview_tex"));
    const ExportPreviewTarget target{rig.tab().id, l.a};
    // The frame that asked did not render: the render is on the pool, nothing is shown yet.
    ASSERT_TRUE(state->running);
    // running stays set even if the pool has finished by now, because only a later frame collects
    // the result; the check does not race with it.
    EXPECT_EQ(state->running->target, target);
    EXPECT_FALSE(state->shown);
    wait_done(*state);
    rig.frames(1);
    EXPECT_FALSE(state->running);
    EXPECT_EQ(state->shown, target);
    EXPECT_EQ(state->shown_revision, rig.tab().revision);
}

// A save dialog that answers with one path at once.
struct ChosenPathDialog : PendingPaths {
    std::string path;
    explicit ChosenPathDialog(std::string p) : path(std::move(p)) {}
    // Answers on the first poll, so a test needs one call of poll_pending_dialog and no waiting.
    std::optional<std::vector<std::string>> poll() override { return std::vector<std::string>{path}; }
};

TEST(ExportSectionDrawn, TheWideButtonExportsTheLayerWhereTheDialogSays) {
    Layers l;
    l.b.node(l.a).extras->exports = {setting(model::ExportFormat::png)};
    ExportRig rig(l.b, {l.a});
    // The process id keeps test runs at the same time from sharing a file.
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("pelto-export-button-" + std::to_string(::getpid()) + ".png"))
                                .string();
    std::string suggested;
    rig.app.platform.save_file_dialog = [&](std::string_view, std::string_view name,
                                            const std::vector<std::string>&) -> DialogHandle {
        suggested = std::string(name);
        return std::make_shared<ChosenPathDialog>(out);
    };
    install_file_dialog_hooks(rig.app);
    rig.frames(2);
    // The button spans the panel less 16 on each side and is 24 high.
    const auto label = rig.texts("Export Card");
    ASSERT_EQ(label.size(), 1u);
    const float cy = (label[0]->rect.y0 + label[0]->rect.y1) / 2;
    // The button's frame is found by its shape: a stroke around the label's middle from 16 to 264
    // in a panel of 280.
    bool framed = false;
    for (const auto* s : rig.h.painter.of_kind(ui_support::PaintShape::Kind::stroke_rect))
        if (s->rect.y0 < cy && s->rect.y1 > cy && s->rect.x0 == 16 && s->rect.x1 == 280 - 16)
            framed = s->rect.y1 - s->rect.y0 == 24;
    EXPECT_TRUE(framed);
    rig.click_on("Export Card");
    // The click only opens the dialog; the export runs when its answer is polled here, and that is
    // the one command in the journal.
    poll_pending_dialog(rig.app);
    EXPECT_EQ(suggested, "Card.png");
    const auto cmds = rig.commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].first, "file.export");
    EXPECT_TRUE(std::filesystem::exists(out));
    std::filesystem::remove(out);
}

TEST(ExportSectionDrawn, WithNothingSelectedThePagesButtonExportsItsLayers) {
    Layers l;
    ExportRig rig(l.b, {});
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("pelto-export-page-" + std::to_string(::getpid()) + ".png"))
                                .string();
    std::string suggested;
    rig.app.platform.save_file_dialog = [&](std::string_view, std::string_view name,
                                            const std::vector<std::string>&) -> DialogHandle {
        suggested = std::string(name);
        return std::make_shared<ChosenPathDialog>(out);
    };
    install_file_dialog_hooks(rig.app);
    DesignPanelHooks hooks;
    // The page's export section is drawn by the design panel through this hook, so rig.frames,
    // which draws export_section alone, cannot be used.
    hooks.page_export_section = page_export_section;
    const auto draw = [&] {
        rig.h.frame([&](ui_support::Ui& ui) { draw_design_panel(rig.app, ui, {0, 0, 280, 1400}, hooks); });
    };
    draw();
    draw();
    const auto label = rig.texts("Export page as PNG");
    ASSERT_EQ(label.size(), 1u);
    // The selection's export button: across the panel less 16 a side, 24 high.
    const float cy = (label[0]->rect.y0 + label[0]->rect.y1) / 2;
    bool framed = false;
    for (const auto* s : rig.h.painter.of_kind(ui_support::PaintShape::Kind::stroke_rect))
        if (s->rect.y0 < cy && s->rect.y1 > cy && s->rect.x0 == 16 && s->rect.x1 == 280 - 16)
            framed = s->rect.y1 - s->rect.y0 == 24;
    EXPECT_TRUE(framed);
    rig.h.click((label[0]->rect.x0 + label[0]->rect.x1) / 2, cy);
    for (int i = 0; i < 3; ++i)
        draw();
    poll_pending_dialog(rig.app);
    EXPECT_EQ(suggested, "Page 1.png");
    const auto cmds = rig.commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].first, "file.export");
    EXPECT_EQ(cmds[0].second["ids"].size(), 3u);  // the page's three top-level layers
    EXPECT_TRUE(std::filesystem::exists(out));
    std::filesystem::remove(out);
}

TEST(ExportSectionDrawn, ALongNameWrapsInsideTheButton) {
    Layers l;
    l.b.node(l.a).name = "Onboarding card with a very long name that cannot fit";
    l.b.node(l.a).extras->exports = {setting(model::ExportFormat::png)};
    ExportRig rig(l.b, {l.a});
    rig.frames(2);
    const auto label = rig.texts("Export Onboarding card with a very long name that cannot fit");
    ASSERT_EQ(label.size(), 1u);  // whole, not cut
    const auto plain = rig.texts("Export");
    ASSERT_FALSE(plain.empty());
    // The title is one line high, so more than 1.5 times that means the label took at least two
    // lines.
    EXPECT_GT(label[0]->rect.y1 - label[0]->rect.y0, 1.5f * (plain[0]->rect.y1 - plain[0]->rect.y0));
}

TEST(ExportSectionDrawn, ASizePresetIsSentAsItsText) {
    Layers l;
    l.b.node(l.a).extras->exports = {setting(model::ExportFormat::png)};
    ExportRig rig(l.b, {l.a});
    rig.frames(2);
    const auto title = rig.texts("Export");
    const auto size = rig.texts("1x");
    ASSERT_FALSE(title.empty());
    ASSERT_FALSE(size.empty());
    // The chevron takes the size field's last 14 points; the row starts where the title does, and the
    // field is as wide as its column.
    const float field = export_columns(size[0]->rect.width(), 0).size;
    rig.h.click(title[0]->rect.x0 + field - 7, (size[0]->rect.y0 + size[0]->rect.y1) / 2);
    rig.frames(3);
    rig.click_on("3x");
    const auto cmds = rig.commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].first, "export.update");
    EXPECT_THAT(cmds[0].second["size"], JsonEq("3x"));
    EXPECT_EQ(rig.tab().document->nodes.find(l.a)->exports()[0].size,
              (model::ExportSize{model::ExportScale{3}}));
}

TEST(ExportSectionDrawn, ASizeTheEngineCannotReadShowsItsError) {
    Layers l;
    l.b.node(l.a).extras->exports = {setting(model::ExportFormat::png)};
    ExportRig rig(l.b, {l.a});
    // What the engine answers to the same edit.
    engine::Session other = testing::session_for(l.b.build());
    // Run on a separate session, so that learning the error text leaves the rig's own session and
    // journal untouched.
    const auto refused = engine::execute_command(
        other, "export.update",
        Json{{"ids", ids_json(std::vector<NodeId>{l.a})}, {"index", json::json_uint(0)}, {"size", "huge"}});
    ASSERT_FALSE(refused);
    rig.frames(2);
    rig.click_on("1x");
    rig.h.type("huge");
    rig.h.key("Enter");
    rig.frames(3);
    // Sent as typed: the engine refused it, and its own text is what the user reads.
    EXPECT_TRUE(rig.commands().empty());
    EXPECT_FALSE(refused.error().text().empty());
    EXPECT_EQ(rig.app.status.text, refused.error().text());
    EXPECT_EQ(rig.tab().document->nodes.find(l.a)->exports()[0].size,
              (model::ExportSize{model::ExportScale{1}}));
}

TEST(ExportSectionDrawn, MixedSettingsAreReplacedFromThePlusButton) {
    Layers l;
    l.b.node(l.a).extras->exports = {setting(model::ExportFormat::svg)};
    ExportRig rig(l.b, {l.a, l.c});
    rig.frames(2);
    ASSERT_TRUE(rig.shows("Click + to replace mixed content"));
    EXPECT_FALSE(rig.shows("SVG"));
    // The header's one action: 24 wide, 8 in from the right edge, level with the title.
    const auto title = rig.texts("Export");
    ASSERT_FALSE(title.empty());
    rig.h.click(256, (title[0]->rect.y0 + title[0]->rect.y1) / 2);
    rig.frames(3);
    const auto cmds = rig.commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].first, "node.set");
    // One command replaced both lists, so the SVG is gone from Card as well, and the section shows
    // a shared PNG row again.
    for (NodeId id : {l.a, l.c})
        EXPECT_EQ(rig.tab().document->nodes.find(id)->exports(),
                  std::vector<model::ExportSetting>{setting(model::ExportFormat::png)});
    EXPECT_FALSE(rig.shows("Click + to replace mixed content"));
    EXPECT_TRUE(rig.shows("PNG"));
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(PanelFragments, EmptyStatesAndTheRenameButton) {
    EXPECT_EQ(layers_empty_text(""), "Add a frame (F) or a shape (R) to get started");
    // Any filter text that is not empty will do: the function does not search, it only picks the
    // text for a list already found empty.
    EXPECT_EQ(layers_empty_text("x"), "No matching layers");
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// The field shows the capped value and not the stored 300, so the user reads a bleed within the
// limit even when the document holds more.
TEST(ExportPrintFieldsDrawn, AStoredBleedPastTwoInchesShowsAsTwoInches) {
    testing::HeadlessUi h{300, 300};
    model::PrintSettings print;
    print.bleed = 300;
    h.frame([&](ui_support::Ui& ui) { pdf_print_options(ui, print, 200.0f); });
    bool shown = false;
    for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        shown = shown || s->text == model::format_mm(model::kMaxBleed);
    EXPECT_TRUE(shown) << model::format_mm(model::kMaxBleed);
}

}  // namespace
}  // namespace brendosta::ui
