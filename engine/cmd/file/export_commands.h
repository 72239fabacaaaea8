#pragma once
// Exporting layers to image files: one export of the given layers, and every layer once per export
// setting. The bytes go to a path through the access guard or come back as base64.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/registry.h"
#include "geom/geom.h"
#include "model/document.h"
#include "model/export_settings.h"
#include "render/pixmap.h"

namespace brendosta::engine {

// The page-space area an export of the ids covers: painted boxes (geometric ones for slices or with
// includeBoundingBox); hidden layers count only when no id is visible. None when no id gives a box.
std::optional<geom::Rect> export_bounds(const model::Document& doc, std::span<const model::NodeId> ids,
                                        const model::ExportSetting& setting);

// The file bytes of one export; `scale` is used by the raster formats.
EngineResult<std::string> export_item(const model::Document& doc, std::span<const model::NodeId> ids,
                                      const model::ExportSetting& setting, double scale);
// export_item written to `path` through the access guard and the staging write; a PNG goes to the file a
// strip at a time as it is encoded, never held whole. The size of the file written. Everything the export
// refuses is refused before the file is begun (then `checked` runs, when given), and a failed write
// leaves the old file as it was.
EngineResult<std::uint64_t> export_item_to_file(const model::Document& doc,
                                                std::span<const model::NodeId> ids,
                                                const model::ExportSetting& setting, double scale,
                                                std::string_view path,
                                                const std::function<void()>& checked = {});

// The layers drawn at twice their size over the area a default export of them covers, in document order
// (the editor copies the selection as a PNG image with it); none when they cover no area.
std::optional<render::Pixmap> render_layers_2x(const model::Document& doc,
                                               std::span<const model::NodeId> ids);

std::vector<CommandRecord> export_commands();

}  // namespace brendosta::engine
