/*
 * Checks how the command line picks pages and layers, names its outputs and puts files on disk.
 * The first tests call the helper functions directly on documents built in memory; the later ones
 * save a document to a scratch folder, pass whole command lines to `run` and compare exit code,
 * output, error text and the files left behind. The write tests share one rule: a target holds its
 * old content or the whole new one, and no staging file outlives the run or, after an outright
 * kill, the next run. To prove it they fork children and signal them mid-write, and fill a tiny
 * mounted disk.
 */
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "apps/brendosta-cli/file_ops.h"
#include "apps/brendosta-cli/files.h"
#include "apps/brendosta-cli/fixtures.h"
#include "apps/brendosta-cli/outputs.h"
#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "format/fig/fig_file.h"
#include "format/native_archive.h"
#include "format/staging_write.h"
#include "format/zip.h"
#include "model/node_geometry.h"
#include "platform/termination_cleanup.h"

namespace brendosta::cli {
namespace {

using model::NodeId;
using testing::read_text;
using testing::run;
using testing::ScratchDir;
using testing::write_text;

// Builds a document with just the given pages, in the given order. Both the page list and the node
// table are emptied first, so the starting page leaves no node behind; an empty list therefore
// gives a document with no pages at all.
model::Document doc_with_pages(std::vector<std::pair<std::string, bool>> pages) {
    model::Document doc = new_document_with_page("Doc");
    doc.pages.clear();
    doc.nodes = {};
    for (auto& [name, with_child] : pages) {
        NodeId p = model::add_page(doc, name);
        if (with_child) (void)model::add_new_node(doc, p, model::Rectangle{}, "r", 0, 0, 1, 1);
    }
    return doc;
}

// Folds a result into one string, so that a single comparison covers the page found and the error
// text, and a failure prints either in readable form.
std::string page_name(const model::Document& doc, TextResult<NodeId> id) {
    return id ? model::node_by_id(doc, *id)->name : "error: " + id.error();
}

TEST(CliFiles, ChoosePagePassesOverDividersAndIgnoresCaseSecond) {
    auto doc = doc_with_pages({{"---", false}, {"Home", true}, {"home", false}, {"-note", true}});
    EXPECT_EQ(page_name(doc, choose_page(doc, std::nullopt)), "Home");
    // An exact match wins over an earlier page that differs only in case: `home` takes the third
    // page although `Home` comes first. `HOME` matches nothing exactly, so the first page equal
    // without case is taken.
    EXPECT_EQ(page_name(doc, choose_page(doc, std::string("home"))), "home");
    EXPECT_EQ(page_name(doc, choose_page(doc, std::string("HOME"))), "Home");
    EXPECT_EQ(page_name(doc, choose_page(doc, std::string("-NOTE"))), "-note");
    EXPECT_EQ(page_name(doc, choose_page(doc, std::string("Away"))),
              "error: no page named `Away` (pages: ---, Home, home, -note)");
    auto dividers = doc_with_pages({{"-a", false}, {"-b", false}});
    // When every page is a divider the first one is still chosen, so only a document without pages
    // gives an error.
    EXPECT_EQ(page_name(dividers, choose_page(dividers, std::nullopt)), "-a");
    auto empty = doc_with_pages({});
    EXPECT_EQ(choose_page(empty, std::nullopt).error(), "the document has no pages");
}

TEST(CliFiles, OutputExtensions) {
    // Only the last dot of the last path part counts, and the result is in lower case. A dot that
    // starts the name or ends it gives no extension, and neither does one in a folder name, as in
    // `dir.d/file`.
    const std::pair<std::string, std::string> cases[] = {
        {"a/b.PNG", "png"}, {"x.tar.GZ", "gz"}, {"name", ""},          {".hidden", ""},        {"end.", ""},
        {"..", ""},         {"dir.d/file", ""}, {"a/.x.json", "json"}, {"/p/q.Pelto", "pelto"}};
    for (const auto& [path, ext] : cases)
        EXPECT_EQ(output_extension(path), ext) << path;
    EXPECT_EQ(image_format_from_extension("jpeg"), model::ExportFormat::jpg);
    EXPECT_EQ(image_format_from_extension("webp"), model::ExportFormat::webp);
    // The lookup takes the extension without its dot, in the form output_extension returns it.
    EXPECT_EQ(image_format_from_extension(".png"), std::nullopt);
    EXPECT_EQ(image_format_from_extension("fig"), std::nullopt);
    EXPECT_EQ(format_extension(model::ExportFormat::jpg), "jpg");
}

TEST(CliFiles, RenderSizeKeepsTheLargerSideWithinTheLimit) {
    model::Document doc = new_document_with_page("R");
    NodeId page = doc.pages.front();
    (void)model::add_new_node(doc, page, model::Rectangle{}, "wide", 0, 0, 100000, 50);
    // At scale 2 the width would be 200000, over the limit, so the scale drops to 16384 / 100000 =
    // 0.16384. The height is then 50 * 0.16384 = 8.192, rounded up to 9 so that the last partial
    // row is kept.
    auto size = render_size_for(doc, page, 2);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 16384u);
    EXPECT_EQ(size->height, 9u);
    EXPECT_DOUBLE_EQ(size->scale, 0.16384);

