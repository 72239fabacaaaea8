// Text laid out on several threads while fonts change underneath: indexing, rescans, loaded data and
// cache clears. These run in the ThreadSanitizer build too (`make tsan`).

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "text/font_queries.h"
#include "text/layout_cache.h"
#include "text/layout_cache_hook.h"
#include "text/layout_driver.h"
#include "text/tests/fixtures.h"

namespace brendosta::text {
namespace {

namespace fs = std::filesystem;
using testing::EnvGuard;
using testing::fixture;
using testing::read_bytes;
using testing::TempDir;

model::TextData text_in(std::string family, std::string chars) {
    model::TextData t;
    t.characters = std::move(chars);
    t.style.font_family = std::move(family);
    t.style.font_size = 16;
    t.auto_resize = model::TextAutoResize::height;
    return t;
}

std::string words(int seed, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "word" + std::to_string((seed * 7919 + i) % 1000) + ' ';
    return s;
}

bool all_glyphs_in(const TextLayout& layout, std::string_view family, std::string_view style) {
    for (const LayoutGlyph& g : layout.glyphs)
        if (g.font == nullptr || g.font->face->family != family || g.font->face->style != style) return false;
    return !layout.glyphs.empty();
}

// A layout shaped before its fonts changed must not outlive the clear that the change made: after each
// face arrives, every cached layout asking for it uses it.
TEST(Threads, LayoutShapedAcrossAFontChangeIsNotKept) {
    struct Case {
        const char* file;
        const char* style;
    };
    const Case cases[] = {{"FixtureSans-Regular.ttf", "Regular"},
                          {"FixtureSans-Bold.ttf", "Bold"},
                          {"FixtureSans-Italic.ttf", "Italic"},
                          {"FixtureSans-BoldItalic.ttf", "Bold Italic"}};
    for (const Case& c : cases) {
        std::atomic<bool> stop{false};
        std::atomic<int> done{0};
        std::vector<model::TextData> texts;
        std::thread layouts([&] {
            std::vector<model::TextData> mine;
            for (int i = 0; !stop.load(); ++i) {
                // The fixture faces hold only "A": a text of As alone is theirs whole.
                model::TextData t =
                    text_in("Fixture Sans", std::string(2000 + static_cast<std::size_t>(i), 'A'));
                t.style.font_style = c.style;
                mine.push_back(t);
                (void)layout_text(t, 400.0);
                done.fetch_add(1);
            }
            texts = std::move(mine);
        });
        while (done.load() < 2)
            std::this_thread::yield();
        ASSERT_EQ(load_font_data(read_bytes(fixture(c.file))), std::vector<std::string>{"Fixture Sans"});
        const int after = done.load();
        while (done.load() < after + 2)
            std::this_thread::yield();
        stop.store(true);
        layouts.join();
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_TRUE(all_glyphs_in(*layout_text(texts[i], 400.0), "Fixture Sans", c.style))
                << c.style << " text " << i;
    }
}

TEST(Threads, LayoutCacheLookupsInsertsAndClears) {
    std::vector<model::TextData> texts;
    for (int i = 0; i < 24; ++i)
        texts.push_back(text_in("Inter", words(i, 20)));
    std::vector<double> heights;
    for (const auto& t : texts)
        heights.push_back(shape_and_break_lines(t, true, 300, false, 0).height);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int pass = 0; pass < 30; ++pass)
                for (std::size_t i = 0; i < texts.size(); ++i) {
                    const std::size_t k = (i + static_cast<std::size_t>(t) * 5) % texts.size();
                    if (layout_text(texts[k], 300.0)->height != heights[k]) wrong.fetch_add(1);
                }
        });
    }
    std::thread clearer([&] {
        while (!stop.load()) {
            clear_layout_cache();
            (void)layout_cache_stats();
            std::this_thread::yield();
        }
    });
    for (auto& t : threads)
        t.join();
    stop.store(true);
    clearer.join();
    EXPECT_EQ(wrong.load(), 0);
}

void put_fixture(const char* name, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(fixture(name), to);
}

TEST(Threads, IndexingAndRescansWhileLayingOutText) {
    TempDir dir;
    put_fixture("FixtureSans-Regular.ttf", dir.path() / "a" / "r.ttf");
    FontStore store([] { return build_font_database(); }, [&] { return std::vector<fs::path>{dir.path()}; });
    EnvGuard env("BRENDOSTA_NO_SYSTEM_FONTS", nullptr);
    store.allow_system_fonts();
    const model::TextData sans = text_in("Fixture Sans", std::string(300, 'A'));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // Every thread may be the one whose first query runs the indexing; the others wait for it.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i)
                if (!all_glyphs_in(shape_and_break_lines(sans, true, 200, false, 0, store), "Fixture Sans",
                                   "Regular"))
                    wrong.fetch_add(1);
        });
    }
    // Meanwhile a second face arrives and a rescan takes it in.
    threads.emplace_back([&] {
        store.ensure_system_fonts_indexed();
        put_fixture("FixtureSans-Bold.ttf", dir.path() / "b" / "b.ttf");
        for (int i = 0; i < 5; ++i)
            (void)scan_system_fonts(store);
    });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(family_styles("Fixture Sans", store), (std::vector<std::string>{"Regular", "Bold"}));
}

// Bands of one render ask for the same long text at once: it is laid out once and every band gets that
// layout, instead of each thread holding its own copy of the glyphs while it lays it out.
TEST(Threads, OneTextAskedOnSeveralThreadsAtOnceIsLaidOutOnce) {
    clear_layout_cache();
    const model::TextData text = text_in("Inter", words(3, 6000));
    std::vector<SharedTextLayout> got(6);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < int(got.size()))
                std::this_thread::yield();
            got[t] = layout_text(text, 400.0);
        });
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(got[0]);
    EXPECT_GT(got[0]->glyphs.size(), 20000u);
    for (const SharedTextLayout& l : got)
        EXPECT_EQ(l, got[0]);
}

TEST(Threads, FirstShapingOnSeveralThreadsAtOnce) {
    // Each thread's first layout also makes its own shaping buffers.
    std::vector<std::thread> threads;
    std::vector<double> heights(6);
    for (std::size_t t = 0; t < heights.size(); ++t)
        threads.emplace_back([&, t] {
            heights[t] = shape_and_break_lines(text_in("Inter", words(1, 30)), true, 150, false, 0).height;
        });
    for (auto& t : threads)
        t.join();
    for (double h : heights)
        EXPECT_EQ(h, heights[0]);
    EXPECT_GT(heights[0], 0);
}

}  // namespace
}  // namespace brendosta::text
