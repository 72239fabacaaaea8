// The HTML code of a frame laid out by a real browser: headless Chromium draws the page at the frame's
// size with the built-in fonts, and the picture is compared with our own PNG export of the frame, vector
// layers (boxes in the code, pictures in the export) masked out of both. Every element of the page must
// stay inside the frame's box. Skips when Chromium is not installed.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include <gtest/gtest.h>

#include "base/tests/tool_run.h"
#include "engine/dev/layer_code.h"
#include "engine/dev/layer_css.h"
#include "engine/templates/templates.h"
#include "layout/auto_layout.h"
#include "layout/text_measure.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/export_services.h"
#include "render/render.h"

namespace brendosta::engine {
namespace {

using brendosta::testing::run_tool;

// Climbs three levels from PELTO_TEST_DATA by plain path arithmetic, without looking at the disk:
// /r/a/b/c gives /r. A trailing slash would use up one of the three steps, so the macro has to
// name the folder without one.
std::filesystem::path repo_root() {
    return std::filesystem::path(PELTO_TEST_DATA).parent_path().parent_path().parent_path();
}

// Returns the first of the two paths this process may execute. An empty result makes the tests
// skip instead of fail.
std::optional<std::string> chromium() {
    for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (::access(p, X_OK) == 0) return std::string(p);
    return std::nullopt;
}

// One @font-face per built-in font file, from the fonts' manifest.
std::string font_faces() {
    // An unreadable manifest gives no rows and so an empty string; the page then falls back on
    // whatever fonts the browser finds by itself.
    const auto dir = repo_root() / "data" / "fonts";
    std::ifstream in(dir / "manifest.tsv");
    std::string line, out;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string family, style, file;
        // The columns are read in order, and a row short of one of the three is passed over.
        // Anything after the third tab is ignored.
        if (!std::getline(row, family, '\t') || !std::getline(row, style, '\t') ||
            !std::getline(row, file, '\t'))
            continue;
        std::string weight = "400";
        // The order of this table matters, since the first word found inside the style wins.
        // "ExtraLight" contains "Light", and "ExtraBold" and "SemiBold" contain "Bold", so the
        // longer words come first: "ExtraBold Italic" gives 800, where a leading "Bold" would give
        // 700. "Semibold" has an entry of its own because the search is case-sensitive. A style
        // with none of the words keeps 400.
        const struct {
            const char* word;
            const char* weight;
        } weights[] = {{"Thin", "100"},      {"ExtraLight", "200"}, {"Light", "300"},
                       {"Medium", "500"},    {"SemiBold", "600"},   {"Semibold", "600"},
                       {"ExtraBold", "800"}, {"Bold", "700"},       {"Black", "900"}};
        for (const auto& w : weights)
            if (style.find(w.word) != std::string::npos) {
                weight = w.weight;
                break;
            }
        // A variable font holds a span of weights in one file, so its face is declared for the
        // whole range and the weight read from the style name is dropped.
        if (file.find("Variable") != std::string::npos) weight = "1 1000";
        // The file name is searched too, so an italic file is recognised even when its style
        // column does not say so.
        const bool italic =
            style.find("Italic") != std::string::npos || file.find("Italic") != std::string::npos;
        out += "@font-face { font-family: \"" + family + "\"; src: url(\"file://" + (dir / file).string() +
               "\"); font-weight: " + weight + "; font-style: " + (italic ? "italic" : "normal") + "; }\n";
    }
    return out;
}

// A folder of its own, removed with the object.
struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp overwrites the six X's in place and needs them at the very end of the name. An
        // empty path is the sign of failure that browser_page and the destructor test for.
        path = (std::filesystem::temp_directory_path() / "pelto-page-XXXXXX").string();
        if (::mkdtemp(path.data()) == nullptr) path.clear();
    }
    ~TempDir() {
        // With an error_code, a removal that fails is reported there and ignored, instead of
        // throwing out of a destructor.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// The window's room past the frame's box, each way.
constexpr int kRoom = 240;

struct BrowserPage {
    // Empty when there was no temporary folder or the screenshot could not be decoded; the caller
    // reports both as "no picture".
    std::optional<render::Pixmap> shot;
    std::string outside;     // the classes of elements past the frame's box, as the page's script found them
    // Stays at -1 when the attribute is not found in the dumped page, which puts it more than 1 px
    // away from the size of a real frame and so fails the size check.
    double root_width = -1;  // the size the browser gave the frame's element
    double root_height = -1;
};

// Finds the elements the browser placed past the frame's box (W × H). Elements the design places
// itself (positioned absolutely), and what a clipping or misplaced positioned ancestor holds, follow the
// design's own coordinates and are left to the picture comparison.
constexpr const char* kOutsideScript = R"js(
window.addEventListener('load', () => {
  const root = document.body.querySelector('div, p');
  const out = (r) => r.left < -0.5 || r.top < -0.5 || r.right > W + 0.5 || r.bottom > H + 0.5;
  const bad = [];
  if (root && out(root.getBoundingClientRect())) bad.push(root.className);
  for (const e of root ? root.querySelectorAll('*') : []) {
    if (!out(e.getBoundingClientRect())) continue;
    let skip = getComputedStyle(e).position === 'absolute';
    for (let a = e.parentElement; !skip && a && a !== root; a = a.parentElement) {
      const s = getComputedStyle(a);
      skip = s.overflow !== 'visible' || (s.position === 'absolute' && out(a.getBoundingClientRect()));
    }
    if (!skip) bad.push(e.className);
  }
  document.body.setAttribute('data-outside', bad.join(' '));
  if (root) document.body.setAttribute('data-root-width', root.getBoundingClientRect().width);
  if (root) document.body.setAttribute('data-root-height', root.getBoundingClientRect().height);
});
)js";

