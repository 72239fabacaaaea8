// A desktop entry's Exec value, as a machine-wide entry may hold it, read back to the program it starts.
// Any bytes read without fault; the value this program writes for a path gives that path back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "apps/brendosta/file_associations.h"
#include "apps/brendosta/invite_registrar.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string program = app::desktop_exec_program(bytes);
    FUZZ_CHECK(program.size() <= bytes.size(), "the program is part of the value");
    if (auto exec = app::desktop_exec_line(bytes))
        FUZZ_CHECK(app::desktop_exec_program(*exec) == bytes, "a written value gives its path back");
    return 0;
}
