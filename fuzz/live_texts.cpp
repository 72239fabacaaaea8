// The share popover's readers of texts from servers, peers and the clipboard: server addresses, the
// carries-key test, the port field, join codes and expiry moments of any 64-bit value. Whatever comes in,
// what they give is valid UTF-8 when the input is, ports are none or 0–65535 (and read back as
// themselves), and nothing faults.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "engine/live/online_files.h"
#include "fuzz/fuzz_check.h"
#include "ui/panels/live/share_model.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    std::int64_t moment = 0;
    std::memcpy(&moment, data, sizeof moment);
    const std::string text = base::encode_utf8(
        base::decode_utf8(std::string_view(reinterpret_cast<const char*>(data + 8), size - 8)));

    const std::string_view label = engine::server_label(text);
    FUZZ_CHECK(label.size() <= text.size(), "a label is a part of the address");
    FUZZ_CHECK(base::is_valid_utf8(std::string(label)), "the label is UTF-8");
    (void)ui::address_carries_key(text);

    if (const auto port = ui::read_port(text)) {
        const std::string canonical = ui::canonical_port_text(text);
        FUZZ_CHECK(ui::read_port(canonical) == port, "the kept port reads back as itself");
    } else {
        FUZZ_CHECK(ui::canonical_port_text(text).empty(), "a text that is no port is emptied");
    }

    const std::string code = ui::display_join_code(text);
    FUZZ_CHECK(base::is_valid_utf8(code), "the laid-out code is UTF-8");

    const std::string when = ui::utc_minute_text(moment);
    FUZZ_CHECK(when.ends_with(" UTC") && when.size() <= 40, "the moment is a short UTC text");
    FUZZ_CHECK(base::is_valid_utf8(ui::server_expiry_text(moment)), "the expiry line is UTF-8");
    FUZZ_CHECK(base::is_valid_utf8(ui::tr_join_size_error(text)), "a join failure stays UTF-8");
    return 0;
}
