/*
 * Works out which images a view will sample and decodes them on a thread pool ahead of drawing.
 * add_predecode_jobs walks the layers under a root, drops those without a shown image or outside
 * the view, and picks a reduction level with the same function image_shader uses. The resulting
 * keys gather in a DecodeJobList, which run_predecode hands to the pool. Decoded pixels are not
 * returned: drawing gains through the cache, so the keys here must match what image_shader asks
 * for.
 */
#include "render/image_predecode.h"

#include <algorithm>
#include <cmath>

#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/image_shader.h"

namespace brendosta::render {

namespace {

// Bounds the walk up the parents, so a loop in the parent links can't hang it.
constexpr std::size_t kMaxAncestorSteps = 10000;

bool is_shown_image(const model::Paint& p) {
    return p.visible && p.opacity > 0 && model::paint_is<model::ImagePaint>(p.kind);
}

// Device pixels per layer unit: the linear parts of the layer's transform and its ancestors' up to the
// page, times the zoom.
double layer_device_scale(const model::Document& doc, const model::Node& n, double zoom) {
    // The offsets are zeroed because moving a layer doesn't change its scale.
    geom::Affine m{n.transform.a, n.transform.b, n.transform.c, n.transform.d, 0, 0};
    std::optional<model::NodeId> parent = n.parent;
    for (std::size_t i = 0; i < kMaxAncestorSteps && parent; ++i) {
        const model::NodeRecord p = model::node_by_id(doc, *parent);
        if (!p || model::is_kind<model::Page>(p->kind)) break;
        // The parent goes on the left because its transform applies after the child's.
        m = geom::Affine{p->transform.a, p->transform.b, p->transform.c, p->transform.d, 0, 0} * m;
        parent = p->parent;
    }
    // The root of the determinant is the mean scale by area: a layer stretched 4× across and 1×
    // down gives 2, and a zoom of 1.5 makes that 3. The absolute value lets mirrored layers count
    // the same.
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)) * zoom;
}

void add_predecode_jobs(const model::Document& doc, model::NodeId root, const RenderView& view,
                        DecodeJobList& jobs) {
    // The floor keeps the divisions below from dividing by zero. At scale 2, a view 800 pixels
    // wide covers 400 page units.
    const double z = std::max(view.scale, 1e-9);
    const geom::Rect area{view.x, view.y, view.x + view.width / z, view.y + view.height / z};
    const bool wide = doc.color_profile == model::ColorProfile::displayP3;
    for (model::NodeId id : model::node_and_descendants(doc, root)) {
        const model::NodeRecord n = model::node_by_id(doc, id);
        if (!n || !n->visible) continue;
        if (std::none_of(n->fills.begin(), n->fills.end(), is_shown_image) &&
            std::none_of(n->strokes.begin(), n->strokes.end(), is_shown_image))
            continue;
        const auto bounds = model::node_page_bounds(doc, id);
        if (!bounds) continue;
        const double w = std::min(bounds->x1, area.x1) - std::max(bounds->x0, area.x0);
        const double h = std::min(bounds->y1, area.y1) - std::max(bounds->y0, area.y0);
        // Written as a negation so that a NaN overlap is skipped too. A layer ending at x 100
        // where the view begins has w = 0 and is skipped.
        if (!(w > 0 && h > 0)) continue;
        const double scale = layer_device_scale(doc, *n, view.scale);
        for (const auto* list : {&n->fills, &n->strokes}) {
            for (const model::Paint& p : *list) {
                if (!is_shown_image(p)) continue;
                const auto& image = model::paint_get<model::ImagePaint>(p.kind);
                const model::StoredImage* record = doc.images.find(image.image);
                if (!record) continue;
                // Uses the size stored in the record, so planning needs no decode.
                const auto level =
                    choose_image_level(image, record->width, record->height, n->width, n->height, scale);
                if (!level) continue;
                // The key holds the level and border as well as the hash, so one image drawn at
                // two sizes can need two jobs.
                jobs.add(make_image_cache_key(image.image, image.filters, wide, level->level, level->padded),
                         record, image.filters);
            }
        }
    }
}

}  // namespace

std::vector<DecodeJob> plan_predecode(const model::Document& doc, model::NodeId root,
                                      const RenderView& view) {
    if (doc.images.empty()) return {};
    DecodeJobList jobs;
    add_predecode_jobs(doc, root, view, jobs);
    return jobs.jobs();
}

std::vector<DecodeJob> plan_predecode(const model::Document& doc, std::span<const model::NodeId> roots,
                                      const RenderView& view) {
    if (doc.images.empty()) return {};
    DecodeJobList jobs;
    for (model::NodeId root : roots)
        add_predecode_jobs(doc, root, view, jobs);
    return jobs.jobs();
}

namespace {

std::size_t run_predecode(const std::vector<DecodeJob>& jobs, base::ThreadPool& pool) {
    if (jobs.size() < 2) return 0;
    // The lambda refers to `jobs`, and the jobs point at records in the document, so both must
    // stay unchanged while the loop runs.
    pool.parallel_for(jobs.size(), [&](std::size_t i) {
        const DecodeJob& j = jobs[i];
        (void)decode_image(j.key.hash, j.record, j.filters, j.key.wide_gamut != 0, j.key.level,
                           j.key.padded != 0);
    });
    return jobs.size();
}

}  // namespace

std::size_t predecode_images(const model::Document& doc, model::NodeId root, const RenderView& view,
                             base::ThreadPool& pool) {
    return run_predecode(plan_predecode(doc, root, view), pool);
}

std::size_t predecode_images(const model::Document& doc, std::span<const model::NodeId> roots,
                             const RenderView& view, base::ThreadPool& pool) {
    return run_predecode(plan_predecode(doc, roots, view), pool);
}

std::size_t predecode_images(const model::Document& doc, model::NodeId root, const RenderView& view) {
    return predecode_images(doc, root, view, render_pool());
}

}  // namespace brendosta::render
