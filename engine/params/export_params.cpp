/*
 * Builds export settings by laying a call's parameters over a base, and turns layer names into
 * file name parts. export_setting_from_params is the widest reader: it calls export_size_param and
 * print_settings_param and adds the suffix, format and switches. Each reader works on a copy, so
 * keys that are absent or null keep the base's values and a failure leaves the base untouched. The
 * first bad parameter ends the reading with its error. The name functions are separate and cannot
 * fail; they replace or drop what does not fit.
 */
#include "engine/params/export_params.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/params/params.h"
#include "model/json/export_codec.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kSizeMessage = "size: 2x, 512w or 512h (or {by: scale|width|height, value})";
constexpr std::string_view kBleedMessage =
    "bleed: points, or a length like \"3mm\" or \"0.125in\" (up to 144 pt, 2 in)";
constexpr std::size_t kMaxSuffixChars = 200;

// The limit depends on which kind of size is held: a scale has its own maximum, while a width or
// height shares the dimension limit. Zero, negative, infinite and NaN values fail for both.
bool size_in_limits(const model::ExportSize& size) {
    const double value = model::export_size_value(size);
    const double limit = std::holds_alternative<model::ExportScale>(size) ? model::kMaxExportScale
                                                                          : model::kMaxExportDimension;
    return std::isfinite(value) && value > 0 && value <= limit;
}

// Control characters (C0, DEL and C1) dropped; at most 200 characters kept.
std::string clean_suffix(std::string_view text) {
    std::string out;
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size() && count < kMaxSuffixChars) {
        auto c = base::next_char(text, pos);
        if (!c) break;
        // Dropped characters are skipped before the count goes up, so they do not use the
        // allowance: 200 letters with a tab among them all stay. The loop relies on next_char
        // having moved `pos` past the character.
        if (*c < 0x20 || (*c >= 0x7F && *c <= 0x9F)) continue;
        base::append_utf8(out, *c);
        ++count;
    }
    return out;
}

// A present, non-null switch: true or false, else "{key}: true or false".
EngineResult<void> read_switch(std::string_view command, const json::Json& params, std::string_view key,
                               bool& field) {
    // An absent or null switch leaves `field` as it is, so the caller must have set it to the base
    // value beforehand.
    const json::Json* v = param_value(params, key);
    if (v == nullptr || v->is_null()) return {};
    auto b = value_as_bool(*v);
    if (!b) return invalid_params(command, fmt::format("{}: true or false", key));
    field = *b;
    return {};
}

}  // namespace

model::ExportSetting default_export_setting() {
    return model::ExportSetting{};
}

EngineResult<std::optional<model::ExportSize>> export_size_param(std::string_view command,
                                                                 const json::Json& params) {
    const json::Json* v = param_value(params, "size");
    if (v == nullptr || v->is_null()) return std::optional<model::ExportSize>();
    std::optional<model::ExportSize> size;
    // A bare number is a scale, so 2 means the same as "2x"; a width or height needs the text or
    // object form.
    if (v->is_number()) {
        size = model::ExportScale{v->get<double>()};
    } else if (v->is_string()) {
        size = model::parse_export_size(v->get_ref<const std::string&>());
    } else if (v->is_object() || v->is_array()) {
        // A failed read is not reported with its own error: `size` stays empty and the check below
        // answers with the general size message, as it does for booleans.
        if (auto read = model::json::export_size_from_value(*v)) size = *read;
    }
    if (!size || !size_in_limits(*size)) return invalid_params(command, std::string(kSizeMessage));
    return size;
}

