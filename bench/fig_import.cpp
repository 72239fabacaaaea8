// The `.fig` import beside its peers (argument: thousands of layers; the sizes are 200k for the
// map and 100k for the whole open): `map_fig_document` beside nlohmann::json::parse of the REST-form
// text it produces, with the heap it holds and its peak per layer; a whole `.fig` open beside opening
// the same document as `.pelto`; and instances of a component with overrides beside as many plain
// frames, with their peaks.

#include "bench/heap_counter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "base/hash.h"
#include "format/fig/fig_file.h"
#include "format/fig/kiwi.h"
#include "format/fig/map/fig_map.h"
#include "format/fig/read_fig_file.h"
#include "format/native_archive.h"

using namespace brendosta;
using namespace brendosta::format::fig;
using model::json::KiwiArray;
using model::json::KiwiEnum;
using model::json::KiwiObject;
using model::json::KiwiStr;

namespace {

KiwiValue obj(KiwiObject o) {
    return KiwiValue{std::move(o)};
}
// Narrows to float so that call sites can write plain literals and the field still holds a 32-bit
// number.
KiwiValue f(double v) {
    return KiwiValue{static_cast<float>(v)};
}
// The session part is fixed at 1, so the local number alone must be unique within a message. The
// explicit std::uint64_t keeps the literal from being taken as an int.
KiwiValue guid(std::uint64_t local) {
    return obj({{"sessionID", {std::uint64_t{1}}}, {"localID", {local}}});
}
// Gives a record the fields shared by all layers and puts the caller's fields after them. Nothing
// is merged: a name passed in `more` that is already set here would appear twice. The position
// text repeats every thousand ids, so 12 and 1012 both get "a12".
KiwiValue layer(std::uint64_t id, std::string type, std::uint64_t parent,
                std::vector<model::json::KiwiField> more = {}) {
    KiwiObject o{
        {"guid", guid(id)},
        {"type", {KiwiEnum{std::move(type)}}},
        {"parentIndex", obj({{"guid", guid(parent)},
                             {"position", {KiwiStr{std::string("a").append(std::to_string(id % 1000))}}}})},
        {"name", {KiwiStr{"Layer " + std::to_string(id)}}},
        {"size", obj({{"x", f(100.0 + id % 50)}, {"y", f(40)}})},
        {"transform", obj({{"m00", f(1)},
                           {"m01", f(0)},
                           {"m02", f(id % 700)},
                           {"m10", f(0)},
                           {"m11", f(1)},
                           {"m12", f(id % 300)}})},
        {"fillPaints",
         {KiwiArray{obj({{"type", {KiwiEnum{"SOLID"}}},
                         {"color", obj({{"r", f(0.1)}, {"g", f(0.5)}, {"b", f(0.9)}, {"a", f(1)}})},
                         {"opacity", f(1)},
                         {"visible", {true}}})}}}};
    for (auto& m : more)
        o.push_back(std::move(m));
    return obj(std::move(o));
}
// Takes guid 0 for the document and guid 1 for the page. The generators number their layers from
// 10 to stay clear of both, and pass 1 as the parent of whatever sits directly on the page.
KiwiArray page_start() {
    KiwiArray changes;
    changes.push_back(obj({{"guid", guid(0)}, {"type", {KiwiEnum{"DOCUMENT"}}}}));
    changes.push_back(layer(1, "CANVAS", 0));
    return changes;
}
KiwiValue message(KiwiArray changes) {
    return obj({{"type", {KiwiEnum{"NODE_CHANGES"}}}, {"nodeChanges", {std::move(changes)}}});
}

// Frames of 100 rectangles each on one page.
KiwiValue plain_layers(std::uint64_t n) {
    KiwiArray changes = page_start();
    std::uint64_t frame = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t id = 10 + i;
        // The frames count towards n. The frame at i = 0 has id 10 and its rectangles ids 11 to
        // 110; i = 101 opens the next frame with id 111. For n = 20000 that makes 199 frames, the
        // last holding a single rectangle.
        if (i % 101 == 0) {
            frame = id;
            changes.push_back(layer(id, "FRAME", 1));
        } else {
            changes.push_back(layer(id, "RECTANGLE", frame));
        }
    }
    return message(std::move(changes));
}

