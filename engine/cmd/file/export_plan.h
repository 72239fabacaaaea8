#pragma once
// The files an export of layers by their export settings makes: one per layer and setting, each with a
// name that is safe on disk and unique within the plan (ignoring case), and the raster scale of one export.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "model/export_settings.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxExportItems = 1000;
inline constexpr std::size_t kMaxFileNameChars = 200;
inline constexpr std::size_t kMaxFileNameParts = 32;
// Files handed back inline as base64 stop here; past it the caller must give a folder to write into.
inline constexpr std::uint64_t kMaxInlineExportBytes = 256ull << 20;

struct ExportItem {
    model::NodeId id = 0;
    model::ExportSetting setting;
    std::string name;  // relative; "/" between folder parts
};

// Control characters and / \ : * ? " < > | become "_"; at most 200 characters are looked at.
std::string sanitize_file_name_part(std::string_view text);
// The layer name split at "/", each part made safe, trimmed and stripped of trailing dots; empty parts
// dropped, at most 32 kept; "Untitled" when none is left.
std::string layer_file_base(std::string_view layer_name);

// Names items "{stem}.{ext}", then "{stem} {n}.{ext}" from 2 while the name is taken.
class ExportNamer {
  public:
    std::string name(std::string_view base, const model::ExportSetting& setting);

  private:
    std::vector<std::string> taken_;  // lower-cased, sorted
};

// Layers in the order given, each layer's settings in order; at most 1000 items.
std::vector<ExportItem> plan_layer_exports(const model::Document& doc, const std::vector<model::NodeId>& ids);
// The layers under the node (itself excluded), parents before children, that have export settings.
std::vector<model::NodeId> layers_with_export_settings(const model::Document& doc, model::NodeId id);

// The raster scale of an export of that area at that size: capped at 64, 1 when not usable.
double export_raster_scale(const std::optional<geom::Rect>& area, const model::ExportSize& size);

}  // namespace brendosta::engine
