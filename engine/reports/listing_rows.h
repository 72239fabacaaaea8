#pragma once
// Rows of listings built straight as JSON: a layer's dev-resource links, the fonts a document misses, the
// colours a page uses, the properties pinned to an annotation and the spans of a text layer that name a
// shared text style. The commands compute the lists; each builder takes one and writes a row per element
// in order. A key marked "only" below is left out, not null, when its condition fails.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/value.h"
#include "model/colour.h"
#include "model/text.h"

namespace brendosta::engine {

struct DevResourceLink {
    std::optional<std::uint64_t> index;  // the layer's own links only: the position in its list
    std::optional<std::uint64_t> from;   // inherited links only: the layer the link comes from
    std::string url;
    std::string name;
};
// [{"from" (only inherited), "index" (only own), "name", "url"}].
json::Json dev_resource_rows(std::vector<DevResourceLink> links);

struct MissingFont {
    std::string family;
    std::uint64_t layers = 0;
};
// [{"family", "layers"}].
json::Json missing_font_rows(std::vector<MissingFont> fonts);

struct ColorUse {
    model::Color color;
    std::uint64_t count = 0;
};
// [{"color": "RRGGBB", "count"}], at most `limit` rows.
json::Json document_color_rows(std::vector<ColorUse> colors, std::size_t limit);

struct PinnedValue {
    std::string text;
    std::optional<std::string> color;  // when the value shows a colour
    std::optional<std::string> token;  // when it comes from a style or variable
};
struct PinnedProperty {
    std::string property;  // the id as pinned ("fontSize")
    std::string label;
    std::optional<PinnedValue> value;  // none: the layer has no value for it
};
// [{"color" (only with a value showing a colour), "label", "property", "token" (only with a value from a
// style or variable), "value": text or null}].
json::Json annotation_property_rows(std::vector<PinnedProperty> properties);

// [[start, end, style_id]] for the runs whose style names a shared text style; the others give nothing.
json::Json text_style_ranges(std::vector<model::StyleRun> runs);

}  // namespace brendosta::engine
