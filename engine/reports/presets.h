#pragma once
// The built-in presets that `image.presets` and `frame.presets` list: image-filter adjustments and frame
// sizes of common devices and media.

#include <array>
#include <span>
#include <string_view>

#include "json/value.h"
#include "model/paint.h"

namespace brendosta::engine {

struct FramePreset {
    std::string_view category;
    std::string_view name;
    double width = 0;
    double height = 0;
};

inline constexpr std::array<FramePreset, 35> kFramePresets = {{
    {"Phone", "iPhone 16", 393, 852},
    {"Phone", "iPhone 16 Pro", 402, 874},
    {"Phone", "iPhone 16 Pro Max", 440, 956},
    {"Phone", "iPhone 16 Plus", 430, 932},
    {"Phone", "iPhone SE", 320, 568},
    {"Phone", "Android Compact", 412, 917},
    {"Phone", "Android Medium", 700, 840},
    {"Tablet", "iPad mini 8.3", 744, 1133},
    {"Tablet", "iPad Pro 11\"", 834, 1194},
    {"Tablet", "iPad Pro 12.9\"", 1024, 1366},
    {"Tablet", "Surface Pro 8", 1440, 960},
    {"Tablet", "Android Expanded", 1280, 800},
    {"Desktop", "MacBook Air", 1280, 832},
    {"Desktop", "MacBook Pro 14\"", 1512, 982},
    {"Desktop", "MacBook Pro 16\"", 1728, 1117},
    {"Desktop", "Desktop", 1440, 1024},
    {"Desktop", "Wireframe", 1440, 1024},
    {"Desktop", "TV", 1280, 720},
    {"Presentation", "Slide 16:9", 1920, 1080},
    {"Presentation", "Slide 4:3", 1024, 768},
    {"Watch", "Apple Watch Series 10 42mm", 187, 223},
    {"Watch", "Apple Watch 41mm", 176, 215},
    {"Watch", "Apple Watch 45mm", 198, 242},
    {"Paper", "A4", 595, 842},
    {"Paper", "A5", 420, 595},
    {"Paper", "A6", 297, 420},
    {"Paper", "Letter", 612, 792},
    {"Paper", "Tabloid", 792, 1224},
    {"Social media", "Instagram post", 1080, 1350},
    {"Social media", "Instagram story", 1080, 1920},
    {"Social media", "Facebook post", 1200, 630},
    {"Social media", "X post", 1200, 675},
    {"Social media", "LinkedIn post", 1200, 1200},
    {"Social media", "YouTube thumbnail", 1280, 720},
    {"Social media", "Dribbble shot", 1600, 1200},
}};

// [{"filters": {...}, "id", "label"}] in table order; the table is the model's built-in presets.
json::Json image_presets_to_json(
    std::span<const model::BuiltinImagePreset> rows = model::kBuiltinImagePresets);
// [{"category", "height", "name", "width"}] in table order; sizes as float numbers (393.0).
json::Json frame_presets_to_json(std::span<const FramePreset> rows = kFramePresets);

}  // namespace brendosta::engine