// Records as wide as a saved file's: every layer also carries fifty scalar fields at neutral values.
std::vector<model::json::KiwiField> wide_fields() {
    std::vector<model::json::KiwiField> out;
    for (const char* name :
         {"locked", "backgroundEnabled", "borderStrokeWeightsIndependent", "rectangleCornerRadiiIndependent",
          "frameMaskDisabled", "sectionContentsHidden", "bordersTakeSpace", "stackReverseZIndex",
          "autoRename", "fontVariantCommonLigatures", "fontVariantContextualLigatures",
          "textDecorationSkipInk"})
        out.push_back({name, {false}});
    // Opacity is the exception: its neutral value is 1, as 0 would make the layer fully
    // transparent. The string_view is needed because comparing `name` with a literal directly
    // would compare pointers, not text.
    for (const char* name : {"opacity",
                             "backgroundOpacity",
                             "strokeWeight",
                             "miterLimit",
                             "borderTopWeight",
                             "borderRightWeight",
                             "borderBottomWeight",
                             "borderLeftWeight",
                             "cornerRadius",
                             "cornerSmoothing",
                             "rectangleTopLeftCornerRadius",
                             "rectangleTopRightCornerRadius",
                             "rectangleBottomRightCornerRadius",
                             "rectangleBottomLeftCornerRadius",
                             "stackSpacing",
                             "stackCounterSpacing",
                             "stackHorizontalPadding",
                             "stackVerticalPadding",
                             "stackPaddingRight",
                             "stackPaddingBottom",
                             "gridColumnGap",
                             "gridRowGap",
                             "stackChildPrimaryGrow",
                             "fontSize",
                             "paragraphSpacing",
                             "paragraphIndent",
                             "textTracking",
                             "starInnerScale"})
        out.push_back({name, f(std::string_view(name) == "opacity" ? 1 : 0)});
    // Whole numbers go in as std::uint64_t, a different type from the floats above.
    for (const char* name : {"count", "styleID", "textUserLayoutVersion", "textExplicitLayoutVersion",
                             "textBidiVersion", "gridColumnSpan", "gridRowSpan"})
        out.push_back({name, {std::uint64_t{1}}});
    for (const char* name : {"description", "sortPosition", "symbolDescription", "fontVersion"})
        out.push_back({name, {KiwiStr{""}}});
    return out;
}

// The same tree as plain_layers(n), with the same ids and parents, so a difference in time between
// the two comes from the extra fields.
KiwiValue wide_layers(std::uint64_t n) {
    KiwiArray changes = page_start();
    std::uint64_t frame = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t id = 10 + i;
        // Updated before the record is built, so the frame's id is ready for the rectangles that
        // follow. The frame itself must take the page as its parent, which is why the call below
        // picks 1 and not `frame`.
        if (i % 101 == 0) frame = id;
        changes.push_back(
            layer(id, i % 101 == 0 ? "FRAME" : "RECTANGLE", i % 101 == 0 ? 1 : frame, wide_fields()));
    }
    return message(std::move(changes));
}