// The page with the frame's code and what its script found. The window has room to spare around the
// frame, so that a box that should hug its content but fills its container shows.
BrowserPage browser_page(const std::string& browser, const std::string& code, int width, int height,
                         const std::string& faces) {
    BrowserPage out;
    TempDir dir;
    // Hands back the untouched defaults: no picture and sizes of -1.
    if (dir.path.empty()) return out;
    const std::string page = dir.path + "/page.html";
    // The stream is a temporary, destroyed at the end of this statement, so the page is flushed
    // and closed before the browser opens it. The body has no margin, which puts the frame's
    // corner at pixel 0,0 of the screenshot. W and H are defined just ahead of the script that
    // reads them.
    std::ofstream(page, std::ios::binary)
        << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>\n"
        << faces << "html, body { margin: 0; background: #ffffff; }\n</style></head><body>\n"
        << code << "<script>const W = " << width << ", H = " << height << ";\n"
        << kOutsideScript << "</script>\n</body></html>\n";
    // A scale factor of 1 makes one CSS pixel one pixel of the picture, and hidden scrollbars keep
    // their strip out of it. The profile lies in this run's own folder because browsers run side
    // by side and one profile cannot serve two of them. A 300 x 200 frame gets a 540 x 440 window.
    // --dump-dom prints the page after loading, which is how the script's findings get back here.
    std::vector<std::string> args = {
        "--headless",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-first-run",
        "--hide-scrollbars",
        "--force-device-scale-factor=1",
        "--user-data-dir=" + dir.path + "/profile",
        "--window-size=" + std::to_string(width + kRoom) + "," + std::to_string(height + kRoom),
        "--screenshot=" + dir.path + "/shot.png",
        "--dump-dom",
        "file://" + page};
    // Chromium refuses to start as root with its sandbox on, as happens in many containers.
    if (::geteuid() == 0) args.insert(args.begin(), "--no-sandbox");
    const auto r = run_tool(browser, args, "", "{none}");
    // The equals sign and double quote are part of the key on purpose: the dump also contains the
    // script's own text, where the name stands in single quotes followed by a comma, so only the
    // real attribute on the body matches.
    const std::string key = "data-outside=\"";
    // The value runs up to the next double quote. An empty value means that nothing lay outside; a
    // missing attribute gets a text of its own, so that a script that never ran is not taken for a
    // clean result.
    if (const auto at = r.out.find(key); at != std::string::npos)
        out.outside = r.out.substr(at + key.size(), r.out.find('"', at + key.size()) - at - key.size());
    else
        out.outside = "(the page's script did not run)";
    const std::string width_key = "data-root-width=\"";
    // strtod stops at the closing quote, so 320.5" reads as 320.5 without cutting the value out
    // first.
    if (const auto at = r.out.find(width_key); at != std::string::npos)
        out.root_width = std::strtod(r.out.c_str() + at + width_key.size(), nullptr);
    const std::string height_key = "data-root-height=\"";
    if (const auto at = r.out.find(height_key); at != std::string::npos)
        out.root_height = std::strtod(r.out.c_str() + at + height_key.size(), nullptr);
    // Read only after run_tool has returned. A screenshot that was never written leaves the bytes
    // empty, and the decoder is given an empty span.
    std::ifstream shot(dir.path + "/shot.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(shot)), std::istreambuf_iterator<char>());
    out.shot = render::decode_image_bytes(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return out;
}

// An ellipse counts only when it is an arc; a whole ellipse stays in the comparison, as do
// rectangles and frames.
bool is_vector_layer(const model::Node& n) {
    return model::is_kind<model::Vector>(n.kind) || model::is_kind<model::Star>(n.kind) ||
           model::is_kind<model::Polygon>(n.kind) || model::is_kind<model::Line>(n.kind) ||
           model::is_kind<model::BooleanOp>(n.kind) || is_ellipse_arc(n);
}

// The mean difference of the two pictures over white, in levels of 0..255 per channel, outside the
// boxes of the frame's vector layers and arcs (both handed over as pictures).
double mean_difference(const model::Document& doc, model::NodeId frame, const geom::Rect& area,
                       const render::Pixmap& ours, const render::Pixmap& browser) {
    // The screenshot is larger than the export by the window's spare room, so only the common top
    // left part is compared. Both pictures have the frame's corner at 0,0, which lets the same x
    // and y be used for both.
    const std::uint32_t w = std::min(ours.width, browser.width), h = std::min(ours.height, browser.height);
    std::vector<bool> masked(std::size_t(w) * h, false);
    for (model::NodeId id : model::node_and_descendants(doc, frame)) {
        const model::Node* n = doc.nodes.find(id);
        if (!n || !is_vector_layer(*n)) continue;
        const auto b = model::node_render_bounds(doc, id);
        if (!b) continue;
        // Bounds are in page coordinates and are moved to the frame's corner. Rounding outwards
        // plus one more pixel covers blended edges. With the frame at x = 100, a layer from 110.4
        // to 130.2 gives x0 = 10 - 1 = 9 and x1 = 31 + 1 = 32, so columns 9 to 31 are masked.
        // Clamping keeps the indexes inside the mask, and a layer wholly outside gives an empty
        // loop.
        const int x0 = std::max(0, int(std::floor(b->x0 - area.x0)) - 1);
        const int y0 = std::max(0, int(std::floor(b->y0 - area.y0)) - 1);
        const int x1 = std::min(int(w), int(std::ceil(b->x1 - area.x0)) + 1);
        const int y1 = std::min(int(h), int(std::ceil(b->y1 - area.y0)) + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                masked[std::size_t(y) * w + std::size_t(x)] = true;
    }
    // Colours are already multiplied by their alpha, so laying them over white only adds the white
    // that shows through, 255 - alpha. Half-transparent black (0, alpha 128) becomes 127, and an
    // opaque pixel keeps its value. Each picture is indexed with its own width, since the widths
    // differ.
    auto over_white = [](const render::Pixmap& p, std::uint32_t x, std::uint32_t y, int c) {
        const std::size_t i = (std::size_t(y) * p.width + x) * 4;
        return int(p.data[i + std::size_t(c)]) + 255 - int(p.data[i + 3]);  // premultiplied
    };
    double sum = 0;
    std::size_t count = 0;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Masked pixels are left out of the count as well as the sum; otherwise a large vector
            // layer would thin out the differences around it.
            if (masked[std::size_t(y) * w + x]) continue;
            for (int c = 0; c < 3; ++c)
                sum += std::abs(over_white(ours, x, y, c) - over_white(browser, x, y, c));
            count += 3;
        }
    // When everything is masked or the pictures share no area, the result is 0 and not a division
    // by zero.
    return count ? sum / double(count) : 0;
}

// The document is only pointed to, so it must outlive the call to expect_pages_match and keep its
// address until then.
struct FrameCase {
    std::string label;
    const model::Document* doc;
    model::NodeId frame;
};

// Every frame within 3 levels of our export and with nothing outside its box; the differences printed.
void expect_pages_match(const std::vector<FrameCase>& frames) {
    const auto browser = chromium();
    ASSERT_TRUE(browser);
    const std::string faces = font_faces();
    // The tasks hold references to the locals of this function. Futures from std::async wait for
    // their task when destroyed, and this vector goes before the report and the lambda, which are
    // declared around it with the futures emptied by get() on the normal path.
    std::vector<std::future<void>> running;
    std::vector<std::string> report(frames.size());
    // Runs on a thread of its own for each frame. It only reads the documents and writes nothing
    // but report[i]; the vector has its full size beforehand, so no lock is needed. Problems are
    // written down as text here and turned into test failures later, on the calling thread.
    auto check = [&](std::size_t i) {
        const FrameCase& f = frames[i];
        const model::Node* n = f.doc->nodes.find(f.frame);
        // The area is in page coordinates and serves twice: as the region to export and as the
        // origin for the masks in mean_difference.
        const geom::Rect area = model::node_page_bounds(*f.doc, f.frame).value_or(geom::Rect{});
        const std::vector<model::NodeId> ids = {f.frame};
        const auto ours = render::render_region(*f.doc, ids, area, 1);
        // The page gets whole pixels, while the frame may have a fraction. Rounding moves the edge
        // by at most half a pixel, which the script's tolerance of 0.5 takes up: a frame 100.4
        // wide gets W = 100, and its right edge at 100.4 is still within 100.5.
        const BrowserPage page = browser_page(*browser, layer_code(*f.doc, f.frame, CodeLanguage::Html),
                                              int(std::lround(n->width)), int(std::lround(n->height)), faces);
        if (!ours || !page.shot) {
            report[i] = f.label + ": no picture";
            return;
        }
        const double d = mean_difference(*f.doc, f.frame, area, *ours, *page.shot);
        report[i] = f.label + ": mean difference " + std::to_string(d);
        // The mean is taken over the whole unmasked area, so small differences weigh little: in a
        // 100 x 100 frame, 200 pixels off by 150 in each channel give exactly 3, which still
        // passes.
        if (d > 3) report[i] += " (over 3)";
        if (!page.outside.empty()) report[i] += "; outside the frame: " + page.outside;
        // Compares with the unrounded size of the model, within 1 px each way. This catches a box
        // that spreads into the window's spare room, which the picture comparison cannot see
        // because it stops at the export's edge.
        if (std::abs(page.root_width - n->width) > 1 || std::abs(page.root_height - n->height) > 1)
            report[i] += "; size " + std::to_string(page.root_width) + " x " +
                         std::to_string(page.root_height) + ", not " + std::to_string(n->width) + " x " +
                         std::to_string(n->height);
    };
    // A few browsers at a time: each is a process of its own.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // launch::async forces a new thread; the default policy could put the work off until get()
        // and run the browsers one after another.
        running.push_back(std::async(std::launch::async, check, i));
        // Waits for the whole group of four before the next starts. Ten frames run as 4, 4 and 2,
        // the last two collected after the loop. get() also rethrows an exception from the task.
        if (running.size() == 4) {
            for (auto& r : running)
                r.get();
            running.clear();
        }
    }
    for (auto& r : running)
        r.get();
    // Reports come out in the order of the cases, whichever browser finished first. The phrases
    // searched for are those the lambda above writes, so a change of wording there has to be made
    // here too.
    for (const std::string& line : report) {
        std::cout << line << "\n";
        EXPECT_EQ(line.find("over 3"), std::string::npos) << line;
        EXPECT_EQ(line.find("outside"), std::string::npos) << line;
        EXPECT_EQ(line.find("no picture"), std::string::npos) << line;
        EXPECT_EQ(line.find("; size"), std::string::npos) << line;
    }
}

TEST(PageLayout, StarterTemplateFramesInChromium) {
    if (!chromium()) GTEST_SKIP() << "chromium missing (scripts/install-deps.sh)";
    std::vector<model::Document> docs;
    // Room for all the documents at once spares moving them as the vector grows. Their addresses
    // are taken only after the last push_back, so the pointers in the cases stay valid.
    docs.reserve(template_registry().size());
    for (const TemplateInfo& row : template_registry()) {
        auto doc = build_template(row, model::Color{1, 1, 1, 1});
        ASSERT_TRUE(doc) << row.id;
        docs.push_back(std::move(*doc));
    }
    std::vector<FrameCase> frames;
    // One index serves both the documents and the registry, which holds because the loop above
    // adds exactly one document per row or ends the test. Only direct children of a page become
    // cases; deeper frames are drawn as part of them.
    for (std::size_t t = 0; t < docs.size(); ++t)
        for (model::NodeId page : docs[t].pages)
            for (model::NodeId id : docs[t].nodes.find(page)->children) {
                const model::Node* n = docs[t].nodes.find(id);
                // Hidden frames are skipped, as are layers of other kinds lying directly on the
                // page.
                if (n && n->visible && model::is_kind<model::Frame>(n->kind))
                    frames.push_back(
                        {std::string(template_registry()[t].id) + " / " + n->name, &docs[t], id});
            }
    // Without this, a search that found nothing would pass with no page checked.
    ASSERT_FALSE(frames.empty());
    expect_pages_match(frames);
}

// Every component and component set of the templates, wherever it lies: a button hugs its label.
TEST(PageLayout, TemplateComponentsInChromium) {
    if (!chromium()) GTEST_SKIP() << "chromium missing (scripts/install-deps.sh)";
    std::vector<model::Document> docs;
    docs.reserve(template_registry().size());
    for (const TemplateInfo& row : template_registry()) {
        auto doc = build_template(row, model::Color{1, 1, 1, 1});
        ASSERT_TRUE(doc) << row.id;
        docs.push_back(std::move(*doc));
    }
    std::vector<FrameCase> components;
    // Walks the whole subtree of each page, so components inside frames count too. A component
    // within a visible set is checked twice: as part of the set and as a page of its own, where it
    // has no parent to give it its size.
    for (std::size_t t = 0; t < docs.size(); ++t)
        for (model::NodeId page : docs[t].pages)
            for (model::NodeId id : model::node_and_descendants(docs[t], page)) {
                const model::Node* n = docs[t].nodes.find(id);
                if (n && n->visible &&
                    (model::is_kind<model::Component>(n->kind) ||
                     model::is_kind<model::ComponentSet>(n->kind)))
                    components.push_back(
                        {std::string(template_registry()[t].id) + " / " + n->name, &docs[t], id});
            }
    ASSERT_FALSE(components.empty());
    expect_pages_match(components);
}

// A stack that hugs both ways, horizontal and vertical, alone and inside a parent that is fixed, that
// hugs, and that fills its own fixed parent.
TEST(PageLayout, HuggingStacksInChromium) {
    if (!chromium()) GTEST_SKIP() << "chromium missing (scripts/install-deps.sh)";
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "P");
    // Each frame placed directly on the page moves this on by 1000, well past the starting width
    // of 300, so the cases do not overlap.
    double x = 0;
    std::vector<model::NodeId> made;  // parents before their children
    // Adds an auto layout frame that starts at 300 x 200; sizing that hugs or fills replaces those
    // numbers when the layout runs. Only frames on the page are moved, since a nested one gets its
    // position from its parent's layout. The padding is 8 above and below, 12 left and right.
    auto frame = [&](model::NodeId parent, model::LayoutMode mode, model::Color fill) {
        const model::NodeId id = *model::add_new_node(doc, parent, model::Frame{}, "Box", 0, 0, 300, 200);
        made.push_back(id);
        model::Node& n = *model::node_mut(doc, id);
        if (parent == page) {
            n.transform = geom::Affine::translate(x, 0);
            x += 1000;
        }
        n.fills = {model::paint_solid(fill)};
        model::AutoLayout l;
        l.mode = mode;
        l.gap = 6;
        l.padding = {8, 12, 8, 12};
        n.layout = l;
        return id;
    };
    auto hugging_stack = [&](model::NodeId parent, model::LayoutMode mode) {
        const model::NodeId id = frame(parent, mode, {0.2f, 0.4f, 0.9f, 1});
        model::ChildLayout& cl = *model::node_mut(doc, id)->child_layout;
        cl.sizing_h = model::Sizing::hug;
        cl.sizing_v = model::Sizing::hug;
        // The boxes are 30 and 40 wide and 20 tall. Hugging them horizontally gives 100 x 36;
        // vertically it gives 12 + 40 + 12 = 64 by 8 + 20 + 6 + 20 + 8 = 62. The different widths
        // show which box decides the width of a vertical stack.
        for (int i = 0; i < 2; ++i) {
            const model::NodeId box =
                *model::add_new_node(doc, id, model::Rectangle{}, "Dot", 0, 0, 30 + 10.0 * i, 20);
            model::node_mut(doc, box)->fills = {model::paint_solid({0.9f, 0.7f, 0.1f, 1})};
        }
        return id;
    };
    const model::Color grey{0.9f, 0.9f, 0.9f, 1};
    std::vector<std::pair<std::string, model::NodeId>> roots;
    // Four cases for each direction, eight in all. The horizontal stack alone must stay the first,
    // because the check on the width below reads roots[0].
    for (const model::LayoutMode mode : {model::LayoutMode::horizontal, model::LayoutMode::vertical}) {
        const std::string m = mode == model::LayoutMode::horizontal ? "horizontal" : "vertical";
        roots.emplace_back(m + " alone", hugging_stack(page, mode));
        const model::NodeId fixed = frame(page, model::LayoutMode::vertical, grey);
        hugging_stack(fixed, mode);
        roots.emplace_back(m + " in a fixed parent", fixed);
        const model::NodeId hugs = frame(page, model::LayoutMode::horizontal, grey);
        model::node_mut(doc, hugs)->child_layout->sizing_h = model::Sizing::hug;
        model::node_mut(doc, hugs)->child_layout->sizing_v = model::Sizing::hug;
        hugging_stack(hugs, mode);
        roots.emplace_back(m + " in a hugging parent", hugs);
        // The outer frame keeps its 300 px, and its padding leaves 276 for the filling parent. The
        // stack inside must still hug and not take over that width.
        const model::NodeId outer = frame(page, model::LayoutMode::vertical, {1, 1, 1, 1});
        const model::NodeId fills = frame(outer, model::LayoutMode::horizontal, grey);
        model::node_mut(doc, fills)->child_layout->sizing_h = model::Sizing::fill;
        model::node_mut(doc, fills)->child_layout->sizing_v = model::Sizing::hug;
        hugging_stack(fills, mode);
        roots.emplace_back(m + " in a filling parent", outer);
    }
    // There is no text in these frames, so a measurer without fonts is enough.
    const layout::NoTextMeasure measure;
    // Backwards through the list, children come before their parents: a hugging parent can only be
    // sized once the size of what it holds is known.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        layout::run_auto_layout(doc, *it, measure);
    std::vector<FrameCase> cases;
    for (const auto& [label, id] : roots)
        cases.push_back({label, &doc, id});
    // The stack alone is as large as its two boxes, its gap and its padding.
    ASSERT_EQ(doc.nodes.find(roots[0].second)->width, 12 + 30 + 6 + 40 + 12);
    expect_pages_match(cases);
}

