#pragma once
// What drawing leaves out for being past its limits: images larger than the decoders take and strokes of
// more points than the outliner takes. The notes that say so, those of some layers, and the process's
// record of those a render met, each told once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace brendosta::render {

// Whether an image of this size is past the decode limits (sides and decoded bytes).
bool image_too_large_to_draw(std::uint32_t width, std::uint32_t height);

// "image {hash} is larger than Pelto can draw ({w}×{h}); it was left out"
std::string image_left_out_note(std::string_view hash, std::uint32_t width, std::uint32_t height);

// The notes of the images too large to draw that the layers and everything in them paint with (fills
// and strokes), each image once, in the order met.
std::vector<std::string> oversized_image_notes(const model::Document& doc,
                                               std::span<const model::NodeId> ids);

// "the stroke of “{layer}” has more points than Pelto can draw ({points}); it was left out"
std::string stroke_left_out_note(std::string_view layer, std::size_t points);

// "the stroke of “{layer}” has more dashes than Pelto can draw; it was drawn solid"
std::string dashes_solid_note(std::string_view layer);

// The notes of the images too large to draw, of the strokes with too many points and of the dashed strokes
// drawn solid, of the layers and everything in them, images first.
std::vector<std::string> left_out_notes(const model::Document& doc, std::span<const model::NodeId> ids);

// Whose drawing is recorded on this thread while the scope lasts (the editor's tab, say): the record tells
// each image and layer once for each of them, since two documents may hold layers of the same id and the
// same images. 0 outside any scope.
class LeftOutScope {
  public:
    explicit LeftOutScope(std::uint64_t document);
    ~LeftOutScope();
    LeftOutScope(const LeftOutScope&) = delete;
    LeftOutScope& operator=(const LeftOutScope&) = delete;

  private:
    std::uint64_t outer_;
};
std::uint64_t left_out_scope();

// Called by the renderer when it leaves an image or a stroke out; the first time for each image or layer
// of the scope the note is kept for take_left_out_notes. Safe from any thread.
void record_left_out_image(std::string_view hash, std::uint32_t width, std::uint32_t height);
void record_left_out_stroke(model::NodeId layer, std::string_view name, std::size_t points);
void record_dashes_drawn_solid(model::NodeId layer, std::string_view name);
// The notes recorded since the last call, oldest first.
std::vector<std::string> take_left_out_notes();

}  // namespace brendosta::render
