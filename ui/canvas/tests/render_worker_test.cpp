#include "ui/canvas/render_worker.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "model/colour_profile.h"
#include "model/tree.h"
#include "model/vector_network.h"
#include "render/image_notes.h"

namespace brendosta::ui {
namespace {

// Records every pass; the first pass can be held until the test lets it go.
struct FakeRenderer {
    struct Pass {
        std::uint64_t revision;
        double scale;
        std::uint32_t width, height;
    };
    std::mutex mutex;
    std::condition_variable cv;
    bool hold = false;
    bool holding = false;
    std::vector<Pass> passes;
    std::chrono::milliseconds delay{0};          // of a refined pass
    std::chrono::milliseconds preview_delay{0};  // of a preview, at a lower scale than the job's
    bool throw_next = false;

    PassRenderer renderer() {
        return [this](render::RetainedFrame&, const RenderJob& job,
                      const render::RenderView& view) -> std::optional<RenderResult> {
            {
                std::unique_lock lock(mutex);
                if (throw_next) {
                    throw_next = false;
                    throw std::runtime_error("renderer fault");
                }
                holding = true;
                cv.notify_all();
                cv.wait(lock, [&] { return !hold; });
                holding = false;
                passes.push_back({job.revision, view.scale, view.width, view.height});
            }
            std::this_thread::sleep_for(view.scale == job.zoom ? delay : preview_delay);
            RenderResult r;
            r.kind = render::RetainedKind::full;
            r.image = render::Pixmap(view.width, view.height);
            r.placement = view;
            return r;
        };
    }
};

RenderJob job(std::uint64_t revision, double zoom = 1, std::uint32_t w = 40, std::uint32_t h = 20) {
    RenderJob j;
    j.zoom = zoom;
    j.width = w;
    j.height = h;
    j.revision = revision;
    j.document_id = 1;
    j.preview_allowed = true;
    return j;
}

void wait_done(const RenderWorker& w) {
    for (int i = 0; i < 5000 && w.completed_generation() != w.submitted_generation(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(w.completed_generation(), w.submitted_generation());
}

TEST(RenderWorker, DrawsOnlyTheNewestOfRequestsQueuedWhileBusy) {
    FakeRenderer fake;
    fake.hold = true;
    auto worker = RenderWorker::start({}, fake.renderer());
    worker->submit(job(1));
    {
        std::unique_lock lock(fake.mutex);
        fake.cv.wait(lock, [&] { return fake.holding; });
    }
    for (std::uint64_t r = 2; r <= 11; ++r)
        worker->submit(job(r));
    {
        std::lock_guard lock(fake.mutex);
        fake.hold = false;
    }
    fake.cv.notify_all();
    wait_done(*worker);
    std::lock_guard lock(fake.mutex);
    ASSERT_EQ(fake.passes.size(), 2u);
    EXPECT_EQ(fake.passes[0].revision, 1u);
    EXPECT_EQ(fake.passes[1].revision, 11u);
    EXPECT_EQ(worker->completed_generation(), 11u);
    auto last = worker->latest_result();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->revision, 11u);
    EXPECT_FALSE(worker->latest_result());
}

TEST(RenderWorker, PreviewsAZoomOfASlowDocumentButNotAPan) {
    FakeRenderer fake;
    fake.delay = std::chrono::milliseconds(15);
    auto worker = RenderWorker::start({}, fake.renderer());
    worker->submit(job(1, 4, 1, 1));  // the first image is never a preview
    wait_done(*worker);
    worker->submit(job(1, 2, 1, 1));  // zoomed out: the last image shows only a part of the view
    wait_done(*worker);
    RenderJob pan = job(1, 2, 1, 1);
    pan.x = 30;
    worker->submit(pan);
    wait_done(*worker);
    // Zoomed in on what the last image shows: it stands in until the refined image comes. The zoom
    // command counted a revision of the same snapshot.
    RenderJob closer = pan;
    closer.zoom = 4;
    closer.revision = 2;
    worker->submit(closer);
    wait_done(*worker);
    // Zoomed in on the last image, but the document changed: a preview again.
    RenderJob edited = closer;
    edited.zoom = 8;
    edited.revision = 3;
    edited.document = std::make_shared<const model::Document>(model::new_document("Edited"));
    worker->submit(edited);
    wait_done(*worker);
    std::lock_guard lock(fake.mutex);
    ASSERT_EQ(fake.passes.size(), 7u);
    EXPECT_EQ(fake.passes[0].scale, 4.0);
    EXPECT_EQ(fake.passes[1].scale, 0.5);  // the preview, at a quarter of the zoom and 1 x 1 pixels
    EXPECT_EQ(fake.passes[1].width, 1u);
    EXPECT_EQ(fake.passes[2].scale, 2.0);
    EXPECT_EQ(fake.passes[3].scale, 2.0);
    EXPECT_EQ(fake.passes[4].scale, 4.0);
    EXPECT_EQ(fake.passes[5].scale, 2.0);
    EXPECT_EQ(fake.passes[6].scale, 8.0);
}

// On a page of many small layers a preview costs about what the refined image does: after one such
// preview the zooms go straight to the refined image, until refined images get slow enough again.
TEST(RenderWorker, DrawsNoPreviewThatCostsAsMuchAsTheRefinedImage) {
    FakeRenderer fake;
    fake.delay = std::chrono::milliseconds(20);
    fake.preview_delay = std::chrono::milliseconds(30);
    auto worker = RenderWorker::start({}, fake.renderer());
    for (double zoom : {4.0, 2.0, 1.0}) {
        worker->submit(job(1, zoom, 1, 1));
        wait_done(*worker);
    }
    fake.delay = std::chrono::milliseconds(150);
    for (double zoom : {0.5, 0.25}) {
        worker->submit(job(1, zoom, 1, 1));
        wait_done(*worker);
    }
    std::lock_guard lock(fake.mutex);
    std::vector<double> scales;
    for (const auto& p : fake.passes)
        scales.push_back(p.scale);
    // The first zoom out is previewed, the second is not; the slow refined pass at 0.5 makes the next
    // preview pay again.
    EXPECT_EQ(scales, (std::vector<double>{4.0, 0.5, 2.0, 1.0, 0.5, 0.0625, 0.25}));
}

// The first preview of a large page's snapshot is drawn through the index of its layers that the refined
// image of that snapshot built, not through a new one: building one walks every layer of the page, and on
// a page of 100 k layers made the first zoom out several times slower than the next.
TEST(RenderWorker, APreviewDrawsThroughTheIndexOfItsSnapshotsRefinedImage) {
    model::Document doc = model::new_document("Squares");
    const model::NodeId page = model::add_page(doc, "Page");
    for (std::size_t i = 0; i < render::kIndexedFullRenderLayers + 50; ++i)
        ASSERT_TRUE(model::add_new_node(doc, page, model::Rectangle{}, "r", double(i % 50) * 20,
                                        double(i / 50) * 20, 10, 10));
    const auto snapshot = std::make_shared<const model::Document>(std::move(doc));
    struct Pass {
        bool preview;
        const render::TopLayerIndex* before;
        const render::TopLayerIndex* after;
    };
    std::mutex mutex;
    std::vector<Pass> passes;
    const PassRenderer drawn = retained_pass_renderer();
    auto worker = RenderWorker::start(
        {}, [&](render::RetainedFrame& cache, const RenderJob& j, const render::RenderView& view) {
            const render::TopLayerIndex* before = cache.layers.get();
            auto r = drawn(cache, j, view);
            // Refined passes slow enough for a zoom out to be previewed.
            if (view.scale == j.zoom) std::this_thread::sleep_for(std::chrono::milliseconds(15));
            std::lock_guard lock(mutex);
            passes.push_back({view.scale != j.zoom, before, cache.layers.get()});
            return r;
        });
    for (double zoom : {0.4, 0.2, 0.1}) {
        RenderJob j = job(1, zoom, 400, 300);
        j.document = snapshot;
        j.page = page;
        j.options.lod = true;
        worker->submit(std::move(j));
        wait_done(*worker);
    }
    std::lock_guard lock(mutex);
    ASSERT_GE(passes.size(), 3u);
    const render::TopLayerIndex* index = passes[0].after;
    ASSERT_TRUE(index);
    EXPECT_FALSE(passes[0].preview);
    ASSERT_TRUE(passes[1].preview);  // the zoom out
    EXPECT_EQ(passes[1].before, index);
    for (const Pass& p : passes)
        EXPECT_EQ(p.after, index);
}

TEST(RenderWorker, AFailingPassLeavesTheWorkerDrawing) {
    FakeRenderer fake;
    fake.throw_next = true;
    auto worker = RenderWorker::start({}, fake.renderer());
    worker->submit(job(1));
    wait_done(*worker);
    EXPECT_FALSE(worker->latest_result());
    worker->submit(job(2));
    wait_done(*worker);
    auto r = worker->latest_result();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->revision, 2u);
    EXPECT_FALSE(r->preview);
}

// A Display P3 picture: its left half pure P3 red, which sRGB cannot show, its right half a muted orange
// that sRGB shows with other numbers.
render::Pixmap p3_picture() {
    render::Pixmap image(16, 8);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
            const std::array<std::uint8_t, 4> c = x < 8 ? std::array<std::uint8_t, 4>{255, 0, 0, 255}
                                                        : std::array<std::uint8_t, 4>{200, 150, 100, 255};
            std::copy(c.begin(), c.end(), image.data.begin() + 4 * (y * 16 + x));
        }
    return image;
}

std::array<std::uint8_t, 4> in_srgb(std::array<std::uint8_t, 4> p3) {
    model::convert_pixels_profile(
        model::profile_conversion_matrix(model::ColorProfile::displayP3, model::ColorProfile::srgb), p3);
    return p3;
}

std::array<std::uint8_t, 4> pixel(const render::Pixmap& image, std::uint32_t x, std::uint32_t y) {
    std::array<std::uint8_t, 4> c{};
    std::copy_n(image.data.begin() + 4 * (y * image.width + x), 4, c.begin());
    return c;
}

render::Pixmap shown_by_worker(model::ColorProfile profile, bool gamut_warning) {
    auto worker = RenderWorker::start({},
                                      [](render::RetainedFrame&, const RenderJob&,
                                         const render::RenderView& view) -> std::optional<RenderResult> {
                                          RenderResult r;
                                          r.image = p3_picture();
                                          r.placement = view;
                                          return r;
                                      });
    RenderJob j = job(1, 1, 16, 8);
    model::Document doc = model::new_document("P3");
    doc.color_profile = profile;
    j.document = std::make_shared<const model::Document>(std::move(doc));
    j.gamut_warning = gamut_warning;
    worker->submit(std::move(j));
    wait_done(*worker);
    auto result = worker->latest_result();
    return result ? result->image : render::Pixmap{};
}

TEST(RenderWorker, GamutWarningStripesExactlyTheColoursOutsideSrgb) {
    const std::array<std::uint8_t, 4> red = in_srgb({255, 0, 0, 255}), orange = in_srgb({200, 150, 100, 255});
    ASSERT_NE(red, kGamutStripe);
    ASSERT_NE(orange, (std::array<std::uint8_t, 4>{200, 150, 100, 255}));  // the conversion shows
    const render::Pixmap marked = shown_by_worker(model::ColorProfile::displayP3, true);
    const render::Pixmap plain = shown_by_worker(model::ColorProfile::displayP3, false);
    ASSERT_EQ(marked.width, 16u);
    ASSERT_EQ(plain.width, 16u);
    int stripes = 0;
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
            const bool stripe = x < 8 && ((x + y) & 4) == 0;
            stripes += stripe;
            EXPECT_EQ(pixel(marked, x, y), stripe ? kGamutStripe : (x < 8 ? red : orange)) << x << "," << y;
            EXPECT_EQ(pixel(plain, x, y), x < 8 ? red : orange) << x << "," << y;
        }
    EXPECT_EQ(stripes, 32);
    // An sRGB document is shown as drawn: nothing lies outside.
    EXPECT_EQ(shown_by_worker(model::ColorProfile::srgb, true).data, p3_picture().data);
}

