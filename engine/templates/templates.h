#pragma once
// The starter templates: the fixed registry, the base styles every template starts from, and the build
// that turns one row into a finished document in an off-screen session of its own.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/templates/kit.h"
#include "model/colour.h"
#include "model/document.h"

namespace brendosta::engine {

enum class TemplateKind : std::uint8_t { app, website, kit, media };
inline constexpr std::array<std::string_view, 4> kTemplateKindNames = {"app", "website", "kit", "media"};

using TemplateBuilder = EngineResult<void> (*)(TemplateSession&);

struct TemplateInfo {
    std::string_view id;
    std::string_view name;
    std::string_view description;
    std::string_view size;
    TemplateKind kind = TemplateKind::app;
    TemplateBuilder builder = nullptr;
};

// In gallery order.
std::span<const TemplateInfo> template_registry();
// Exact, case-sensitive.
const TemplateInfo* find_template(std::string_view id);

// {description, id, kind, name, size}.
json::Json template_entry_json(const TemplateInfo& row);
// The eight entries in registry order.
json::Json template_list_json();

// The ten colour styles and nine text styles every template but the wireframe kit makes first.
std::span<const KitPaintStyle> template_base_paint_styles();
std::span<const KitTextStyle> template_base_text_styles();
EngineResult<void> template_base_styles(TemplateSession& t);

// The builder's document with every page on `background` and the first page current. `registry` is the
// command table the build runs on (none: the process's).
EngineResult<model::Document> build_template(const TemplateInfo& row, const model::Color& background,
                                             const CommandRegistry* registry = nullptr);

}  // namespace brendosta::engine
