#pragma once
// Skips of one kind met while reading a file, told in one note: a file that repeats one bad entry many
// times would otherwise print as many lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brendosta::format {

// The first skip's note goes where it was met; once the reading is done, a count above one rewrites it
// ("a version with an invalid id was skipped", then "3 versions with an invalid id were skipped").
class SkipCount {
  public:
    // `one`: the note of a single skip; `many`: the note of several, its `{}` the count.
    SkipCount(std::string_view one, std::string_view many) : one_(one), many_(many) {}
    void add(std::vector<std::string>& notes);
    // Called once, with the notes `add` was given.
    void finish(std::vector<std::string>& notes) const;

  private:
    std::string_view one_;
    std::string_view many_;
    std::size_t at_ = 0;
    std::uint64_t count_ = 0;
};

// The count with a comma between groups of three digits: 99,999.
std::string count_with_commas(std::uint64_t n);

}  // namespace brendosta::format