// Nested auto layouts with padding, strokes inside and outside, a dashed stroke, an arc, wrap,
// space-between, and a grid of 3 × 2 with a cell spanning two columns.
TEST(PageLayout, HandMadeFramesInChromium) {
    if (!chromium()) GTEST_SKIP() << "chromium missing (scripts/install-deps.sh)";
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "P");
    auto add = [&](model::NodeId parent, model::NodeKind kind, double w, double h, model::Color fill) {
        const model::NodeId id = *model::add_new_node(doc, parent, std::move(kind), "Box", 0, 0, w, h);
        model::node_mut(doc, id)->fills = {model::paint_solid(fill)};
        return id;
    };
    // The same gap is used along the main axis and across it, so wrapped lines and grid rows are
    // as far apart as their items. Replaces the whole layout of the node, so alignment, wrap and
    // tracks have to be set after this call.
    auto auto_layout = [&](model::NodeId id, model::LayoutMode mode, double gap, double padding) {
        model::AutoLayout l;
        l.mode = mode;
        l.gap = gap;
        l.cross_gap = gap;
        l.padding = {padding, padding, padding, padding};
        model::node_mut(doc, id)->layout = l;
    };
    auto stroke = [&](model::NodeId id, double weight, model::StrokeAlign align) {
        model::Node& n = *model::node_mut(doc, id);
        n.strokes = {model::paint_solid({0.1f, 0.1f, 0.4f, 1})};
        model::StrokeProps sp;
        sp.weight = weight;
        sp.align = align;
        n.stroke = sp;
    };

    // 360 px less the padding of 24 on both sides leaves 312, the width given to the bar and the
    // wrapping frame below.
    const model::NodeId stack = add(page, model::Frame{}, 360, 520, {1, 1, 1, 1});
    auto_layout(stack, model::LayoutMode::vertical, 16, 24);
    const model::NodeId bar = add(stack, model::Frame{}, 312, 64, {0.9f, 0.92f, 1, 1});
    auto_layout(bar, model::LayoutMode::horizontal, 8, 12);
    model::node_mut(doc, bar)->layout->main_align = model::MainAlign::spaceBetween;
    model::node_mut(doc, bar)->layout->cross_align = model::CrossAlign::center;
    stroke(bar, 2, model::StrokeAlign::inside);
    // Heights of 24, 32 and 40 make the centring across the bar visible; equal boxes would not
    // tell it from other alignments as clearly.
    for (int i = 0; i < 3; ++i)
        add(bar, model::Rectangle{}, 40, 24 + 8.0 * i, {0.8f, 0.2f, 0.2f, 1});
    const model::NodeId wrap = add(stack, model::Frame{}, 312, 120, {0.95f, 0.95f, 0.9f, 1});
    auto_layout(wrap, model::LayoutMode::horizontal, 10, 8);
    // The padding leaves 296 px. Three boxes and two gaps take 260 and a fourth would need 350, so
    // the seven boxes break into lines of 3, 3 and 1.
    model::node_mut(doc, wrap)->layout->wrap = true;
    for (int i = 0; i < 7; ++i)
        add(wrap, model::Rectangle{}, 80, 40, {0.2f, 0.6f, 0.3f, 1});
    const model::NodeId outlined = add(stack, model::Frame{}, 200, 60, {1, 0.9f, 0.8f, 1});
    stroke(outlined, 4, model::StrokeAlign::outside);
    model::node_mut(doc, outlined)->corners.radii = {8, 8, 8, 8};
    const model::NodeId dashed = add(stack, model::Rectangle{}, 120, 40, {1, 1, 1, 1});
    stroke(dashed, 2, model::StrokeAlign::inside);
    model::node_mut(doc, dashed)->stroke->dashes = {6, 6};
    // A ring's slice: a picture in the hand-over, left out of the comparison as vector layers are.
    add(stack, model::Ellipse{0.5, 4, 0.6}, 60, 60, {0.9f, 0.4f, 0.1f, 1});

    const model::NodeId grid = add(page, model::Frame{}, 330, 220, {1, 1, 1, 1});
    // Moves the grid clear of the first frame, which ends at x = 360.
    model::node_mut(doc, grid)->transform = geom::Affine::translate(500, 0);
    auto_layout(grid, model::LayoutMode::grid, 10, 10);
    model::AutoLayout& g = *model::node_mut(doc, grid)->layout;
    g.grid_columns = 3;
    g.grid_rows = 2;
    // Of the 330 px, padding takes 20 and the two gaps 20, leaving 290. The fixed column takes 80,
    // and the remaining 210 are shared 1 to 2, so the columns are 80, 70 and 140 wide.
    g.column_tracks = {{model::Sizing::fixed, 80}, {model::Sizing::fill, 1}, {model::Sizing::fill, 2}};
    // Its own size of 10 x 10 is only a start: it fills two columns and the gap between them, 80 +
    // 10 + 70 = 160 px. With the four single cells below, that makes up the six places of the
    // grid.
    const model::NodeId wide = add(grid, model::Rectangle{}, 10, 10, {0.3f, 0.3f, 0.8f, 1});
    model::ChildLayout& wl = *model::node_mut(doc, wide)->child_layout;
    wl.sizing_h = model::Sizing::fill;
    wl.sizing_v = model::Sizing::fill;
    wl.grid_column_span = 2;
    for (int i = 0; i < 4; ++i) {
        const model::NodeId cell = add(grid, model::Rectangle{}, 30, 30, {0.8f, 0.5f, 0.1f, 1});
        model::ChildLayout& cl = *model::node_mut(doc, cell)->child_layout;
        // The second cell is centred across its column and the others sit at its far edge; the
        // last one is also centred vertically. Cells of 30 px are narrower than every column, so
        // the alignment shows.
        cl.grid_align_h = i == 1 ? model::CellAlign::center : model::CellAlign::max;
        if (i == 3) cl.grid_align_v = model::CellAlign::center;
    }
    const layout::NoTextMeasure measure;
    // The inner frames come before the stack that holds them; the grid stands apart and could go
    // anywhere in the list.
    for (model::NodeId id : {bar, wrap, stack, grid})
        layout::run_auto_layout(doc, id, measure);
    expect_pages_match({{"nested stacks", &doc, stack}, {"grid", &doc, grid}});
}

