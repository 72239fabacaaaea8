// Any bytes as a library a server sent: the reader never crashes, and a library it takes packs for
// upload and reads back with the same manifest.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/library/server.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto library = engine::read_server_library(bytes);
    if (!library) return 0;
    auto packed = engine::pack_library_for_upload(*library);
    if (!packed) return 0;
    auto again = engine::read_server_library(*packed);
    FUZZ_CHECK(again.has_value(), "a packed library reads back");
    FUZZ_CHECK(again->manifest == library->manifest, "the manifest survives packing");
    return 0;
}
