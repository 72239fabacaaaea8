// Writes the machine-wide desktop entry and MIME package for an installed editor, at install time:
//   pelto-desktop-files <installed program> <entry out> <mime package out>
// The entry is the one the editor itself would write, its stamp included, so the installed editor finds
// it in the machine's data folders and writes nothing for the user.

#include <cstdio>
#include <string>

#include "apps/brendosta/file_associations.h"
#include "format/staging_write.h"

int main(int argc, char** argv) {
    using namespace brendosta;
    if (argc != 4) {
        std::fputs("usage: pelto-desktop-files <installed program> <entry out> <mime package out>\n", stderr);
        return 2;
    }
    const auto entry = app::association_desktop_entry(argv[1], app::kApplicationIcon);
    if (!entry) {
        std::fprintf(stderr, "a desktop entry can't start %s\n", argv[1]);
        return 1;
    }
    for (const auto& [path, text] :
         {std::pair<std::string, std::string>{argv[2], *entry},
          std::pair<std::string, std::string>{argv[3], app::native_mime_package()}}) {
        if (auto w = format::staging_path_next_to(path, text); !w) {
            std::fprintf(stderr, "couldn't write %s: %s\n", path.c_str(), w.error().message.c_str());
            return 1;
        }
    }
    return 0;
}
