/*
 * Renders component thumbnails in posted tasks and keeps them until their source changes. Each
 * call of ThumbnailPass::frame first drops entries made stale by a new document or library, then
 * uploads finished renders, then starts tasks for requested keys that are neither cached nor
 * running. Tasks hand pixels back through an inbox guarded by a mutex, and a token per task tells
 * a current result from one whose key was dropped meanwhile. Textures are made inside frame, not
 * in the tasks.
 */
#include "ui/panels/assets/asset_thumbnails.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include "model/node_geometry.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"
#include "ui/canvas/render_worker.h"
#include "ui/files/pool_job.h"

namespace brendosta::ui {

namespace {

// The records that differ between two snapshots and every ancestor of theirs in either: a subtree is the
// same shared records exactly when its root is not among them. None for an edit of more records than
// is worth marking; the entries are then checked one by one.
std::optional<std::unordered_set<NodeId>> changed_with_ancestors(const model::Document& before,
                                                                 const model::Document& after) {
    std::unordered_set<NodeId> out;
    std::size_t differing = 0;
    const auto mark = [&](NodeId id, const model::Document& doc, const model::Node* node) {
        out.insert(id);
        // The step limit ends the climb even if parent links form a loop.
        for (int steps = 0; node != nullptr && node->parent && steps < 10000; ++steps) {
            out.insert(*node->parent);
            node = doc.nodes.find(*node->parent);
        }
    };
    before.nodes.diff(after.nodes, [&](std::uint64_t id, const model::Node* a, const model::Node* b) {
        // Climbing in both snapshots marks the old and the new ancestors of a layer that moved.
        // For an added or removed record one side is null and only the id is marked.
        mark(id, before, a);
        mark(id, after, b);
        // The 2001st differing record returns false here and makes the whole result nullopt below.
        return ++differing <= 2000;
    });
    if (differing > 2000) return std::nullopt;
    return out;
}

}  // namespace

std::optional<ThumbnailPixels> thumbnail_pixels(const model::Document& doc, NodeId id, float size) {
    const model::Node* node = doc.nodes.find(id);
    if (node == nullptr) return std::nullopt;
    std::optional<geom::Rect> area;
    std::vector<NodeId> ids;
    if (model::is_kind<model::Slice>(node->kind)) {
        // A slice stands for everything of its page within its area.
        area = model::node_page_bounds(doc, id);
        // Climbs to the page and takes its children as the layers to draw; `area` then crops them
        // to the slice.
        const model::Node* at = node;
        for (int steps = 0; at != nullptr && steps < 10000; ++steps) {
            at = at->parent ? doc.nodes.find(*at->parent) : nullptr;
            if (at != nullptr && model::is_kind<model::Page>(at->kind)) {
                ids = at->children.to_vector();
                break;
            }
        }
    } else {
        area = model::node_render_bounds(doc, id);
        ids.push_back(id);
    }
    if (!area) return std::nullopt;
    // The larger side sets the scale, so the whole layer fits: 400 by 100 at size 200 is scaled by
    // 0.5 to about 200 by 50.
    const std::optional<double> scale = thumbnail_scale(size, std::max(area->width(), area->height()));
    if (!scale) return std::nullopt;
    const std::optional<render::Pixmap> pixmap = render::render_region(doc, ids, *area, *scale);
    if (!pixmap || pixmap->width == 0 || pixmap->height == 0) return std::nullopt;
    // The rendered pixels have their colours multiplied by alpha, which has to be undone before
    // the image is built from them.
    const std::vector<std::uint8_t> straight = render::unpremultiply_pixels(*pixmap);
    ColorImage image = color_image_from_rgba8(pixmap->width, pixmap->height, straight, doc.color_profile);
    // Requires four bytes per pixel; widening to size_t first keeps the product from overflowing a
    // narrower type.
    if (image.rgba.empty() || image.rgba.size() != std::size_t{image.width} * image.height * 4)
        return std::nullopt;
    return ThumbnailPixels{image.width, image.height, std::move(image.rgba)};
}

// Compares records by address, which works because snapshots share the records that did not
// change. Walking the children of `before` is enough, since an identical record has the same child
// list in both.
bool subtree_unchanged(const model::NodeMap& before, const model::NodeMap& after, NodeId id) {
    std::vector<NodeId> stack{id};
    std::size_t visited = 0;
    while (!stack.empty()) {
        const NodeId at = stack.back();
        stack.pop_back();
        // A subtree of more than 20000 layers counts as changed, which costs a new render but
        // never keeps a stale picture.
        if (visited == 20000) return false;
        ++visited;
        const model::Node* a = before.find(at);
        if (a == nullptr || a != after.find(at)) return false;
        stack.insert(stack.end(), a->children.begin(), a->children.end());
    }
    return true;
}

ThumbnailPass::ThumbnailPass(Post post, Render render, Upload upload)
    : post_(std::move(post)), render_(std::move(render)), upload_(std::move(upload)) {}

// Null means either not rendered yet or not renderable; the lookup also marks the entry as
// recently used.
const ThumbnailTexture* ThumbnailPass::find(const ThumbnailKey& key) {
    const std::optional<ThumbnailTexture>* entry = cache_.find(key);
    return entry != nullptr && *entry ? &**entry : nullptr;
}

std::size_t ThumbnailPass::take_finished() {
    std::vector<Finished> done;
    {
        // The lock covers just the swap, so tasks can deliver while the uploads below run.
        std::lock_guard lock(inbox_->mutex);
        done.swap(inbox_->done);
    }
    std::size_t taken = 0;
    for (Finished& f : done) {
        auto it = running_.find(f.key);
        // A key can be dropped and requested again while its first task runs. If that task had
        // token 5 and the new one 7, the result with 5 is ignored and the key stays running.
        if (it == running_.end() || it->second != f.token) continue;  // dropped while it ran
        running_.erase(it);
        // A failed render is stored as nullopt, so the key counts as cached and is not started
        // again each frame.
        cache_.put(f.key, f.pixels ? upload_(*f.pixels) : std::nullopt);
        ++taken;
    }
    return taken;
}

ThumbnailPass::Frame ThumbnailPass::frame(const ThumbnailSources& sources,
                                          const std::vector<ThumbnailKey>& requests, float pixel_size,
                                          double now) {
    Frame out;
    for (const auto& source : sources) {
        const std::optional<std::string>& library = source.first;
        const std::shared_ptr<const model::Document>& doc = source.second;
        auto stored = snapshots_.find(library);
        if (stored == snapshots_.end()) {
            snapshots_.emplace(library, doc);
            continue;
        }
        if (stored->second == doc) continue;
        const std::shared_ptr<const model::Document> before = stored->second;
        std::function<bool(const ThumbnailKey&)> drop;
        if (!library) {
            const double since = now - last_check_;
            // The document can change on every frame of an edit, so it is checked at most once per
            // interval. The stored snapshot stays the old one until then, and the next check
            // covers all edits since. A clock that went backwards leads to a check at once.
            if (since >= 0 && since < kCheckInterval) {
                out.repaint_after = kCheckInterval - since;
                continue;
            }
            last_check_ = now;
            const std::optional<std::unordered_set<NodeId>> changed = changed_with_ancestors(*before, *doc);
            drop = [&, changed](const ThumbnailKey& k) {
                if (k.library) return false;
                // Ancestors are in the set, so a component is dropped when anything inside it
                // changed.
                if (changed) return changed->count(k.id) != 0 || !doc->nodes.contains(k.id);
                return !subtree_unchanged(before->nodes, doc->nodes, k.id);
            };
        } else {
            // A new package of a library drops all of its keys, without comparing layers.
            drop = [&](const ThumbnailKey& k) { return k.library == library; };
        }
        cache_.erase_if(drop);
        // Running tasks cannot be stopped here; forgetting their tokens makes take_finished
        // discard what they deliver.
        std::erase_if(running_, [&](const auto& r) { return drop(r.first); });
        stored->second = doc;
    }

    // After the check, so renders of keys it dropped are thrown away unseen.
    out.uploaded = take_finished();

    for (const ThumbnailKey& key : requests) {
        if (cache_.contains(key) || running_.count(key) != 0) continue;
        auto source = sources.find(key.library);
        if (source == sources.end() || !source->second) continue;
        // Tested only once a request really needs a task, so `more` is set when at least one is
        // left over for a later frame.
        if (out.started == ThumbnailCache<ThumbnailTexture>::kPerFrame) {
            out.more = true;
            break;
        }
        const std::uint64_t token = ++next_token_;
        running_[key] = token;
        ++out.started;
        // The task keeps its own snapshot: copying a document pointer shares its records.
        post_([inbox = inbox_, render = render_, doc = source->second, key, token, pixel_size] {
            // A set's default variant is resolved inside the task, but the result is filed under
            // the requested key, the one find is asked for.
            const NodeId layer = thumbnail_layer(*doc, key.id);
            std::optional<ThumbnailPixels> pixels = render(*doc, layer, pixel_size);
            // Taken after the render, so a slow layer does not hold up other tasks or the frame.
            std::lock_guard lock(inbox->mutex);
            inbox->done.push_back({key, token, std::move(pixels)});
        });
    }
    return out;
}

}  // namespace brendosta::ui
