// The px to rem rewrite over any code: the line count is kept, text without "px" is unchanged and the
// output grows by a bounded factor.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/dev/layer_code.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const double root = 1 + data[0] % 64;  // 1..64 pixels per rem
    const std::string_view code(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string out = engine::code_px_to_rem(code, root);
    FUZZ_CHECK(std::count(out.begin(), out.end(), '\n') == std::count(code.begin(), code.end(), '\n'),
               "line count kept");
    if (code.find("px") == std::string_view::npos) FUZZ_CHECK(out == code, "nothing to convert");
    FUZZ_CHECK(out.size() <= code.size() * 12 + 16, "bounded growth");
    return 0;
}
