/*
 * Words the notes about images, strokes and dashes that drawing leaves out or simplifies, and
 * gathers them in two ways. One walks a document on demand and checks its layers against the
 * limits. The other is a process-wide record: the record functions add to it during a render, and
 * take_left_out_notes empties its queue. An entry is keyed by the thread's current scope plus the
 * image or layer, so a LeftOutScope has to be open on the recording thread before anything is
 * recorded.
 */
#include "render/image_notes.h"

#include <mutex>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "model/tree.h"
#include "render/codecs/image_cache.h"
#include "render/codecs/image_decode.h"
#include "render/outlines.h"

namespace brendosta::render {

bool image_too_large_to_draw(std::uint32_t width, std::uint32_t height) {
    const DecodeLimits limits = image_decode_limits();
    // A limit of 0 leaves that side unbounded; the byte check below still applies.
    if (limits.max_width != 0 && width > limits.max_width) return true;
    if (limits.max_height != 0 && height > limits.max_height) return true;
    // Widened to 64 bits before multiplying: 40000×30000×4 is 4,800,000,000, which would wrap in
    // 32 bits.
    return std::uint64_t(width) * height * 4 > limits.max_alloc;
}

std::string image_left_out_note(std::string_view hash, std::uint32_t width, std::uint32_t height) {
    return fmt::format("image {} is larger than Pelto can draw ({}×{}); it was left out", hash, width,
                       height);
}

std::vector<std::string> oversized_image_notes(const model::Document& doc,
                                               std::span<const model::NodeId> ids) {
    std::vector<std::string> notes;
    std::set<std::string, std::less<>> seen;
    for (model::NodeId root : ids)
        for (model::NodeId id : model::node_and_descendants(doc, root)) {
            const model::Node* n = doc.nodes.find(id);
            if (!n) continue;
            for (const auto* paints : {&n->fills, &n->strokes})
                for (const model::Paint& p : *paints) {
                    const auto* image = model::paint_if<model::ImagePaint>(&p.kind);
                    if (!image || seen.contains(image->image)) continue;
                    // Marked before the size is checked, so an image that fits, or whose size
                    // can't be read, is not measured again for the next paint using it.
                    seen.insert(image->image);
                    const auto size = image_pixel_size(image->image, doc.images.find(image->image));
                    if (size && image_too_large_to_draw(size->first, size->second))
                        notes.push_back(image_left_out_note(image->image, size->first, size->second));
                }
        }
    return notes;
}

std::string stroke_left_out_note(std::string_view layer, std::size_t points) {
    return fmt::format("the stroke of “{}” has more points than Pelto can draw ({}); it was left out", layer,
                       points);
}

std::string dashes_solid_note(std::string_view layer) {
    return fmt::format("the stroke of “{}” has more dashes than Pelto can draw; it was drawn solid", layer);
}

std::vector<std::string> left_out_notes(const model::Document& doc, std::span<const model::NodeId> ids) {
    std::vector<std::string> notes = oversized_image_notes(doc, ids);
    for (model::NodeId root : ids)
        for (model::NodeId id : model::node_and_descendants(doc, root)) {
            const model::Node* n = doc.nodes.find(id);
            if (!n) continue;
            // A refused stroke is not drawn at all, so the dash check is skipped and a visit to a
            // layer adds one stroke note at most.
            if (auto points = node_stroke_refused_points(doc, *n))
                notes.push_back(stroke_left_out_note(n->name, *points));
            else if (node_dashes_drawn_solid(doc, *n))
                notes.push_back(dashes_solid_note(n->name));
        }
    return notes;
}

namespace {

// A few thousand images and strokes are told; past that the rest are not, rather than the record growing.
constexpr std::size_t kMaxToldImages = 4096;

// `told` outlives the notes: taking them empties `waiting` but leaves `told`, so the next render
// doesn't repeat them.
struct LeftOut {
    std::mutex mutex;
    // (scope, what): an image's hash, or a layer's id after a space (which cannot begin a hash).
    std::set<std::pair<std::uint64_t, std::string>> told;
    std::vector<std::string> waiting;
};

LeftOut& left_out() {
    static LeftOut l;
    return l;
}

// Each thread has its own value, starting at 0, so a worker thread doesn't inherit the scope of
// the thread that gave it work.
thread_local std::uint64_t current_scope = 0;

}  // namespace

// Scopes nest: the previous value is kept here and put back by the destructor, so scopes must end
// in reverse order on the thread that opened them.
LeftOutScope::LeftOutScope(std::uint64_t document) : outer_(current_scope) {
    current_scope = document;
}

LeftOutScope::~LeftOutScope() {
    current_scope = outer_;
}

std::uint64_t left_out_scope() {
    return current_scope;
}

void record_left_out_image(std::string_view hash, std::uint32_t width, std::uint32_t height) {
    std::pair<std::uint64_t, std::string> key{current_scope, std::string(hash)};
    LeftOut& l = left_out();
    // One lock covers the lookup and both insertions, so two threads meeting the same image can't
    // both queue its note.
    const std::lock_guard lock(l.mutex);
    if (l.told.size() >= kMaxToldImages || l.told.contains(key)) return;
    l.told.insert(std::move(key));
    l.waiting.push_back(image_left_out_note(hash, width, height));
}

void record_left_out_stroke(model::NodeId layer, std::string_view name, std::size_t points) {
    // Layer 7 gives “ stroke 7” here and “ dashes 7” in record_dashes_drawn_solid, so the two
    // notes don't suppress each other. The name is not in the key, so renaming a layer doesn't
    // bring its note back.
    std::pair<std::uint64_t, std::string> key{current_scope, fmt::format(" stroke {}", layer)};
    LeftOut& l = left_out();
    const std::lock_guard lock(l.mutex);
    if (l.told.size() >= kMaxToldImages || l.told.contains(key)) return;
    l.told.insert(std::move(key));
    l.waiting.push_back(stroke_left_out_note(name, points));
}

void record_dashes_drawn_solid(model::NodeId layer, std::string_view name) {
    std::pair<std::uint64_t, std::string> key{current_scope, fmt::format(" dashes {}", layer)};
    LeftOut& l = left_out();
    const std::lock_guard lock(l.mutex);
    if (l.told.size() >= kMaxToldImages || l.told.contains(key)) return;
    l.told.insert(std::move(key));
    l.waiting.push_back(dashes_solid_note(name));
}

std::vector<std::string> take_left_out_notes() {
    LeftOut& l = left_out();
    const std::lock_guard lock(l.mutex);
    return std::exchange(l.waiting, {});
}

}  // namespace brendosta::render