    model::Document line = new_document_with_page("L");
    (void)model::add_new_node(line, line.pages.front(), model::Line{}, "l", 0, 0, 1, 0);
    // A flat line at scale 0.1 measures 0.1 by 0 pixels. Each side is raised to at least 1, since
    // an image can't have an empty side.
    auto thin = render_size_for(line, line.pages.front(), 0.1);
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->width, 1u);
    EXPECT_EQ(thin->height, 1u);
    model::Document none = new_document_with_page("E");
    EXPECT_EQ(render_size_for(none, none.pages.front(), 1).error(), "the page is empty: nothing to render");
}

TEST(CliFiles, ExportFileNames) {
    // Slashes, colons, question marks and tabs each become `_`, then dots and spaces go from both
    // ends. A name with nothing left falls back to `layer`. Letters outside ASCII stay as they
    // are.
    const std::pair<std::string, std::string> cases[] = {
        {"a/b: c?", "a_b_ c_"}, {"...", "layer"},       {"   ", "layer"}, {"", "layer"},
        {" .Card. ", "Card"},   {"Größe 2", "Größe 2"}, {"日本", "日本"}, {"x\ty", "x_y"}};
    for (const auto& [name, file] : cases)
        EXPECT_EQ(export_file_name(name), file) << name;
    // Names are cut to their first 100 letters, so a long layer name can't exceed what a file
    // system accepts.
    EXPECT_EQ(export_file_name(std::string(150, 'w')), std::string(100, 'w'));
    EXPECT_EQ(export_file_name(std::string(120, 'e') + "é"), std::string(100, 'e'));
}

TEST(CliFiles, FindExportNodePrefersIdThenExactNames) {
    model::Document doc = new_document_with_page("N");
    NodeId page = doc.pages.front();
    NodeId other = model::add_page(doc, "Other");
    NodeId twelve_a = *model::add_new_node(doc, page, model::Frame{}, "Button 12", 0, 0, 1, 1);
    NodeId exact_elsewhere = *model::add_new_node(doc, other, model::Frame{}, "12", 0, 0, 1, 1);
    // The exact name on another page beats `Button 12` on the given page, which only contains the
    // text. Partial matches, which ignore case, come last, as `button` shows below.
    EXPECT_EQ(*find_export_node(doc, page, "12"), exact_elsewhere);  // no layer has id 12
    EXPECT_EQ(*find_export_node(doc, page, std::to_string(twelve_a)), twelve_a);
    EXPECT_EQ(*find_export_node(doc, page, "button"), twelve_a);
    EXPECT_EQ(find_export_node(doc, page, "nothing").error(), "no layer with id or name `nothing`");
}

