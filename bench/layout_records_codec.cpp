// Reading and writing a layer's stroke, auto layout and export presets as document JSON: 10,000 records
// of each in one array, read from text and from a value tree, and written as compact text.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "json/record.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/export_codec.h"
#include "model/json/layout_codec.h"
#include "model/json/stroke_codec.h"

// GCC 12 at -O2 reports impossible overlaps in inlined std::string concatenation (a known false
// positive of that compiler).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

using namespace brendosta::model;
using namespace brendosta::model::json;

// The three builders make exactly this many records, and read_value multiplies its iterations by
// it for the item rate, so a builder that returned another count would make that rate wrong.
constexpr std::size_t kCount = 10000;

// Values follow from the index alone, with no random source, so repeated runs encode the same
// records.
std::vector<StrokeProps> strokes() {
    std::vector<StrokeProps> out(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        auto& s = out[i];
        // Runs from 0.5 to 4.5 in quarter steps: record 16 gets 0.5 + 4 = 4.5 and record 17 is
        // back at 0.5.
        s.weight = 0.5 + static_cast<double>(i % 17) * 0.25;
        s.align = static_cast<StrokeAlign>(i % 3);
        // The optional parts nest, since 16 is a multiple of 8 and 8 of 4: record 4 has sides
        // only, record 8 sides and a width profile, record 16 a brush as well, record 1 none.
        if (i % 4 == 0) s.sides = std::array<double, 4>{1, 2, 3, 4.5};
        s.dashes = {4, 2.5};
        if (i % 8 == 0) s.width_profile = WidthProfile{{{0, 1, 0}, {0.5, 1.75, 0.1}, {1, 1, 0}}};
        if (i % 16 == 0) s.brush = Brush{"ink", 1.5, 0.2, 0.1, 0, static_cast<std::uint32_t>(i)};
    }
    return out;
}

std::vector<AutoLayout> layouts() {
    std::vector<AutoLayout> out(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        auto& a = out[i];
        a.mode = static_cast<LayoutMode>(i % 3);
        // 24 is a multiple of 3, so a gap always comes with the same mode: a gap of 5 goes with
        // mode value 2.
        a.gap = static_cast<double>(i % 24);
        a.padding = {8, 12.5, 8, 12.5};
        if (a.mode == LayoutMode::grid) a.column_tracks = {{Sizing::fixed, 120}, {Sizing::fill, 1}};
    }
    return out;
}

std::vector<ExportSetting> exports() {
    std::vector<ExportSetting> out(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        auto& e = out[i];
        e.size = ExportScale{static_cast<double>(1 + i % 4)};
        // Uses the same 1 + i % 4 as the scale above, so the two agree: record 6 has scale 3 and
        // suffix "@3x".
        e.suffix = "@" + std::to_string(1 + i % 4) + "x";
        e.format = static_cast<ExportFormat>(i % 5);
        // Falls on format value 0 only, as a multiple of 10 is also a multiple of 5.
        if (i % 10 == 0) e.print.bleed = 9;
    }
    return out;
}

// Write is a template argument, so each instantiation is bound to one serializer at compile time
// instead of receiving it as a runtime argument.
template <auto Write, class T>
std::string text_of(const std::vector<T>& records) {
    std::string out;
    JsonWriter w(out);
    JsonArray a = w.array();
    for (const auto& r : records)
        Write(a.element(), r);
    a.end();
    return out;
}

// Building and encoding the records happens before the loop, so only parsing is timed.
template <class C, auto Write, auto Make>
void read_text(benchmark::State& state) {
    const std::string text = text_of<Write>(Make());
    for (auto _ : state) {
        // A new reader for each pass, so that parsing starts at the first byte again.
        TextReader reader(text);
        auto list = ListCodec<C>::from_text(reader);
        if (!list) state.SkipWithError(list.error().message.c_str());
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <class C, auto Write, auto Make>
void read_value(benchmark::State& state) {
    // Text serves only to get the tree; both are made once, outside the timed loop.
    const std::string text = text_of<Write>(Make());
    const Json tree = json_value_from_text(text).value();
    for (auto _ : state) {
        auto list = ListCodec<C>::from_value(tree);
        if (!list) state.SkipWithError(list.error().message.c_str());
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}

template <auto Write, auto Make>
void write_text(benchmark::State& state) {
    const auto records = Make();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = text_of<Write>(records);
        // Overwritten, not summed: every pass writes the same records, so the last size times the
        // iterations is the total.
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Codec, serializer and builder must belong to the same record type, because the codec reads back
// what the serializer wrote from the builder's records.
BENCHMARK(read_text<StrokePropsCodec, serialize_stroke_props, strokes>)->Name("stroke/read_text");
BENCHMARK(read_value<StrokePropsCodec, serialize_stroke_props, strokes>)->Name("stroke/read_value");
BENCHMARK(write_text<serialize_stroke_props, strokes>)->Name("stroke/write_text");
BENCHMARK(read_text<AutoLayoutCodec, serialize_auto_layout, layouts>)->Name("auto_layout/read_text");
BENCHMARK(read_value<AutoLayoutCodec, serialize_auto_layout, layouts>)->Name("auto_layout/read_value");
BENCHMARK(write_text<serialize_auto_layout, layouts>)->Name("auto_layout/write_text");
BENCHMARK(read_text<ExportSettingCodec, serialize_export_setting, exports>)->Name("export/read_text");
BENCHMARK(read_value<ExportSettingCodec, serialize_export_setting, exports>)->Name("export/read_value");
BENCHMARK(write_text<serialize_export_setting, exports>)->Name("export/write_text");

}  // namespace
