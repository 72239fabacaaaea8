#pragma once
// Images a render will need, decoded into the image cache in parallel before drawing starts: a list of
// distinct cache keys that the cache lacks, run on worker threads.

#include <vector>

#include "model/document.h"
#include "model/paint.h"
#include "render/codecs/image_cache.h"

namespace brendosta::render {

struct DecodeJob {
    ImageCacheKey key;
    const model::StoredImage* record = nullptr;  // owned by the document being rendered
    model::ImageFilters filters;
};

class DecodeJobList {
  public:
    // Appends the job unless an equal key is listed already or the cache holds it (which refreshes the
    // cached entry's use stamp). True when appended.
    bool add(ImageCacheKey key, const model::StoredImage* record, const model::ImageFilters& filters);
    const std::vector<DecodeJob>& jobs() const { return jobs_; }
    std::size_t size() const { return jobs_.size(); }

  private:
    std::vector<DecodeJob> jobs_;
};

// Two or more jobs are decoded on up to `workers` threads (0: one per processor, at most 16) and returns
// when all are done; the results stay in the cache only. A single job is left for drawing, which decodes
// it on its own thread anyway.
void run_decode_jobs(const std::vector<DecodeJob>& jobs, unsigned workers = 0);

}  // namespace brendosta::render
