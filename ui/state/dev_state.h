#pragma once
// What dev mode keeps in the application state between frames: the annotation filter, the compare
// window, the two ready-for-dev lists (the Inspect tab's, the focus bar's), the code cache and the
// component playground. Caches carry the key they were computed for; counters say how often the
// expensive work ran, so a frame that changed nothing can be seen to do none.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dev/code_languages.h"
#include "engine/dev/compare_report.h"
#include "engine/dev/inspect_reports.h"
#include "engine/session.h"
#include "geom/geom.h"
#include "json/value.h"
#include "ui/state/annotations_state.h"
#include "ui/state/versions_state.h"

namespace brendosta::ui {

// An RGBA image in straight sRGB, ready for a texture.
struct DevImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

inline constexpr std::array<std::string_view, 2> kCompareModeNames = {"sideBySide", "overlay"};

// One changed layer's box on a picture, in document coordinates.
struct CompareBox {
    engine::NodeId id = 0;
    engine::LayerChangeKind kind = engine::LayerChangeKind::changed;
    geom::Rect rect;
};
// One picture of the compare window: the frame rendered, its bounds and the boxes of its changes.
struct CompareSide {
    DevImage image;
    geom::Rect bounds;
    std::vector<CompareBox> boxes;
};
struct DevComparison {
    engine::CompareReport report;
    std::shared_ptr<const CompareSide> before;  // none: no picture of the frame as it was
    std::shared_ptr<const CompareSide> now;
    std::vector<ReviewLayerChange> rows;  // the report's changes as the list shows them
    engine::Snapshot document;            // the snapshot it was computed from
};
struct DevCompareState {
    engine::NodeId frame = 0;
    CompareMode mode = CompareMode::side_by_side;
    float split = 0.5f;
    std::shared_ptr<const DevComparison> cached;
    std::optional<engine::NodeId> hovered;
};

// The Inspect tab's list of layers with a dev status, keyed by tab, revision and filter.
struct ReadyForDevCache {
    bool valid = false;
    std::uint64_t tab_id = 0;
    std::uint64_t revision = 0;
    std::uint64_t filter = 0;
    std::vector<engine::ReadyForDevEntry> items;
};
// The focus bar's list of frames ready for dev, keyed by the document snapshot.
struct FocusReadyList {
    engine::Snapshot key;
    std::vector<engine::NodeId> ids;
};

struct InspectCodeCache {
    engine::Snapshot document;
    engine::NodeId layer = 0;
    engine::CodeLanguage language = engine::CodeLanguage::Css;
    std::string text;
};

struct PlaygroundResult {
    std::optional<DevImage> thumbnail;
    std::vector<json::Json> properties;  // {name, type, value, options?}
    std::string code;
};
struct PlaygroundCache {
    std::uint64_t tab_id = 0;
    std::uint64_t revision = 0;
    engine::NodeId node = 0;
    std::string values_text;
    engine::CodeLanguage language = engine::CodeLanguage::Css;
    bool keyed = false;  // the key above was stored (with or without a result)
    std::shared_ptr<const PlaygroundResult> result;
};
struct PlaygroundState {
    bool active = false;
    engine::NodeId node = 0;
    json::Json values = json::Json::object();  // property name → tried value
    PlaygroundCache cache;
};

// How often each piece of expensive work ran.
struct DevWorkCounts {
    std::uint64_t compare = 0;     // change report and both pictures
    std::uint64_t ready_list = 0;  // the Inspect tab's dev-status walk
    std::uint64_t focus_list = 0;  // the focus bar's walk
    std::uint64_t code = 0;        // layer code generated
    std::uint64_t playground = 0;  // previews built
};

// The canvas's annotation filter is the application state's one (`AppState::annotation_filter`).
struct DevModeState {
    std::optional<DevCompareState> compare;  // the compare window, while open
    std::uint64_t dev_status_filter = 0;     // 0 ready for dev, 1 completed, 2 any status
    ReadyForDevCache ready_for_dev_cache;
    FocusReadyList focus_ready;
    std::optional<InspectCodeCache> code_cache;
    PlaygroundState playground;
    DevWorkCounts work;
};

}  // namespace brendosta::ui