// A hugging stack with space-between: the design keeps the gap between its children, so must the page
// (two 20-px boxes, padding 10 and gap 24 are 84 px tall).
TEST(PageLayout, SpaceBetweenThatHugsKeepsItsGapInChromium) {
    // The browser's path is kept because this test calls browser_page itself: it checks a single
    // height and needs no picture comparison.
    const auto browser = chromium();
    if (!browser) GTEST_SKIP() << "chromium missing (scripts/install-deps.sh)";
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "P");
    // Starts only 10 px tall, so the 84 checked further down can come only from the layout having
    // run.
    const model::NodeId card = *model::add_new_node(doc, page, model::Frame{}, "Card", 0, 0, 100, 10);
    model::AutoLayout l;
    l.mode = model::LayoutMode::vertical;
    l.gap = 24;
    l.main_align = model::MainAlign::spaceBetween;
    l.padding = {10, 10, 10, 10};
    model::node_mut(doc, card)->layout = l;
    // Only the height hugs; the width is left at 100, the width passed to the page.
    model::node_mut(doc, card)->child_layout->sizing_v = model::Sizing::hug;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(model::add_new_node(doc, card, model::Rectangle{}, "Box", 0, 0, 20, 20));
    const layout::NoTextMeasure measure;
    layout::run_auto_layout(doc, card, measure);
    // Settles the model's own height first, so a failure after this point lies with the page and
    // not with the layout.
    ASSERT_EQ(doc.nodes.find(card)->height, 84);
    // No font faces are passed, since the card holds no text.
    const BrowserPage shot = browser_page(*browser, layer_code(doc, card, CodeLanguage::Html), 100, 84, "");
    // The comparison is exact, as all the sizes are whole pixels. A page whose script did not run
    // fails here too, with -1. The generated code is printed with a failure to show which rule
    // gave the wrong height.
    EXPECT_EQ(shot.root_height, 84) << layer_code(doc, card, CodeLanguage::Html);
}

}  // namespace
}  // namespace brendosta::engine
