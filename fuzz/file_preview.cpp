// Any bytes as the archive of a recent file: the preview reader ends with a picture that fits the side
// asked for and holds exactly its pixels, or none, and a colour with every channel in 0..1, or none.
// The first byte picks the side. The preview is then applied to a recent file's entry as the Home
// screen does, once as read and once with its pixel bytes cut by the second byte: only a picture whose
// bytes are exactly width × height × 4 reaches a texture.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_preview.h"
#include "format/file_preview.h"
#include "fuzz/fuzz_check.h"
#include "ui/panels/home/recents_model.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint32_t side = data[0] * 4u;
    const std::string_view archive(reinterpret_cast<const char*>(data + 1), size - 1);
    const format::FilePreview p = format::archive_preview(archive, side, engine::decode_preview_pixels);
    if (p.image) {
        const std::uint32_t fit = format::preview_side(side);
        FUZZ_CHECK(p.image->width >= 1 && p.image->height >= 1, "a picture has an area");
        FUZZ_CHECK(p.image->width <= fit && p.image->height <= fit, "the picture fits the side");
        FUZZ_CHECK(p.image->rgba.size() == std::size_t{p.image->width} * p.image->height * 4, "RGBA pixels");
    }
    if (p.background)
        for (float c : *p.background)
            FUZZ_CHECK(c >= 0 && c <= 1, "colour channels in 0..1");
    for (int round = 0; round < 2; ++round) {
        format::FilePreview applied = p;
        if (round == 1 && applied.image && size > 1)
            applied.image->rgba.resize(applied.image->rgba.size() -
                                       std::min<std::size_t>(data[1] % 8, applied.image->rgba.size()));
        ui::RecentsState state;
        const std::string path = "/fuzz.pelto";
        const std::vector<std::string> paths = {path};
        (void)ui::recents_meta_requests(state, paths);
        ui::apply_recents_answers(state, {ui::RecentTimes{path, true, 7, std::nullopt}}, {}, 0, {});
        (void)ui::recents_preview_request(state, path, true);
        bool uploaded = false;
        const ui::RecentsUpload upload = [&](const std::string&, const format::PreviewImage& image) {
            FUZZ_CHECK(image.rgba.size() == std::size_t{image.width} * image.height * 4,
                       "only whole pictures upload");
            uploaded = true;
            return std::make_shared<int>(0);
        };
        ui::apply_recents_answers(state, {}, {ui::RecentPreview{path, 7, applied}}, 1, upload);
        const bool whole =
            applied.image && applied.image->width > 0 && applied.image->height > 0 &&
            applied.image->rgba.size() == std::size_t{applied.image->width} * applied.image->height * 4;
        FUZZ_CHECK(uploaded == whole, "a whole picture uploads, a cut one never");
        const ui::RecentPicture picture = ui::recent_picture(state, path);
        FUZZ_CHECK(picture != ui::RecentPicture::none && picture != ui::RecentPicture::loading,
                   "the answer is held");
    }
    return 0;
}
