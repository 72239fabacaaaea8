/*
 * Runs the real render worker with a fake pass function in place of the renderer. Tests submit
 * jobs, wait until the completed generation catches up with the submitted one, and then compare
 * the recorded passes and the latest result. The fake's mutex guards the flags and the pass list,
 * which the worker and the test thread share.
 */
#include "ui/render_worker.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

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
    // `hold` is the test's request to block a pass; `holding` is the worker's answer that a pass
    // has arrived.
    bool hold = false;
    bool holding = false;
    std::vector<Pass> passes;
    std::chrono::milliseconds delay{0};
    bool throw_next = false;

    // The returned function captures `this`, so the fake must outlive the worker. The tests
    // declare it first, and the worker is therefore destroyed first.
    PassRenderer renderer() {
        return [this](render::RetainedFrame&, const RenderJob& job,
                      const render::RenderView& view) -> std::optional<RenderResult> {
            {
                std::unique_lock lock(mutex);
                // The flag is cleared before throwing, so just one pass fails, and that pass is
                // not recorded.
                if (throw_next) {
                    throw_next = false;
                    throw std::runtime_error("renderer fault");
                }
                holding = true;
                cv.notify_all();
                // Waiting releases the mutex, which lets the test take it and clear `hold`.
                cv.wait(lock, [&] { return !hold; });
                holding = false;
                passes.push_back({job.revision, view.scale, view.width, view.height});
            }
            // Sleeps outside the lock, so a slow pass does not block a test reading the fake.
            std::this_thread::sleep_for(delay);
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

// Polls for up to 5000 sleeps of 1 ms, at least five seconds. A failed ASSERT leaves only this
// helper, and the calling test goes on.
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
        // Job 1 must have reached the renderer before the others are queued, or a newer job could
        // replace it and only one pass would be seen.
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
    // Of jobs 2 to 11 only the last is drawn, yet the completed generation is 11: skipped jobs
    // count as done.
    ASSERT_EQ(fake.passes.size(), 2u);
    EXPECT_EQ(fake.passes[0].revision, 1u);
    EXPECT_EQ(fake.passes[1].revision, 11u);
    EXPECT_EQ(worker->completed_generation(), 11u);
    auto last = worker->latest_result();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->revision, 11u);
    // Reading the result takes it, so a second read finds nothing.
    EXPECT_FALSE(worker->latest_result());
}

TEST(RenderWorker, PreviewsAZoomOfASlowDocumentButNotAPan) {
    FakeRenderer fake;
    fake.delay = std::chrono::milliseconds(15);
    auto worker = RenderWorker::start({}, fake.renderer());
    worker->submit(job(1, 1, 1, 1));  // the first image is never a preview
    wait_done(*worker);
    worker->submit(job(1, 2, 1, 1));  // zoom changed
    wait_done(*worker);
    RenderJob pan = job(1, 2, 1, 1);
    pan.x = 30;
    worker->submit(pan);
    wait_done(*worker);
    std::lock_guard lock(fake.mutex);
    // Four passes from three jobs: the first image, the preview at 2 / 4 = 0.5, the full image at
    // 2, and the pan, which gets no preview.
    ASSERT_EQ(fake.passes.size(), 4u);
    EXPECT_EQ(fake.passes[0].scale, 1.0);
    EXPECT_EQ(fake.passes[1].scale, 0.5);  // the preview, at a quarter of the zoom and 1 x 1 pixels
    EXPECT_EQ(fake.passes[1].width, 1u);
    EXPECT_EQ(fake.passes[2].scale, 2.0);
    EXPECT_EQ(fake.passes[3].scale, 2.0);
}

TEST(RenderWorker, AFailingPassLeavesTheWorkerDrawing) {
    FakeRenderer fake;
    fake.throw_next = true;
    auto worker = RenderWorker::start({}, fake.renderer());
    worker->submit(job(1));
    wait_done(*worker);
    // The failed job still completes its generation, otherwise wait_done would time out, but it
    // leaves no result.
    EXPECT_FALSE(worker->latest_result());
    worker->submit(job(2));
    wait_done(*worker);
    auto r = worker->latest_result();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->revision, 2u);
    EXPECT_FALSE(r->preview);
}

// A quarter of the side, rounded up and at least 1: 1001 / 4 = 250.25 gives 251, and 0 gives 1.
TEST(RenderWorker, PreviewSides) {
    EXPECT_EQ(preview_side(0), 1u);
    EXPECT_EQ(preview_side(1), 1u);
    EXPECT_EQ(preview_side(1000), 250u);
    EXPECT_EQ(preview_side(1001), 251u);
}

}  // namespace
}  // namespace brendosta::ui
