// Small texts from outside: numbers, base64, node ids and colours, also as typed into a paint row or the
// colour picker's fields. Each that reads writes back to text that reads back the same value; a colour
// field gives nothing or four channels in 0..1.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/base64.h"
#include "base/number_text.h"
#include "engine/params/paint_params.h"
#include "fuzz/fuzz_check.h"
#include "model/colour.h"
#include "model/document.h"
#include "ui/panels/color_picker/color_values.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/properties/paint_row.h"

using namespace brendosta;

namespace {

template <class F>
bool same_float(F a, F b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Tries the one text as each number type independently. What must survive is the parsed value, not
// the text, since several texts can name one number. Infinities and NaN are left out of the round
// trip.
void numbers(std::string_view text) {
    if (auto d = base::parse_f64(text)) {
        if (std::isfinite(*d)) {
            auto p = base::parse_f64(base::format_positional(*d));
            FUZZ_CHECK(p && same_float(*p, *d), "positional f64 text reads back");
            auto e = base::parse_f64(base::format_exponent(*d));
            FUZZ_CHECK(e && same_float(*e, *d), "exponent f64 text reads back");
        }
    }
    if (auto f = base::parse_f32(text)) {
        if (std::isfinite(*f)) {
            auto p = base::parse_f32(base::format_positional(*f));
            FUZZ_CHECK(p && same_float(*p, *f), "positional f32 text reads back");
        }
    }
    if (auto i = base::parse_i64(text)) {
        // Comparing the result itself with the value covers both failures: a text that no longer
        // parses gives an empty result, which equals no number.
        FUZZ_CHECK(base::parse_i64(base::format_int(*i)) == *i, "i64 text reads back");
    }
    // Reaches values the signed branch cannot hold, such as 18446744073709551615.
    if (auto u = base::parse_u64(text)) {
        FUZZ_CHECK(base::parse_u64(base::format_uint(*u)) == *u, "u64 text reads back");
    }
}

// Uses the input in two roles: first as raw bytes to encode, which has to work for any input, then
// as base64 to decode, which may be refused.
void base64(std::string_view text) {
    FUZZ_CHECK(base::base64_decode(base::base64_encode(text)) == std::string(text), "bytes survive base64");
    if (auto bytes = base::base64_decode(text)) {
        FUZZ_CHECK(bytes->size() <= text.size(), "decoding never grows");
        // Compares the decoded bytes and not the text, so an input that is not spelled as the
        // encoder would spell it can still pass.
        FUZZ_CHECK(base::base64_decode(base::base64_encode(*bytes)) == *bytes, "decoded bytes encode back");
    }
}

void node_ids(std::string_view text) {
    if (auto id = model::parse_node_id(text)) {
        FUZZ_CHECK(model::parse_node_id(base::format_uint(*id)) == *id, "an id's digits read back");
        // For an input that reads as 12, both "12" and "7:12" have to give 12.
        FUZZ_CHECK(model::parse_node_id("7:" + base::format_uint(*id)) == *id,
                   "only the part after ':' counts");
    }
}

void colours(std::string_view text) {
    // Three parsers see the same text, and one that refuses it is skipped. Any colour that comes
    // out has to survive being written as hex, whichever parser gave it.
    for (auto colour :
         {model::hex_to_color(text), model::parse_hex_or_css_color(text), model::parse_colour(text)}) {
        if (!colour) continue;
        auto back = model::hex_to_color(model::color_to_hex(*colour));
        FUZZ_CHECK(back.has_value(), "hex text of a colour reads back");
        // Hex has two digits per channel, so the float is not kept exactly: 0.5 is 127.5 of 255,
        // which falls between two bytes. Both sides are therefore reduced to 8 bits before they
        // are compared.
        FUZZ_CHECK(model::color_to_rgba8(*back) == model::color_to_rgba8(*colour),
                   "hex text keeps the 8-bit colour");
    }
    // A paint row's colour field sends a colour that reads back, or nothing.
    if (auto sent = ui::paint_color_text(text)) {
        FUZZ_CHECK(model::hex_to_color(*sent).has_value(), "a paint row sends a colour that reads back");
        FUZZ_CHECK(sent->size() == 7 || sent->size() == 9, "a paint row sends #RRGGBB or #RRGGBBAA");
    }
    // Its opacity field sends a number within 0..1, or null.
    const ui::FieldChange typed = ui::parse_field_input(text, std::nullopt, "%", 50.0);
    if (const auto set = ui::absolute_change(typed)) {
        const json::Json sent = ui::paint_opacity_value(set->value);
        // The order of the tests matters: null is accepted first, and the value is read as a
        // double only once it is known to be a number.
        FUZZ_CHECK(sent.is_null() || (sent.is_number() && sent.get<double>() >= 0 && sent.get<double>() <= 1),
                   "a paint row's opacity is within 0..1");
    }
}

// The finite test is needed beside the range test, because NaN is neither below 0 nor above 1 and
// would otherwise pass.
bool unit_colour(const model::Color& c) {
    for (float v : {c.r, c.g, c.b, c.a})
        if (!std::isfinite(v) || v < 0 || v > 1) return false;
    return true;
}

// The colour picker's value fields and the page background's colour: nothing, or four channels in 0..1.
void picker_fields(std::string_view text) {
    // A starting colour already within 0..1, so a channel out of range can only come from the
    // field under test.
    const model::Color current{0.25f, 0.5f, 0.75f, 0.5f};
    if (auto c = ui::hex_field_colour(text, current))
        FUZZ_CHECK(unit_colour(*c), "a hex field gives a unit colour");
    if (auto c = ui::css_field_colour(text)) FUZZ_CHECK(unit_colour(*c), "a CSS field gives a unit colour");
    const ui::FieldChange typed = ui::parse_field_input(text, std::string(), "", 10.0);
    if (const auto set = ui::absolute_change(typed)) {
        // The typed number goes unchanged to every channel of each colour model, whatever range
        // that channel has. A typed 400 is tried as red, as a hue and as a saturation, and each
        // function has to bring its result into 0..1 by itself.
        for (int channel = 0; channel < 3; ++channel) {
            FUZZ_CHECK(unit_colour(ui::rgb_field_colour(current, channel, set->value)),
                       "an RGB field gives a unit colour");
            FUZZ_CHECK(unit_colour(ui::hsx_field_colour(ui::ColorModel::hsl, current, channel, set->value)),
                       "an HSL field gives a unit colour");
            FUZZ_CHECK(unit_colour(ui::hsx_field_colour(ui::ColorModel::hsb, current, channel, set->value)),
                       "an HSB field gives a unit colour");
        }
        FUZZ_CHECK(unit_colour(ui::alpha_field_colour(current, set->value)),
                   "the alpha field gives a unit colour");
    }
    if (auto c = engine::color_value(json::Json(std::string(text))))
        FUZZ_CHECK(unit_colour(*c), "a page background colour is a unit colour");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is no group to pick, and `size - 1` below would wrap round to a
    // huge length.
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The first byte modulo 5 picks the group and is not part of the text. The character "0" is
    // 48, and 48 % 5 is 3, so the input "0#fff" tries "#fff" as a colour. A single byte gives its
    // group an empty text.
    switch (data[0] % 5) {
        case 0:
            numbers(text);
            break;
        case 1:
            base64(text);
            break;
        case 2:
            node_ids(text);
            break;
        case 3:
            colours(text);
            break;
        default:
            picker_fields(text);
            break;
    }
    return 0;
}
