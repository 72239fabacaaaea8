// Any bytes as a GIF file: the decoder opens them under small limits and never crashes, reads no more
// than the limits allow, and hands out pixels of the size the header declared.

#include <cstddef>
#include <cstdint>

#include "fuzz/image_decode_check.h"
#include "render/codecs/animation.h"
#include "render/codecs/gif_frames.h"
#include "render/codecs/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brendosta;
    fuzz::check_image_decode(data, size, render::ImageFormat::gif);
    auto frames = render::read_gif_frames({data, size}, 8, 1024, 1 << 20);
    if (frames) {
        FUZZ_CHECK(frames->frames.size() >= 1 && frames->frames.size() <= 8, "the frame cap holds");
        for (const auto& f : frames->frames)
            FUZZ_CHECK(f.rgba.size() == std::size_t{frames->width} * frames->height * 4,
                       "frames are canvas-sized");
    }
    if (auto anim = render::decode_gif_frames({data, size})) {
        FUZZ_CHECK(anim->size() >= 2 && anim->size() <= render::kMaxAnimationFrames,
                   "an animation has 2..500 frames");
        for (const auto& f : *anim)
            FUZZ_CHECK(f.duration >= 0.02 || f.duration == 0.1, "short delays count as 0.1 s");
    }
    return 0;
}
