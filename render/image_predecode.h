#pragma once
// Before a view is drawn: the image fills it will sample, at the level and border drawing will ask for,
// that the decoded-image cache lacks, decoded in parallel so that drawing finds them cached.

#include <span>
#include <vector>

#include "base/thread_pool.h"
#include "model/document.h"
#include "render/codecs/decode_jobs.h"
#include "render/render.h"

namespace brendosta::render {

// Distinct keys the cache lacks, for the visible layers under `root` that meet the view (fills, then
// strokes). Looking a key up refreshes its cached entry.
std::vector<DecodeJob> plan_predecode(const model::Document& doc, model::NodeId root, const RenderView& view);
// The same under each of the roots, each key once.
std::vector<DecodeJob> plan_predecode(const model::Document& doc, std::span<const model::NodeId> roots,
                                      const RenderView& view);

// Two or more missing images are decoded on the pool (inline when called from inside it); a single one
// is left to drawing. Returns the number of jobs run.
std::size_t predecode_images(const model::Document& doc, model::NodeId root, const RenderView& view,
                             base::ThreadPool& pool);
std::size_t predecode_images(const model::Document& doc, model::NodeId root, const RenderView& view);
std::size_t predecode_images(const model::Document& doc, std::span<const model::NodeId> roots,
                             const RenderView& view, base::ThreadPool& pool);

}  // namespace brendosta::render