TEST(RenderWorker, TextureImagesFromRgbaBytes) {
    std::vector<std::uint8_t> bytes(24);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i * 10);
    const ColorImage srgb = color_image_from_rgba8(3, 2, bytes, model::ColorProfile::srgb);
    EXPECT_EQ(srgb.width, 3u);
    EXPECT_EQ(srgb.height, 2u);
    EXPECT_EQ(srgb.rgba, bytes);
    const ColorImage p3 = color_image_from_rgba8(3, 2, bytes, model::ColorProfile::displayP3);
    ASSERT_EQ(p3.rgba.size(), 24u);
    std::array<std::uint8_t, 4> first{bytes[4], bytes[5], bytes[6], bytes[7]};
    EXPECT_EQ((std::array<std::uint8_t, 4>{p3.rgba[4], p3.rgba[5], p3.rgba[6], p3.rgba[7]}), in_srgb(first));
    EXPECT_NE(p3.rgba, bytes);
    EXPECT_EQ(color_image_from_rgba8(3, 2, std::span(bytes).first(23), model::ColorProfile::srgb),
              ColorImage{});
}

// Two tabs whose documents hold the same layer (its id too) with a stroke past the outliner are each told
// of it once, by the canvas's own renderer.
TEST(RenderWorker, AStrokeLeftOutIsToldOnceForEachTab) {
    (void)render::take_left_out_notes();
    // Each tab's document read on its own, as two files would be; the layer stands a little lower in one.
    model::NodeId page = 0;
    auto make = [&page](double y) {
        model::Document doc = model::new_document("t");
        page = model::add_page(doc, "Page");
        std::vector<geom::Point> zigzag;
        for (int i = 0; i <= 40000; ++i)
            zigzag.push_back({i * 2.0, (i % 2) * 3.0});
        model::Vector v;
        v.network = model::vector_network_from_points(zigzag, false);
        const model::NodeId id = *model::add_new_node(doc, page, v, "Zigzag", 0, y, 80000, 3);
        model::Node& n = *model::node_mut(doc, id);
        n.strokes = {model::Paint{}};
        n.stroke->weight = 1000;
        n.stroke->join = model::StrokeJoin::round;
        return std::make_shared<const model::Document>(std::move(doc));
    };
    const std::shared_ptr<const model::Document> documents[] = {make(0), make(2)};
    auto worker = RenderWorker::start({});
    const std::string note =
        "the stroke of “Zigzag” has more points than Pelto can draw (40002); it was left out";
    for (const std::uint64_t tab : {1, 1, 2, 2, 1}) {
        RenderJob j = job(tab * 10 + 1);
        j.document = documents[tab - 1];
        j.page = page;
        j.document_id = tab;
        j.preview_allowed = false;
        worker->submit(j);
        wait_done(*worker);
    }
    EXPECT_EQ(render::take_left_out_notes(), std::vector<std::string>(2, note));
}

TEST(RenderWorker, PreviewSides) {
    EXPECT_EQ(preview_side(0), 1u);
    EXPECT_EQ(preview_side(1), 1u);
    EXPECT_EQ(preview_side(1000), 250u);
    EXPECT_EQ(preview_side(1001), 251u);
}

}  // namespace
}  // namespace brendosta::ui
