#pragma once
// Asset thumbnails: the pixels of one layer's preview, the shared-record check that keeps a thumbnail
// while its layers stay the same, and the per-frame pass that drops stale thumbnails, starts missing
// ones on the render pool (at most 8 a frame) and uploads those that came back.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/document.h"
#include "ui/panels/assets/asset_model.h"

namespace brendosta::ui {

// Straight sRGB RGBA8, width × height × 4 bytes.
struct ThumbnailPixels {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// What a tile shows of a layer at `size` pixels for its larger side: a slice shows its page's layers
// within its area, any other layer itself over what it paints. Small layers are enlarged at most twice.
// None for a missing layer, no area or a failed render.
std::optional<ThumbnailPixels> thumbnail_pixels(const model::Document& doc, NodeId id, float size);

// Whether the node and all its descendants are the very same shared records in both maps; a subtree of
// more than 20,000 nodes counts as changed.
bool subtree_unchanged(const model::NodeMap& before, const model::NodeMap& after, NodeId id);

// An uploaded thumbnail: the texture handle ImGui draws, its size, and what keeps it alive.
struct ThumbnailTexture {
    void* id = nullptr;
    std::uint32_t width = 0, height = 0;
    std::shared_ptr<void> keep;
};

// The documents thumbnails come from this frame: the active one under no key, each loaded library's
// package under its key.
using ThumbnailSources = std::map<std::optional<std::string>, std::shared_ptr<const model::Document>>;

class ThumbnailPass {
  public:
    static constexpr double kCheckInterval = 0.4;  // seconds between checks while the document changes

    using Post = std::function<void(std::function<void()>)>;  // runs a task off the UI thread
    using Render = std::function<std::optional<ThumbnailPixels>(const model::Document&, NodeId, float)>;
    using Upload = std::function<std::optional<ThumbnailTexture>(const ThumbnailPixels&)>;

    // The render pool, `thumbnail_pixels` and a GL upload (none in a window without a renderer).
    ThumbnailPass();
    ThumbnailPass(Post post, Render render, Upload upload);

    struct Frame {
        std::size_t uploaded = 0;  // results taken this frame
        std::size_t started = 0;
        bool more = false;                    // requests left for the next frame
        std::optional<double> repaint_after;  // stale thumbnails kept until the next check
    };
    // Uploads the renders that came back, so the tiles drawn next show them; how many.
    std::size_t take_finished();
    // Drops what changed, takes finished renders, starts up to 8 missing requests at `pixel_size`.
    Frame frame(const ThumbnailSources& sources, const std::vector<ThumbnailKey>& requests, float pixel_size,
                double now);

    // The thumbnail of a key when one was made; marks it used.
    const ThumbnailTexture* find(const ThumbnailKey& key);
    std::size_t size() const { return cache_.size(); }
    std::size_t running() const { return running_.size(); }

  private:
    struct Finished {
        ThumbnailKey key;
        std::uint64_t token = 0;
        std::optional<ThumbnailPixels> pixels;
    };
    struct Inbox {
        std::mutex mutex;
        std::vector<Finished> done;
    };

    Post post_;
    Render render_;
    Upload upload_;
    ThumbnailCache<ThumbnailTexture> cache_;
    std::map<std::optional<std::string>, std::shared_ptr<const model::Document>> snapshots_;
    double last_check_ = 0;
    // Renders out, by key, each with its own token: a key dropped while its render runs forgets the
    // token, so the stale result is thrown away when it comes back.
    std::map<ThumbnailKey, std::uint64_t> running_;
    std::uint64_t next_token_ = 0;
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
};

}  // namespace brendosta::ui