TEST(CliFiles, WritesReplaceThroughAStagingFileAndNeedTheirFolder) {
    ScratchDir dir;
    const std::string path = dir.file("out.bin");
    ASSERT_TRUE(write_output_file(path, "bytes"));
    // The second write is shorter than the first, so bytes of the old file left at the end would
    // show up in the comparison.
    ASSERT_TRUE(write_output_file(path, "b"));
    EXPECT_EQ(read_text(path), "b");
    auto missing = write_output_file(dir.file("one/two/out.bin"), "bytes");
    ASSERT_FALSE(missing);
    // The error names the folder that is missing, not the file, and the check below makes sure
    // that not even the upper folder was created.
    EXPECT_EQ(missing.error(), dir.file("one/two") + ": No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(dir.file("one")));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);  // no staging file left
}

// A convert killed part-way used to leave the target truncated. Now the target holds the old file or
// the whole new one, and no staging file stays, wherever the signal lands.
TEST(CliFiles, AnInterruptedWriteLeavesTheOldFileAndNoStagingFile) {
    ScratchDir dir;
    const std::string target = dir.file("big.bin");
    const std::string old_bytes = "the old file";
    // 16 MiB, so that a write takes long enough for a signal to land inside it.
    const std::string new_bytes(16u << 20, 'n');
    // The delays run from none, when the child may not have its handler installed yet, to 60 ms,
    // when it may have finished a write and begun another.
    for (int delay_us : {0, 200, 1000, 3000, 8000, 20000, 60000}) {
        for (int sig : {SIGINT, SIGTERM}) {
            // The old content is put back for each round; otherwise a finished write from the
            // round before would hide whether this one kept the old file.
            write_text(target, old_bytes);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                platform::install_termination_cleanup();
                // The child writes until it is killed and never leaves this loop, so it can't go
                // on to run the rest of the tests as a second copy of the parent.
                for (;;)
                    (void)write_output_file(target, new_bytes);
            }
            ::usleep(static_cast<useconds_t>(delay_us));
            ::kill(child, sig);
            int status = 0;
            // Waiting comes before the target is read: once the child is reaped, nothing can
            // change the folder during the checks.
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            // The child must die of the signal itself. A cleanup handler that ended with a normal
            // exit would hide the interruption from the calling shell.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            const std::string now = read_text(target);
            EXPECT_TRUE(now == old_bytes || now == new_bytes)
                << delay_us << " us: " << now.size() << " bytes";
            for (const auto& e : std::filesystem::directory_iterator(dir.path()))
                EXPECT_EQ(e.path().filename(), "big.bin") << delay_us << " us, signal " << sig;
        }
    }
}

TEST(CliFiles, ConvertRoundTripsThroughJson) {
    ScratchDir dir;
    model::Document doc = testing::small_document();
    // The quotes in the name have to be escaped in the JSON and restored on the way back.
    doc.name = "Round \"trip\"";
    write_text(dir.file("a.pelto"), *native_document_bytes(doc));
    auto to_json = run({"convert", dir.file("a.pelto"), dir.file("b.json")});
    EXPECT_EQ(to_json.code, 0u) << to_json.err;
    EXPECT_EQ(to_json.out, dir.file("b.json") + "\n");
    const std::string json_text = read_text(dir.file("b.json"));
    // Either key may come first; both forms pin the two-space indent.
    EXPECT_TRUE(json_text.starts_with("{\n  \"color_profile\"") || json_text.starts_with("{\n  \"comments\""))
        << json_text.substr(0, 80);
    EXPECT_NE(json_text.find("\n  \"format\": \"pelto\",\n"), std::string::npos);
    // The upper-case extension must select the same format as `.pelto`.
    auto back = run({"convert", dir.file("b.json"), dir.file("c.PELTO")});
    EXPECT_EQ(back.code, 0u) << back.err;
    auto a = format::read_native_document(read_text(dir.file("a.pelto")));
    auto c = format::read_native_document(read_text(dir.file("c.PELTO")));
    ASSERT_TRUE(a && c);
    EXPECT_TRUE(model::same_saved_content(a->document, c->document));
    // The written file carries a preview of its first page.
    const std::string c_bytes = read_text(dir.file("c.PELTO"));
    auto zip = format::ZipReader::open(c_bytes);
    ASSERT_TRUE(zip);
    const format::ZipEntryInfo* thumb = zip->find("thumbnail.png");
    ASSERT_TRUE(thumb);
    auto png = zip->read(*thumb, 1 << 20);
    ASSERT_TRUE(png);
    // The first four bytes of the PNG signature. The hex escape ends before the P, which is not a
    // hex digit.
    EXPECT_EQ(png->substr(0, 4), "\x89PNG");
}

