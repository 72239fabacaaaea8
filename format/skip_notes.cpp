/*
 * Counts skips of one kind behind a single note, whose index is remembered at the first skip so
 * that finish can rewrite it in place.
 */
#include "format/skip_notes.h"

#include <fmt/format.h>

namespace brendosta::format {

void SkipCount::add(std::vector<std::string>& notes) {
    if (count_++ > 0) return;
    at_ = notes.size();
    notes.emplace_back(one_);
}

void SkipCount::finish(std::vector<std::string>& notes) const {
    if (count_ < 2 || at_ >= notes.size()) return;
    notes[at_] = fmt::format(fmt::runtime(many_), count_with_commas(count_));
}

std::string count_with_commas(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: 1234567 gets one before 2
        // and 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace brendosta::format
