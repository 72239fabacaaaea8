// Any path a drop or a dialog hands over: the openable test, the extension rule and the parameters of a
// chosen file agree with each other and never fail; a path becomes {"path"} unchanged and bytes become
// {"data", "name"} whose Base64 decodes to them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/base64.h"
#include "fuzz/fuzz_check.h"
#include "ui/canvas/canvas_dispatch.h"
#include "ui/files/file_actions.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    const bool openable = ui::is_openable_file(path);
    const std::optional<std::string> ext = ui::file_extension(path);
    if (openable) FUZZ_CHECK(ext.has_value(), "an openable file has an extension");
    if (ext) {
        FUZZ_CHECK(!ext->empty(), "an extension is never empty");
        FUZZ_CHECK(ext->find('/') == std::string::npos && ext->find('.') == std::string::npos,
                   "an extension lies after the file name's last dot");
        bool known = false;
        for (std::string_view k :
             {"pelto", "fig", "json", "svg", "png", "jpg", "jpeg", "gif", "webp", "tif", "tiff"})
            known = known || base::ascii_iequal(*ext, k);
        FUZZ_CHECK(known == openable, "openable exactly for the known extensions");
    }
    auto by_path = ui::chosen_file_params(ui::ChosenPath{path});
    FUZZ_CHECK(by_path && (*by_path)["path"] == path, "a path goes on unchanged");
    auto by_bytes = ui::chosen_file_params(ui::ChosenBytes{"dropped.png", path});
    FUZZ_CHECK(by_bytes.has_value(), "bytes always make parameters");
    auto decoded = base::base64_decode((*by_bytes)["data"].get<std::string>());
    FUZZ_CHECK(decoded && *decoded == path, "the Base64 holds the bytes");
    return 0;
}
