/*
 * Gathers the images that the cache lacks, then decodes them side by side. A shared counter deals
 * out job indices to the threads, and whatever they decode reaches the drawing step through the
 * cache rather than through a return value.
 */
#include "render/codecs/decode_jobs.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "platform/threads.h"

namespace brendosta::render {

bool DecodeJobList::add(ImageCacheKey key, const model::StoredImage* record,
                        const model::ImageFilters& filters) {
    for (const DecodeJob& j : jobs_) {
        if (j.key == key) return false;
    }
    if (image_cache_lookup(key)) return false;
    jobs_.push_back(DecodeJob{std::move(key), record, filters});
    return true;
}

void run_decode_jobs(const std::vector<DecodeJob>& jobs, unsigned workers) {
    if (jobs.size() < 2) return;
    if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
    // More threads than jobs would sit idle: 3 jobs on 8 processors give 3 workers, so 2 new
    // threads besides the caller.
    workers = std::min<unsigned>({workers, 16u, static_cast<unsigned>(jobs.size())});
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next.fetch_add(1); i < jobs.size(); i = next.fetch_add(1)) {
            const DecodeJob& j = jobs[i];
            (void)decode_image(j.key.hash, j.record, j.filters, j.key.wide_gamut != 0, j.key.level,
                               j.key.padded != 0);
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers);
    // The calling thread is one of the workers.
    for (unsigned w = 1; w < workers; ++w) {
        try {
            threads.emplace_back([&] {
                platform::set_current_thread_name("brendosta-decode");
                work();
            });
        } catch (const std::system_error&) {
            break;  // fewer threads; the ones running and this one finish the list
        }
    }
    work();
    // The threads hold references to the counter, the lambda and the job list, so they must end
    // before this function returns.
    for (std::thread& t : threads)
        t.join();
}

}  // namespace brendosta::render
