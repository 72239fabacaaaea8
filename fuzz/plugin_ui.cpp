// What plug-ins and directory servers hand the interface, as random JSON: a control definition and a
// value through the coercion and the default, a listing entry through its rows' texts, and two version
// texts through the comparison. Every shown text is valid UTF-8 and the comparison is antisymmetric.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "engine/cmd/plugin/directory_commands.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "plugin/bundle.h"
#include "plugin/manifest.h"
#include "plugin/param_values.h"
#include "ui/panels/plugins/plugins_model.h"

using namespace brendosta;

namespace {

// Gives an empty string when v is no object, the key is absent or its value is no string, so
// callers cannot tell these cases from a real empty text. For example {"a": 3} yields "" for the
// key "a".
std::string text_of(const json::Json& v, std::string_view key) {
    if (!v.is_object()) return {};
    auto it = v.find(key);
    return it != v.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void check_text(std::string_view text, const char* what) {
    FUZZ_CHECK(base::is_valid_utf8(text), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The shift binds tighter than the comparison, so the limit is 65536 bytes, and an input of
    // exactly that size still runs.
    if (size > 1 << 16) return 0;
    auto parsed = json::json_value_from_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed || !parsed->is_object()) return 0;
    const json::Json& v = *parsed;

    // Each part below reads its own keys of the one object. A key that is missing or does not read
    // skips that part alone, and one input can reach them all.
    if (auto it = v.find("param"); it != v.end())
        if (auto param = plugin::ParamCodec::from_value(*it)) {
            const json::Json initial = plugin::initial_param_value(*param);
            // Coercion may refuse the raw value. Once it accepts one, its own output has to be
            // accepted too, though the two results are not compared for equality.
            if (auto value = v.find("value"); value != v.end())
                if (auto coerced = ui::coerce_control_value(*param, *value))
                    FUZZ_CHECK(ui::coerce_control_value(*param, *coerced).has_value(),
                               "a coerced value coerces again");
            (void)initial;  // labels are the manifest validation's to check
        }

    if (auto it = v.find("entry"); it != v.end())
        if (auto entry = engine::plugin_entry_from_value(*it)) {
            check_text(ui::plugin_listing_meta(*entry), "listing meta");
            check_text(ui::install_sha_line(entry->sha256), "SHA-256 line");
            for (const std::string& line : ui::install_permission_lines(*entry))
                check_text(line, "permission line");
            // The installed copy takes the entry's own id, so the two match by id, while its
            // version comes separately from the "installed" key.
            plugin::InstalledPlugin installed;
            installed.manifest.id = entry->id;
            installed.manifest.version = text_of(v, "installed");
            (void)ui::directory_entry_button(*entry, {&installed, 1});
        }

    check_text(ui::plugin_form_title(text_of(v, "name"), text_of(v, "label")), "form title");
    if (auto output = ui::plugin_output_text(v)) check_text(*output, "status output");

    const std::string a = text_of(v, "a"), b = text_of(v, "b");
    const auto ab = plugin::compare_plugin_versions(a, b), ba = plugin::compare_plugin_versions(b, a);
    FUZZ_CHECK(ab.has_value() == ba.has_value(), "both readable or neither");
    // Swapping the arguments must reverse the order: if a against b is less, b against a is
    // greater, and 0 <=> greater gives less again. Equal versions stay equal.
    if (ab) FUZZ_CHECK(*ab == (0 <=> *ba), "antisymmetric");
    FUZZ_CHECK(!(ui::plugin_version_newer(a, b) && ui::plugin_version_newer(b, a)), "never newer both ways");
    return 0;
}
