// Any text typed into a file dialog's path or name field: a path is refused with a text or comes out
// absolute and normalised (no empty, "." or ".." parts, no NUL, within the length limit), and normalising
// it again changes nothing; a name the dialog accepts has no slash and is not "." or "..".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "ui/files/path_dialog.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string typed(reinterpret_cast<const char*>(data), size);
    const auto resolved = ui::resolve_typed_path(typed, "/folder/here", "/home/someone");
    if (resolved) {
        const std::string& p = *resolved;
        FUZZ_CHECK(!p.empty() && p.front() == '/', "absolute");
        FUZZ_CHECK(p.size() <= ui::kPathLengthLimit, "within the limit");
        FUZZ_CHECK(p.find('\0') == std::string::npos, "no NUL");
        FUZZ_CHECK(p == "/" || p.back() != '/', "no trailing slash");
        FUZZ_CHECK(p.find("//") == std::string::npos, "no empty part");
        const std::string framed = p + "/";
        FUZZ_CHECK(framed.find("/./") == std::string::npos && framed.find("/../") == std::string::npos,
                   "no dot parts");
        const auto again = ui::resolve_typed_path(p, "/elsewhere", "/nobody");
        FUZZ_CHECK(again && *again == p, "normalised once for all");
        FUZZ_CHECK(ui::parent_folder(p).size() <= p.size(), "a parent is no longer than its path");
    } else {
        FUZZ_CHECK(!resolved.error().empty(), "a refusal says why");
    }
    if (!ui::file_name_problem(typed)) {
        FUZZ_CHECK(!typed.empty() && typed.find('/') == std::string::npos && typed != "." && typed != "..",
                   "an accepted name names a file in the folder");
    }
    return 0;
}
