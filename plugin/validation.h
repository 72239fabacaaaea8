#pragma once
// Validation of everything a plug-in supplies as data: its manifest, a panel, a widget render. Each reads
// the text, checks it against fixed limits and cleans it in place (trimmed texts, normal colours, labels
// and defaults filled in); the first failure ends it with one line of text, prefixed "manifest: ",
// "panel: " or "widget: " (a text over its size limit is refused unread, without prefix).

#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "json/json_fwd.h"

#include "plugin/manifest.h"
#include "plugin/widget_render.h"

namespace brendosta::plugin {

inline constexpr std::size_t kMaxManifestBytes = 262144;
// A plug-in's id: 1 to this many ASCII letters, digits, `.`, `-` or `_`.
inline constexpr std::size_t kMaxPluginIdChars = 64;
inline constexpr std::size_t kMaxPanelBytes = 65536;
inline constexpr std::size_t kMaxWidgetBytes = 4194304;
// The plug-in API this program runs.
inline constexpr std::uint32_t kPluginApi = 3;

tl::expected<Manifest, std::string> validate_manifest(std::string_view text);
// A manifest held as a value: written as compact text, then validate_manifest (size limit included).
tl::expected<Manifest, std::string> validate_manifest_value(const Json& value);
tl::expected<Panel, std::string> validate_panel(std::string_view text);
tl::expected<WidgetRender, std::string> validate_widget_render(std::string_view text);
// One parameter or panel control, cleaned in place; the message has no prefix. An invalid default is
// dropped without a message.
tl::expected<void, std::string> validate_param(Param& param);

// A value echoed in a message: its first 40 characters, then "…" when it has more.
std::string shorten_for_message(std::string_view value);

}  // namespace brendosta::plugin
