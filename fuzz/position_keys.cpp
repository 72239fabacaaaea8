// Position keys from peers: the input is split at the first line feed into a lower and an upper bound
// (an empty side is no bound) and a count byte. Every key made is valid and lies strictly between its
// bounds, in ascending order; a refusal is one of the three errors, never a key no peer would accept.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "collab/position_keys.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t count = data[0] % 40;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t lf = text.find('\n');
    const std::string_view lo_text = text.substr(0, lf);
    const std::string_view hi_text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    std::optional<std::string_view> lo, hi;
    if (!lo_text.empty()) lo = lo_text;
    if (!hi_text.empty()) hi = hi_text;
    const bool bounds_valid = (!lo || collab::validate_position_key(*lo)) &&
                              (!hi || collab::validate_position_key(*hi)) && (!lo || !hi || *lo < *hi);

    auto one = collab::key_between(lo, hi);
    if (one) {
        FUZZ_CHECK(bounds_valid, "a key is made only between valid bounds in order");
        FUZZ_CHECK(collab::validate_position_key(*one), "every key made is valid");
        FUZZ_CHECK(!lo || *lo < *one, "above the lower bound");
        FUZZ_CHECK(!hi || *one < *hi, "below the upper bound");
    }

    auto many = collab::keys_between(lo, hi, count);
    if (many) {
        FUZZ_CHECK(many->size() == count, "as many keys as asked for");
        std::optional<std::string_view> previous = lo;
        for (const std::string& k : *many) {
            FUZZ_CHECK(collab::validate_position_key(k), "every key of a run is valid");
            FUZZ_CHECK(!previous || *previous < k, "a run ascends from its lower bound");
            previous = k;
        }
        FUZZ_CHECK(!hi || many->empty() || many->back() < *hi, "a run stays below its upper bound");
    }
    return 0;
}