// A component of `size` layers and `count` instances of it, each overriding `overrides` of its layers.
KiwiValue instances(std::uint64_t count, std::uint64_t size, std::uint64_t overrides) {
    KiwiArray changes = page_start();
    constexpr std::uint64_t kMain = 10;
    changes.push_back(layer(kMain, "SYMBOL", 1));
    for (std::uint64_t i = 0; i < size; ++i)
        changes.push_back(layer(kMain + 1 + i, "RECTANGLE", kMain));
    // Ids run on without gaps: the component is 10, its layers follow, then the instances. With
    // size 20 the layers are 11 to 30 and the first instance is 31.
    const std::uint64_t first = kMain + 1 + size;
    for (std::uint64_t k = 0; k < count; ++k) {
        KiwiArray list;
        // The step of 97 spreads the overrides over the component, and k shifts them from one
        // instance to the next. With size 20 and k = 3, five overrides hit offsets 3, 0, 17, 14
        // and 11. They are distinct as long as size is not a multiple of 97 and overrides do not
        // exceed size. Size must not be zero when there are overrides.
        for (std::uint64_t o = 0; o < overrides; ++o)
            list.push_back(
                obj({{"guidPath", obj({{"guids", {KiwiArray{guid(kMain + 1 + (o * 97 + k) % size)}}}})},
                     {"opacity", f(0.5)}}));
        // An instance record has no child records of its own, only the component's guid and the
        // overrides. Expanding it is left to the map, and that is the work BM_MapInstances
        // measures.
        changes.push_back(layer(
            first + k, "INSTANCE", 1,
            {{"symbolData", obj({{"symbolID", guid(kMain)}, {"symbolOverrides", {std::move(list)}}})}}));
    }
    return message(std::move(changes));
}

// Encodes a message against the program's own schema text and packs the encoded schema and the
// message into one container, so the open benchmarks start from complete file bytes.
std::string fig_bytes(const KiwiValue& m) {
    const KiwiSchema schema = *parse_schema_text(fig_schema_text());
    const auto encoded = encode_kiwi_message(schema, *find_kiwi_definition(schema, "Message"), m);
    // A record that does not fit the schema is a mistake in the fixture, so the process stops with
    // the encoder's message before anything is measured on it.
    if (!encoded) {
        std::fprintf(stderr, "fixture does not encode: %s\n", encoded.error().c_str());
        std::abort();
    }
    return *write_fig_container(encode_kiwi_schema(schema), *encoded);
}