// A .json output is written while it is made: the file is the document's indented text.
TEST(CliFiles, ConvertToJsonWritesTheIndentedText) {
    ScratchDir dir;
    write_text(dir.file("a.pelto"), *native_document_bytes(synthetic_document(5000)));
    auto to_json = run({"convert", dir.file("a.pelto"), dir.file("b.json")});
    ASSERT_EQ(to_json.code, 0u) << to_json.err;
    auto opened = format::read_native_document(read_text(dir.file("a.pelto")));
    ASSERT_TRUE(opened);
    // Compared inside EXPECT_TRUE, so a mismatch reports false and does not print two very long
    // texts.
    EXPECT_TRUE(read_text(dir.file("b.json")) == *document_json_text(opened->document));
}

TEST(CliFiles, ConvertErrors) {
    ScratchDir dir;
    write_text(dir.file("a.pelto"), *native_document_bytes(testing::small_document()));
    auto txt = run({"convert", dir.file("a.pelto"), dir.file("x.TXT")});
    EXPECT_EQ(txt.code, 1u);
    // The message shows the extension in lower case although the path has `.TXT`, and the unknown
    // format leaves no output file.
    EXPECT_EQ(txt.err, "error: unknown output format `.txt` (pelto, json, svg, png, jpg, webp, pdf, fig)\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.TXT")));
    auto missing = run({"convert", dir.file("none.pelto"), dir.file("x.json")});
    EXPECT_EQ(missing.err, "error: can't open " + dir.file("none.pelto") + ": " + dir.file("none.pelto") +
                               ": No such file or directory\n");
    // The file starts with the signature of a zip entry but holds no archive, so it gets past a
    // check of the first bytes and fails when opened. Only the start of the message is compared,
    // as the detail after it comes from the reader.
    write_text(dir.file("bad.pelto"), "PK\x03\x04 not really");
    auto bad = run({"convert", dir.file("bad.pelto"), dir.file("x.json")});
    EXPECT_TRUE(
        bad.err.starts_with("error: can't open " + dir.file("bad.pelto") + ": not a valid Pelto file: "))
        << bad.err;
}

