/*
 * Gives ThumbnailPass its default functions: renders go to the render pool, and finished pixels
 * become GL textures.
 */
#include "ui/panels/assets/asset_thumbnails.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <imgui.h>

#include "model/node_geometry.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"
#include "ui-support/texture.h"
#include "ui/canvas/render_worker.h"
#include "ui/files/pool_job.h"

namespace brendosta::ui {

namespace {

void post_to_pool(std::function<void()> task) {
    auto run = [task = std::move(task)] {
        task();
        wake_interface();
    };
    // When the pool does not take the task, it runs right here on the calling thread, before this
    // function returns.
    if (!post_to_render_pool(run)) run();
}

std::optional<ThumbnailTexture> upload_texture(const ThumbnailPixels& px) {
    // Headless frames have no renderer to upload to.
    if (!ImGui::GetCurrentContext() || !ImGui::GetIO().BackendRendererName) return std::nullopt;
    auto texture = std::make_shared<ui_support::Texture>();
    texture->upload(px.width, px.height, px.rgba.data());
    if (!texture->valid()) return std::nullopt;
    // `keep` shares ownership of the texture, so `id` stays usable for as long as a copy of this
    // struct lives.
    return ThumbnailTexture{texture->id(), px.width, px.height, texture};
}

}  // namespace

ThumbnailPass::ThumbnailPass() : ThumbnailPass(post_to_pool, thumbnail_pixels, upload_texture) {}

}  // namespace brendosta::ui