EngineResult<model::PrintSettings> print_settings_param(std::string_view command, const json::Json& params,
                                                        const model::PrintSettings& base) {
    model::PrintSettings out = base;
    if (const json::Json* v = param_value(params, "bleed"); v != nullptr && !v->is_null()) {
        std::optional<double> points;
        if (v->is_number()) {
            points = v->get<double>();
        } else if (v->is_string()) {
            points = model::parse_length_with_unit(v->get_ref<const std::string&>());
        }
        // Zero is allowed here, unlike for a size, and means no bleed. The finite test is needed
        // because NaN would pass both comparisons.
        if (!points || !std::isfinite(*points) || *points < 0 || *points > model::kMaxBleed)
            return invalid_params(command, std::string(kBleedMessage));
        out.bleed = *points;
    }
    // The pointers aim into `out`, so each switch is written straight to the copy. The first pair
    // spells out its type because the list's element type is deduced from it; the braced pairs
    // after it cannot supply one.
    for (auto [key, field] : {std::pair<std::string_view, bool*>{"cropMarks", &out.cropMarks},
                              {"bleedMarks", &out.bleedMarks},
                              {"cmyk", &out.cmyk}}) {
        if (auto r = read_switch(command, params, key, *field); !r) return fail(r.error());
    }
    return out;
}

EngineResult<model::ExportSetting> export_setting_from_params(std::string_view command,
                                                              const json::Json& params,
                                                              const model::ExportSetting& base) {
    model::ExportSetting out = base;
    auto size = export_size_param(command, params);
    if (!size) return fail(size.error());
    // The first star opens the result and the second the optional; without a given size the base's
    // size stays.
    if (*size) out.size = **size;
    if (auto suffix = text_param(params, "suffix")) out.suffix = clean_suffix(*suffix);
    if (const json::Json* v = param_value(params, "format"); v != nullptr && !v->is_null()) {
        std::optional<model::ExportFormat> format;
        // A format that is not a string leaves `format` empty and so gets the same message as an
        // unknown name.
        if (v->is_string()) format = model::export_format_from_name(v->get_ref<const std::string&>());
        if (!format) return invalid_params(command, "format: png|jpg|svg|pdf|webp");
        out.format = *format;
    }
    // `out.print` still equals the base's print settings here, so print keys that are not given
    // keep their base values.
    auto print = print_settings_param(command, params, out.print);
    if (!print) return fail(print.error());
    out.print = *print;
    for (auto [key, field] : {std::pair<std::string_view, bool*>{"contentsOnly", &out.contentsOnly},
                              {"includeBoundingBox", &out.includeBoundingBox},
                              {"svgOutlineText", &out.svgOutlineText},
                              {"svgIdAttribute", &out.svgIdAttribute},
                              {"svgSimplifyStroke", &out.svgSimplifyStroke}}) {
        if (auto r = read_switch(command, params, key, *field); !r) return fail(r.error());
    }
    return out;
}

std::string file_name_part_clean(std::string_view text) {
    std::string out;
    std::size_t count = 0;
    for (char32_t c : base::decode_utf8(text)) {
        // The count is compared before it goes up, so exactly 200 characters are handled and the
        // next one ends the loop. Replaced characters count too, since each still yields one '_'.
        if (count++ == 200) break;
        // Control characters become '_' here, whereas clean_suffix drops them.
        bool bad = c < 32 || (c >= 127 && c <= 159);
        switch (c) {
            case U'/':
            case U'\\':
            case U':':
            case U'*':
            case U'?':
            case U'"':
            case U'<':
            case U'>':
            case U'|':
                bad = true;
                break;
            default:
                break;
        }
        if (bad) {
            out += '_';
        } else {
            base::append_utf8(out, c);
        }
    }
    return out;
}

// Splits at '/' before cleaning, as cleaning would turn the slashes into '_' and lose the split.
// "icons/ home. /" gives the pieces "icons", " home. " and "", and the result is "icons" and
// "home". A name with nothing usable, such as "//", gives an empty list, so callers need a
// fallback name.
std::vector<std::string> export_name_parts(std::string_view name) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // `start` may equal the size after a trailing slash; substr accepts that and gives an empty
    // piece, which is then dropped.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view piece =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        const std::string part = file_name_part_clean(piece);
        std::string_view kept = base::trim_white_space(part);
        // Trailing dots go after the trimming, so the pieces "." and ".." end up empty and never
        // become a part of the path. Leading dots stay: ".config" is kept whole.
        while (!kept.empty() && kept.back() == '.')
            kept.remove_suffix(1);
        if (!kept.empty()) out.emplace_back(kept);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return out;
}

}  // namespace brendosta::engine