TEST(CliFiles, GuardedWritesStayInsideTheWriteRoot) {
    ScratchDir inside;
    ScratchDir outside;
    write_text(inside.file("a.pelto"), *native_document_bytes(testing::small_document()));
    auto ok = run({"convert", inside.file("a.pelto"), inside.file("b.json"), "--automation-write-root",
                   inside.path().string()});
    EXPECT_EQ(ok.code, 0u) << ok.err;
    EXPECT_TRUE(std::filesystem::exists(inside.file("b.json")));
    // The path is within the root, so the answer is the plain missing-folder error and not a
    // rejection. The guard does not create the folder either.
    auto no_folder = run({"convert", inside.file("a.pelto"), inside.file("sub/b.json"),
                          "--automation-write-root", inside.path().string()});
    EXPECT_EQ(no_folder.err, "error: " + inside.file("sub") + ": No such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(inside.file("sub")));
    auto refused = run({"convert", inside.file("a.pelto"), outside.file("b.json"), "--automation-write-root",
                        inside.path().string()});
    EXPECT_EQ(refused.code, 1u);
    EXPECT_TRUE(refused.err.starts_with("error: automation path rejected: ")) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(outside.file("b.json")));
    // This file does not exist in the outer folder, yet the error is the rejection: the path is
    // checked before an open could reveal whether the file is there.
    auto unread = run({"info", outside.file("a.pelto"), "--automation-read-root", inside.path().string()});
    EXPECT_TRUE(
        unread.err.starts_with("error: can't open " + outside.file("a.pelto") + ": automation path rejected"))
        << unread.err;
}

TEST(CliFiles, ExportAndRenderCheckTheirOptionsBeforeWhatIsNotBuilt) {
    ScratchDir dir;
    write_text(dir.file("a.pelto"), *native_document_bytes(testing::small_document()));
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string a = dir.file("a.pelto");
    // Several rows hold two mistakes, and the message shows which check runs first. A bad --format
    // wins over a missing page or layer, while `render` reports the missing page before the `.bmp`
    // output it can't write.
    const Case cases[] = {
        // An unknown format is a mistake in the command line, found before the file is read.
        {{"export", a, "-o", dir.file("o.png"), "--page", "Nope", "--format", "bmp"},
         testing::usage_error_text("unknown --format `bmp` (png|jpg|svg|webp|pdf|fig)")},
        {{"export", a, "-o", dir.file("o.png"), "--format", "bmp", "--node", "zzz"},
         testing::usage_error_text("unknown --format `bmp` (png|jpg|svg|webp|pdf|fig)")},
        {{"export", a, "-o", dir.file("o.png"), "--page", "Nope", "--format", "png"},
         "error: no page named `Nope` (pages: Page 1)\n"},
        {{"export", a, "-o", dir.file("o.png"), "--node", "zzz"}, "error: no layer with id or name `zzz`\n"},
        {{"render", a, "-o", dir.file("o.bmp"), "--page", "Nope"},
         "error: no page named `Nope` (pages: Page 1)\n"},
        {{"render", a, "-o", dir.file("o.bmp")},
         "error: render writes .png, .jpg or .webp, not `" + dir.file("o.bmp") + "`\n"},
        {{"render", a, "-o", dir.file("o.png"), "--scale", "0"},
         testing::usage_error_text("--scale must be a number in (0, 64], got `0`")},
    };
    for (const auto& c : cases) {
        auto r = run(c.args);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("folder")));  // a failed export creates nothing
}

}  // namespace
}  // namespace brendosta::cli

