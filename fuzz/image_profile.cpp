// Any bytes as an image whose colour profile is asked for, and as an ICC profile and a description tag of
// one: detection never crashes and whatever it accepts can be converted to sRGB.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "render/codecs/colour_management.h"
#include "render/codecs/embedded_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brendosta::render;
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto p = read_image_profile(bytes)) {
        FUZZ_CHECK(p->profile.has_value() || p->name == "sRGB", "a profile-less result is declared sRGB");
        if (p->profile) {
            FUZZ_CHECK(p->profile->size() <= kMaxIccProfileBytes,
                       "accepted profiles are within the size limit");
            FUZZ_CHECK(icc_transforms_to_srgb(*p->profile, p->gray), "accepted profiles convert to sRGB");
        }
    }
    if (auto summary = inspect_icc_profile(bytes)) {
        if (summary->space != IccColourSpace::other)
            (void)icc_transforms_to_srgb(bytes, summary->space == IccColourSpace::gray);
    }
    const std::string name = icc_description_name(bytes);
    FUZZ_CHECK(name.size() <= 64 * 4, "names keep at most 64 characters");
    return 0;
}
