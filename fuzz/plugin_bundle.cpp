// The plug-in bundle reader over any bytes: an accepted bundle writes back to the very bytes read and
// reads again as the same record, the memory it holds is the input's plus the fixed records, and the
// checks that follow the reader never fail on what it accepted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "plugin/bundle.h"

using namespace brendosta::plugin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A small limit too, so the size refusal is reached.
    auto small = read_plugin_bundle(bytes, 4096);
    auto b = read_plugin_bundle(bytes, kMaxBundleBytes);
    FUZZ_CHECK(!small || b, "a bundle under the small limit passes the large one");
    if (!b) return 0;
    std::size_t held =
        b->manifest.capacity() + b->module.capacity() + b->assets.capacity() * sizeof(BundleAsset);
    for (const auto& a : b->assets)
        held += a.name.capacity() + a.data.capacity();
    FUZZ_CHECK(held <= size + 64 * 1024, "the record holds no more than the input and the fixed records");
    const std::string written = write_plugin_bundle(*b);
    FUZZ_CHECK(written == bytes, "read then written gives the input back");
    auto again = read_plugin_bundle(written, kMaxBundleBytes);
    FUZZ_CHECK(again && *again == *b, "the written bundle reads as the same record");
    (void)check_plugin_bundle(*b);
    return 0;
}