namespace brendosta::cli {
namespace {

using testing::read_text;
using testing::run;
using testing::ScratchDir;
using testing::write_text;

TEST(CliFiles, ExportWritesFigFilesByExtensionOrFormat) {
    ScratchDir dir;
    const std::string a = dir.file("a.pelto");
    write_text(a, *native_document_bytes(testing::small_document()));
    for (const std::string& out : {dir.file("o.fig"), dir.file("p.bin")}) {
        std::vector<std::string> args{"export", a, "-o", out};
        // `p.bin` says nothing about its format, so --format decides, here in upper case to show
        // that case is ignored.
        if (!out.ends_with(".fig")) args.insert(args.end(), {"--format", "FIG"});
        auto r = run(args);
        EXPECT_EQ(r.out, out + "\n") << r.err;
        EXPECT_TRUE(format::fig::looks_like_fig_file(read_text(out))) << out;
    }
}

TEST(CliFiles, ExportAndConvertWriteSvg) {
    ScratchDir dir;
    const std::string a = dir.file("a.pelto");
    write_text(a, *native_document_bytes(testing::small_document()));
    auto one = run({"export", a, "-o", dir.file("box.svg"), "--node", "Box"});
    EXPECT_EQ(one.err, "");
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // file begins with this text.
    EXPECT_EQ(
        read_text(dir.file("box.svg")).rfind("<svg width=\"100\" height=\"50\" viewBox=\"0 0 100 50\"", 0),
        0u);
    // `out` has no extension, so it is taken as a folder and gets one file for each frame, named
    // after the frame.
    auto folder = run({"export", a, "-o", dir.file("out"), "--format", "svg"});
    EXPECT_EQ(folder.err, "");
    EXPECT_EQ(folder.out, dir.file("out") + "/Card.svg\n");  // a folder gets the frames
    EXPECT_EQ(read_text(dir.file("out/Card.svg")).rfind("<svg width=\"1440\" height=\"900\"", 0), 0u);
    auto converted = run({"convert", a, dir.file("page.svg")});
    EXPECT_EQ(converted.err, "");
    const std::string page = read_text(dir.file("page.svg"));
    // `convert` draws the whole page, so the image is wider than the 1440 of the Card frame alone.
    EXPECT_EQ(page.rfind("<svg width=\"2010\" height=\"900\"", 0), 0u);
    EXPECT_EQ(page.back(), '\n');
}

// Three frames whose SVG files take about 35 KB each.
model::Document three_frame_document() {
    model::Document doc = new_document_with_page("Doc");
    const model::NodeId page = doc.pages.front();
    for (const char* name : {"A", "B", "C"}) {
        auto frame = model::add_new_node(doc, page, model::Frame{}, name, 0, 0, 400, 400);
        // Lays the rectangles out in 30 rows of 20: i = 45 lands at x = 5 * 20 = 100, y = 2 * 12 =
        // 24. The last one sits at 380, 348, so all stay inside the 400 by 400 frame.
        for (int i = 0; i < 600; ++i)
            (void)model::add_new_node(doc, *frame, model::Rectangle{}, "R", i % 20 * 20, i / 20 * 12, 10, 10);
    }
    doc.touched.clear();
    return doc;
}

// A small file system of its own, for a disk that fills up; none where mounting is not allowed.
struct SmallDisk {
    // The mount point, or empty when the mount failed. Callers test it before use, and the
    // destructor relies on it to unmount only what was mounted.
    std::string path;
    explicit SmallDisk(const std::string& at, const char* size) : path(at) {
        std::filesystem::create_directories(at);
        if (std::system(("mount -t tmpfs -o size=" + std::string(size) + " tmpfs '" + at + "' 2>/dev/null")
                            .c_str()) != 0)
            path.clear();
    }
    ~SmallDisk() {
        if (!path.empty()) (void)std::system(("umount '" + path + "'").c_str());
    }
};

std::vector<std::string> entries_of(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order, so they are sorted to compare with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CliFiles, AnExportIntoAFolderThatFillsTheDiskLeavesTheFolderAsItWas) {
    ScratchDir dir;
    const std::string a = dir.file("a.pelto");
    write_text(a, *native_document_bytes(three_frame_document()));
    // 48 KB has room for one of the files but not for two, so the export fails after part of its
    // output is written. The disk is declared after the scratch folder and so is unmounted before
    // that folder is destroyed.
    const SmallDisk disk(dir.file("disk"), "48k");
    if (disk.path.empty()) GTEST_SKIP() << "no tmpfs can be mounted here";
    // A new folder: it does not appear, and nothing is left beside it.
    auto fresh = run({"export", a, "-o", disk.path + "/out", "--format", "svg"});
    EXPECT_NE(fresh.code, 0);
    EXPECT_NE(fresh.err.find("No space left on device"), std::string::npos) << fresh.err;
    EXPECT_EQ(fresh.out, "");
    EXPECT_EQ(entries_of(disk.path), std::vector<std::string>{});
    // An existing folder: its files stay as they were, and no staging file is left.
    std::filesystem::create_directories(disk.path + "/old");
    write_text(disk.path + "/old/A.svg", "old A");
    write_text(disk.path + "/old/B.svg", "old B");
    auto into = run({"export", a, "-o", disk.path + "/old", "--format", "svg"});
    EXPECT_NE(into.code, 0);
    EXPECT_EQ(into.out, "");
    EXPECT_EQ(entries_of(disk.path + "/old"), (std::vector<std::string>{"A.svg", "B.svg"}));
    // Files replaced one by one as they were written would fail here: A.svg would already be new
    // by the time the disk filled up.
    EXPECT_EQ(read_text(disk.path + "/old/A.svg"), "old A");
    EXPECT_EQ(read_text(disk.path + "/old/B.svg"), "old B");
}

TEST(CliFiles, AnExportIntoAFolderAppearsWholeOrReplacesEveryFile) {
    ScratchDir dir;
    const std::string a = dir.file("a.pelto");
    write_text(a, *native_document_bytes(three_frame_document()));
    // Neither `nested` nor `out` exists yet. A folder export creates the whole path, unlike
    // write_output_file, which refuses a missing folder.
    const std::string out = dir.file("nested/out");
    auto fresh = run({"export", a, "-o", out, "--format", "svg"});
    EXPECT_EQ(fresh.err, "");
    EXPECT_EQ(fresh.out, out + "/A.svg\n" + out + "/B.svg\n" + out + "/C.svg\n");
    EXPECT_EQ(entries_of(dir.file("nested")), std::vector<std::string>{"out"});
    write_text(out + "/A.svg", "old A");
    // A file the export does not write must survive a second export into the same folder.
    write_text(out + "/other.txt", "kept");
    auto again = run({"export", a, "-o", out, "--format", "svg"});
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(entries_of(out), (std::vector<std::string>{"A.svg", "B.svg", "C.svg", "other.txt"}));
    EXPECT_EQ(read_text(out + "/A.svg").rfind("<svg", 0), 0u);
    // A folder in the way of one file refuses the export before any file is replaced.
    write_text(out + "/A.svg", "old A");
    std::filesystem::remove(out + "/C.svg");
    // C.svg is the last of the three, so an export that met the obstacle only on reaching it would
    // already have replaced A.svg.
    std::filesystem::create_directory(out + "/C.svg");
    auto blocked = run({"export", a, "-o", out, "--format", "svg"});
    EXPECT_NE(blocked.code, 0);
    EXPECT_EQ(read_text(out + "/A.svg"), "old A");
    EXPECT_EQ(entries_of(out), (std::vector<std::string>{"A.svg", "B.svg", "C.svg", "other.txt"}));
}

TEST(CliFiles, TheFolderOfAKilledExportIsRemovedByTheNextWriteBesideIt) {
    ScratchDir dir;
    // What a killed export leaves: its staging folder, named for a process that has ended.
    const std::string left = dir.file("out") + ".tmp-brendosta-999999999-3";
    std::filesystem::create_directories(left);
    write_text(left + "/A.svg", "partial");
    const std::string a = dir.file("a.pelto");
    write_text(a, *native_document_bytes(three_frame_document()));
    // Drops what this process remembers of earlier sweeps, so that the export looks for leftovers
    // again, as a newly started one would.
    format::forget_staging_sweeps();
    auto r = run({"export", a, "-o", dir.file("out"), "--format", "svg"});
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/C.svg")));
}

// `convert` and `export -o dir/` killed outright (no handler runs) at seeded moments: the target holds
// the old output or the whole new one, and the next run beside it leaves nothing of the killed one.
TEST(CliFiles, ConvertAndExportKilledAtSeededMomentsLeaveOldOrNewOutput) {
    ScratchDir dir;
    const std::string a = dir.file("a.pelto");
    write_text(a, *native_document_bytes(three_frame_document()));
    const std::string b = dir.file("b.pelto"), out = dir.file("out");
    const std::string old_bytes = "the old file";
    // Searches the whole tree, because staging entries can lie beside the target or inside the
    // export folder.
    auto leftovers = [&] {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            if (e.path().filename().string().find(".tmp-brendosta-") != std::string::npos)
                found.push_back(e.path().string());
        return found;
    };
    // Every file whole (old or new ones; a kill among the renames into a folder may leave a mix and its
    // staging files), and with `only`, nothing else in the folder.
    auto whole_export = [&](bool only) {
        // The closing tag comes at the end of an SVG, so a file cut short lacks it.
        for (const char* name : {"A.svg", "B.svg", "C.svg"})
            if (read_text(out + "/" + name).find("</svg>") == std::string::npos) return false;
        return !only || entries_of(out) == std::vector<std::string>{"A.svg", "B.svg", "C.svg"};
    };
    // The moments span two runs of each, as long as one takes here.
    auto run_once = [&](bool exporting) {
        return exporting ? run({"export", a, "-o", out, "--format", "svg"}) : run({"convert", a, b});
    };
    // Indexed by `exporting`: element 0 is the time of a convert, element 1 that of an export.
    std::uint64_t took_us[2] = {};
    for (const bool exporting : {false, true}) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(run_once(exporting).code, 0u);
        took_us[exporting] = std::uint64_t(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // The timing run left a full export here; without removing it the first moment could not start
    // with no folder.
    std::filesystem::remove_all(out);
    // The fixed seed repeats the same sequence of draws in each run, though the delays still scale
    // with the times measured above.
    std::mt19937 rng(121);
    for (int moment = 0; moment < 20; ++moment) {
        for (const bool exporting : {false, true}) {
            // With a run of 5000 us the remainder by 10001 gives 0 to 10000 us, both ends
            // included. The added 1 also keeps the divisor above zero.
            const auto delay_us = useconds_t(rng() % (2 * took_us[exporting] + 1));
            SCOPED_TRACE(std::string(exporting ? "export" : "convert") + " killed after " +
                         std::to_string(delay_us) + " us");
            // Only convert needs its old output written here; for an export the old output is the
            // folder left by the moment before, if any.
            if (!exporting) write_text(b, old_bytes);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The command repeats until the kill, so a delay longer than one run still hits a
                // later run and not an idle process.
                for (;;)
                    (void)(exporting ? run({"export", a, "-o", out, "--format", "svg"})
                                     : run({"convert", a, b}));
            }
            ::usleep(delay_us);
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (exporting) {
                // No folder yet, or every file whole: one export finished into it before.
                EXPECT_TRUE(!std::filesystem::exists(out) || whole_export(false));
            } else {
                const std::string now = read_text(b);
                // A zip keeps its directory at the end, so a file cut short can't be opened as a
                // document.
                EXPECT_TRUE(now == old_bytes || format::read_native_document(now).has_value()) << now.size();
            }
            // Done in the parent, whose next run must sweep again although it has swept beside
            // these same targets in earlier moments.
            format::forget_staging_sweeps();
            const auto next =
                exporting ? run({"export", a, "-o", out, "--format", "svg"}) : run({"convert", a, b});
            EXPECT_EQ(next.code, 0u) << next.err;
            EXPECT_EQ(leftovers(), std::vector<std::string>{});
            // After an undisturbed run the mix a kill may leave is gone, so now the folder must
            // hold exactly the three files.
            if (exporting) EXPECT_TRUE(whole_export(true));
        }
        // Odd moments remove the folder, so moments 0, 2, 4 and so on start without one and the
        // others export over existing files.
        if (moment % 2 == 1) std::filesystem::remove_all(out);  // half the moments start with no folder
    }
}

}  // namespace
}  // namespace brendosta::cli