// Maps one prepared message again and again. Each result is destroyed at the end of its iteration,
// inside the timed part, so the time includes freeing the tree.
void BM_MapFigDocument(benchmark::State& state) {
    const std::uint64_t n = static_cast<std::uint64_t>(state.range(0)) * 1000;
    const KiwiValue m = plain_layers(n);
    long long held = 0, peak = 0;
    for (auto _ : state) {
        bench_heap::reset_peak();
        const long long before = bench_heap::live.load();
        // The last argument is the layer budget. It is set slightly above n so that the fixture
        // fits.
        auto r = map_fig_document(m, "bench", n + 10);
        // Read while `r` is still alive, so this is what the finished result holds. The peak below
        // also includes what was allocated and freed on the way.
        held = bench_heap::live.load() - before;
        // The peak is the largest over the runs, while `held` is the value of the last one.
        peak = std::max(peak, bench_heap::peak.load() - before);
        benchmark::DoNotOptimize(r);
    }
    state.counters["heap_bytes_per_layer"] = static_cast<double>(held) / static_cast<double>(n);
    state.counters["peak_heap_bytes_per_layer"] = static_cast<double>(peak) / static_cast<double>(n);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// The map over records as wide as a saved file's.
void BM_MapWideLayers(benchmark::State& state) {
    // The argument counts thousands of layers, as in BM_MapFigDocument, whose run at the same
    // argument is the one to compare with.
    const std::uint64_t n = static_cast<std::uint64_t>(state.range(0)) * 1000;
    const KiwiValue m = wide_layers(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(map_fig_document(m, "bench", n + 10));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// The peer: the REST-form text of the same tree read by nlohmann.
void BM_ParseRestFormText(benchmark::State& state) {
    const std::uint64_t n = static_cast<std::uint64_t>(state.range(0)) * 1000;
    // Building the message, mapping it and writing the text all happen before the loop, so only
    // the parse is timed. The message is a temporary and is gone before the parsing starts.
    const std::string text = map_fig_document(plain_layers(n), "bench", n + 10).tree.dump();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_OpenFig(benchmark::State& state) {
    const std::uint64_t n = static_cast<std::uint64_t>(state.range(0)) * 1000;
    // Encoded once, before the loop. Each run then opens the bytes from memory, so no disk access
    // is timed.
    const std::string bytes = fig_bytes(plain_layers(n));
    for (auto _ : state)
        benchmark::DoNotOptimize(read_fig_file(bytes, "bench"));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// The peer: the same document opened from its `.pelto` form.
void BM_OpenPelto(benchmark::State& state) {
    const std::uint64_t n = static_cast<std::uint64_t>(state.range(0)) * 1000;
    // The document comes from importing the same fixture that BM_OpenFig reads, so at equal
    // arguments both benchmarks open the same layers.
    auto imported = read_fig_file(fig_bytes(plain_layers(n)), "bench");
    const std::string bytes = *format::write_native_document(imported->document, std::nullopt);
    for (auto _ : state)
        benchmark::DoNotOptimize(format::read_native_document(bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// Where a whole open of the same file goes, each step timed on its own (milliseconds a run).
void BM_OpenFigSteps(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    const std::uint64_t n = static_cast<std::uint64_t>(state.range(0)) * 1000;
    const std::string bytes = fig_bytes(plain_layers(n));
    // Totals over the runs, divided by the iteration count at the end.
    double decode = 0, map = 0, import = 0, release = 0, release_message = 0;
    auto ms = [](clock::time_point a, clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        const auto t0 = clock::now();
        // Held in an optional so that the decoded message can be freed at a chosen moment and
        // timed as a step of its own.
        std::optional<FigFile> file(std::move(*decode_fig_file(bytes)));
        const auto t1 = clock::now();
        // The map reads the message inside `file`, so `file` has to outlive this call. The layer
        // budget comes from the decoded file here, not from a number the fixture sets.
        auto mapped = map_fig_document(file->message, "bench", file->layer_budget, FigTreeForm::direct);
        const auto t2 = clock::now();
        // The tree, the networks and the plain part are moved in, so the import takes over their
        // memory. `mapped` must not be read for them afterwards.
        auto imported = format::rest::import_rest_file_releasing(
            std::move(mapped.tree), nullptr, nullptr, std::move(mapped.networks), file->layer_budget, true,
            mapped.layers, std::move(mapped.plain));
        const auto t3 = clock::now();
        // Frees whatever the import left in `mapped`. This is the release_tree_ms step.
        mapped = {};
        const auto t4 = clock::now();
        // Destroys the decoded message, which no later step uses.
        file.reset();
        const auto t5 = clock::now();
        // The imported document lives on past the last clock reading. Destroying it belongs to the
        // iteration's time but to none of the steps, so the counters add up to less than the
        // whole.
        benchmark::DoNotOptimize(imported);
        decode += ms(t0, t1);
        map += ms(t1, t2);
        import += ms(t2, t3);
        release += ms(t3, t4);
        release_message += ms(t4, t5);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["decode_ms"] = decode / runs;
    state.counters["map_ms"] = map / runs;
    state.counters["import_ms"] = import / runs;
    state.counters["release_tree_ms"] = release / runs;
    state.counters["release_message_ms"] = release_message / runs;
}

// Layers of several kinds: auto layout, texts, ellipses, groups, a component set with a variant.
KiwiValue mixed_layers() {
    KiwiArray changes = page_start();
    // Ids are written by hand here, and the third argument is the parent: 11 and 12 sit in frame
    // 10, 14 in group 13, 16 in 15 and 17 in 16. A new layer needs an unused id.
    changes.push_back(layer(10, "FRAME", 1,
                            {{"stackMode", {KiwiEnum{"VERTICAL"}}},
                             {"stackSpacing", f(8)},
                             {"stackHorizontalPadding", f(4)},
                             {"cornerRadius", f(6)}}));
    changes.push_back(layer(11, "TEXT", 10,
                            {{"textData", obj({{"characters", {KiwiStr{"Hello there"}}}})},
                             {"fontSize", f(14)},
                             {"fontName", obj({{"family", {KiwiStr{"Inter"}}},
                                               {"style", {KiwiStr{"Bold"}}},
                                               {"postscript", {KiwiStr{""}}}})}}));
    changes.push_back(
        layer(12, "ELLIPSE", 10, {{"arcData", obj({{"startingAngle", f(0)}, {"endingAngle", f(3)}})}}));
    changes.push_back(layer(13, "GROUP", 1));
    // Hidden and with a stroke of its own, so the digest also covers a layer that is not visible
    // and a paint list besides the fills.
    changes.push_back(
        layer(14, "RECTANGLE", 13,
              {{"strokePaints",
                {KiwiArray{obj({{"type", {KiwiEnum{"SOLID"}}},
                                {"color", obj({{"r", f(0)}, {"g", f(0)}, {"b", f(0)}, {"a", f(1)}})}})}}},
               {"strokeWeight", f(2)},
               {"visible", {false}}}));
    // The component set is a frame marked with isStateGroup, and symbol 16 inside it is the
    // variant.
    changes.push_back(layer(15, "FRAME", 1, {{"isStateGroup", {true}}}));
    changes.push_back(layer(16, "SYMBOL", 15));
    changes.push_back(layer(17, "RECTANGLE", 16));
    // The instance points at variant 16, not at set 15. Its override path names rectangle 17
    // inside that variant and changes both the opacity and the name.
    changes.push_back(
        layer(18, "INSTANCE", 1,
              {{"symbolData", obj({{"symbolID", guid(16)},
                                   {"symbolOverrides",
                                    {KiwiArray{obj({{"guidPath", obj({{"guids", {KiwiArray{guid(17)}}}})},
                                                    {"opacity", f(0.25)},
                                                    {"name", {KiwiStr{"Changed"}}}})}}}})}}));
    changes.push_back(layer(19, "LINE", 1, {{"strokeCap", {KiwiEnum{"ARROW_LINES"}}}}));
    return message(std::move(changes));
}

// A component whose text a text property drives, with runs and list lines of its own, and instances
// (one inside another component) whose values bring other characters, runs and lines.
KiwiValue text_property_layers() {
    KiwiArray changes = page_start();
    auto u = [](std::uint64_t v) { return KiwiValue{v}; };
    // `ids` gives one style number per character, and the table gives the font size for `style`.
    // Number 0 has no entry in the table; the fixtures use it for characters without a style of
    // their own.
    auto runs = [&](std::vector<std::uint64_t> ids, std::uint64_t style, double size) {
        KiwiArray list;
        for (auto id : ids)
            list.push_back(u(id));
        return KiwiObject{
            {"characterStyleIDs", {std::move(list)}},
            {"styleOverrideTable", {KiwiArray{obj({{"styleID", u(style)}, {"fontSize", f(size)}})}}}};
    };
    auto text = [&](std::string chars, KiwiObject more) {
        KiwiObject o{{"characters", {KiwiStr{std::move(chars)}}}};
        for (auto& m : more)
            o.push_back(std::move(m));
        return obj(std::move(o));
    };
    // Links a layer's text data to property 900. The same number appears in the definition on
    // symbol 10 and in each assignment, and the three must agree for a value to reach the text.
    auto consumes =
        obj({{"entries",
              {KiwiArray{obj({{"variableField", {KiwiEnum{"TEXT_DATA"}}},
                              {"variableData",
                               obj({{"value", obj({{"propRefValue", obj({{"defId", guid(900)}})}})}})}})}}}});
    // Wraps a text value as the assignment of property 900, in the form an instance carries it.
    auto assign = [&](KiwiValue value) {
        return KiwiValue{
            KiwiArray{obj({{"defID", guid(900)}, {"value", obj({{"textValue", std::move(value)}})}})}};
    };
    // Declares property 900 as a text property. Its number lies well away from the layer ids,
    // which end at 40.
    changes.push_back(layer(
        10, "SYMBOL", 1,
        {{"componentPropDefs",
          {KiwiArray{
              obj({{"id", guid(900)}, {"name", {KiwiStr{"Label"}}}, {"type", {KiwiEnum{"TEXT"}}}})}}}}));
    // Five numbers for the five characters of "Press": "Pr" has no style of its own, while "ess"
    // has style 1 at size 30 against the layer's 10.
    KiwiObject own = runs({0, 0, 1, 1, 1}, 1, 30);
    // runs() sets no lines, so the list line is added to its result before text() appends these
    // fields after the characters.
    own.push_back({"lines", {KiwiArray{obj({{"lineType", {KiwiEnum{"ORDERED_LIST"}}}})}}});
    changes.push_back(layer(11, "TEXT", 10,
                            {{"fontSize", f(10)},
                             {"textData", text("Press", std::move(own))},
                             {"parameterConsumptionMap", consumes}}));
    // The value brings its own runs: "Go" has style 2 at size 24 and the remaining three
    // characters have none. Neither the style number nor the size matches those in the component.
    changes.push_back(
        layer(20, "INSTANCE", 1,
              {{"symbolData", obj({{"symbolID", guid(10)}})},
               {"componentPropAssignments", assign(text("Go on", runs({2, 2, 0, 0, 0}, 2, 24)))}}));
    // A value with characters only, for the case where the component's text has runs and lines but
    // the assigned text has none.
    changes.push_back(layer(21, "INSTANCE", 1,
                            {{"symbolData", obj({{"symbolID", guid(10)}})},
                             {"componentPropAssignments", assign(text("Other", {}))}}));
    changes.push_back(layer(30, "SYMBOL", 1));
    // The text has a line break and therefore two line entries, the first plain and the second an
    // unordered list item. The instance sits inside symbol 30, so its value belongs to that
    // component.
    changes.push_back(
        layer(31, "INSTANCE", 30,
              {{"symbolData", obj({{"symbolID", guid(10)}})},
               {"componentPropAssignments",
                assign(text("A\nB", {{"lines",
                                      {KiwiArray{obj({{"lineType", {KiwiEnum{"PLAIN"}}}}),
                                                 obj({{"lineType", {KiwiEnum{"UNORDERED_LIST"}}}})}}}}))}}));
    // An instance of symbol 30, which itself holds an instance of symbol 10, so the text is
    // reached through two levels.
    changes.push_back(layer(40, "INSTANCE", 1, {{"symbolData", obj({{"symbolID", guid(30)}})}}));
    return message(std::move(changes));
}

// What the open makes of files: the SHA-256 of each `.pelto` form followed by the notes, as the label,
// so the import of two builds can be compared byte for byte. Files named in PELTO_FIG_DIGEST_FILES
// (separated by ':') are added; with PELTO_FIG_DIGEST_WRITE naming a folder, the built-in files are
// written there as `<name>.fig`, so that an older build can digest the same bytes.
void BM_ImportDigest(benchmark::State& state) {
    std::vector<std::pair<std::string, std::string>> files{
        {"plain", fig_bytes(plain_layers(2000))},
        // Long enough for the node changes to be decoded side by side.
        {"plain_long", fig_bytes(plain_layers(40000))},
        {"instances", fig_bytes(instances(30, 20, 5))},
        {"mixed", fig_bytes(mixed_layers())},
        {"wide", fig_bytes(wide_layers(300))},
        {"text_properties", fig_bytes(text_property_layers())},
    };
    // The folder has to exist already, since opening an ofstream creates a file but not its
    // directory. Only the built-in files are written, because the list from the environment is
    // added afterwards.
    if (const char* folder = std::getenv("PELTO_FIG_DIGEST_WRITE"))
        for (const auto& [name, bytes] : files)
            std::ofstream(std::string(folder) + "/" + name + ".fig", std::ios::binary) << bytes;
    if (const char* list = std::getenv("PELTO_FIG_DIGEST_FILES")) {
        std::string_view rest(list);
        // For "a.fig:b.fig" the first pass takes "a.fig" and leaves "b.fig". The second finds no
        // colon, so it takes everything that is left and empties `rest`, which ends the loop.
        while (!rest.empty()) {
            const auto cut = rest.find(':');
            const std::string path(rest.substr(0, cut));
            rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
            // A file that cannot be opened gives empty bytes and still gets its entry in the
            // label.
            std::ifstream in(path, std::ios::binary);
            files.emplace_back(path, std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    std::string label;
    for (auto _ : state) {
        // Cleared at the start of a run so that a further iteration would not append a second set
        // of digests.
        label.clear();
        for (const auto& [name, bytes] : files) {
            auto imported = read_fig_file(bytes, "digest");
            std::string out;
            // A failed open is digested through its error text, so a changed message shows in the
            // label just as a changed document does.
            if (!imported) {
                out = "error: " + format::load_error_text(imported.error());
            } else {
                out = format::write_native_document(imported->document, std::nullopt).value_or("unsaved");
                // Each note goes on a line of its own after the saved bytes, so a change in the
                // notes alone also changes the digest.
                for (const std::string& note : imported->notes)
                    out += "\n" + note;
            }
            // The first 16 hex digits are 64 bits of the hash, enough to compare results while
            // keeping the label short.
            label += name + "=" + base::sha256_hex(out).substr(0, 16) + " ";
        }
    }
    state.SetLabel(label);
}

// Arguments: instances, layers of the component, overrides per instance.
void BM_MapInstances(benchmark::State& state) {
    const auto count = static_cast<std::uint64_t>(state.range(0)),
               size = static_cast<std::uint64_t>(state.range(1));
    const KiwiValue m = instances(count, size, static_cast<std::uint64_t>(state.range(2)));
    // Each instance counts as itself plus the component's layers, and the component is counted
    // once more. For 100 instances of 100 layers that is 100 * 101 + 100 + 1 = 10201. The same
    // number sets the budget and the per-layer figures.
    const std::uint64_t layers = count * (size + 1) + size + 1;
    long long peak = 0;
    for (auto _ : state) {
        // Resetting in each iteration keeps one run's peak from hiding in the next, and the
        // largest of them is reported.
        bench_heap::reset_peak();
        const long long before = bench_heap::live.load();
        benchmark::DoNotOptimize(map_fig_document(m, "bench", layers + 10));
        peak = std::max(peak, bench_heap::peak.load() - before);
    }
    state.counters["peak_heap_bytes_per_layer"] = static_cast<double>(peak) / static_cast<double>(layers);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * layers));
}

// The peer: as many plain layers as the instances expand to.
void BM_MapPlainFrames(benchmark::State& state) {
    // The product leaves out the instances themselves and the component: 100 by 100 gives 10000
    // layers against 10201 in BM_MapInstances. The per-layer figures make up for the difference.
    const auto layers =
        static_cast<std::uint64_t>(state.range(0)) * static_cast<std::uint64_t>(state.range(1));
    const KiwiValue m = plain_layers(layers);
    long long peak = 0;
    for (auto _ : state) {
        bench_heap::reset_peak();
        const long long before = bench_heap::live.load();
        benchmark::DoNotOptimize(map_fig_document(m, "bench", layers + 10));
        peak = std::max(peak, bench_heap::peak.load() - before);
    }
    state.counters["peak_heap_bytes_per_layer"] = static_cast<double>(peak) / static_cast<double>(layers);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * layers));
}

}  // namespace

// One iteration is enough, as the result is the label and not the time.
BENCHMARK(BM_ImportDigest)->Iterations(1);
BENCHMARK(BM_MapFigDocument)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapWideLayers)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseRestFormText)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFig)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFigSteps)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPelto)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapInstances)->Args({100, 100, 10})->Args({1000, 1000, 10})->Unit(benchmark::kMillisecond);
// The products are 10,000 and 1,000,000 layers, to match the two runs of BM_MapInstances.
BENCHMARK(BM_MapPlainFrames)->Args({100, 100})->Args({1000, 1000})->Unit(benchmark::kMillisecond);
