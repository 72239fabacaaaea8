/*
 * Reads and writes the five kinds of property definition. Reading is table driven: PropDefTagged
 * picks a row of kVariants by the tag, and the row's record reads the fields into that
 * alternative. Writing is by hand, once as a value tree and once as compact text, and both writers
 * take the tag from kPropDefNames by the variant's index. The alternatives of PropDef, the rows of
 * kVariants and the name table must therefore stay in one order, and a new field has to be added
 * to its record and to both writers.
 */
#include "model/json/prop_def_codec.h"

#include <utility>

#include "json/record.h"
#include "json/scalars.h"
#include "json/tagged.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/enums.h"

namespace brendosta::model::json {

namespace {

using NodeIdList = ListCodec<U64Codec>;

struct BooleanRecord : RecordCodec<BooleanRecord, PropBoolean> {
    static constexpr FieldDesc kFields[] = {
        field<&PropBoolean::default_, BoolCodec>("default", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant PropDef::Boolean", kFields};
};

struct TextRecord : RecordCodec<TextRecord, PropText> {
    static constexpr FieldDesc kFields[] = {
        field<&PropText::default_, TextCodec>("default", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant PropDef::Text", kFields};
};

// `preferred` is not required because both writers leave it out when the list is empty; requiring
// it would refuse their own output.
struct InstanceSwapRecord : RecordCodec<InstanceSwapRecord, PropInstanceSwap> {
    static constexpr FieldDesc kFields[] = {
        field<&PropInstanceSwap::default_, U64Codec>("default", Presence::Required),
        field<&PropInstanceSwap::preferred, NodeIdList>("preferred"),
    };
    static constexpr RecordDesc kRecord{"struct variant PropDef::InstanceSwap", kFields};
};

// The order of the fields is also their order in the array form, as in ["variant", ["S", "M"],
// "S"], so swapping the two rows would change what such input means.
struct VariantRecord : RecordCodec<VariantRecord, PropVariant> {
    static constexpr FieldDesc kFields[] = {
        field<&PropVariant::options, ListCodec<TextCodec>>("options", Presence::Required),
        field<&PropVariant::default_, TextCodec>("default", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant PropDef::Variant", kFields};
};

// With no required field, an object holding only the tag reads as a slot with its list left at the
// default.
struct SlotRecord : RecordCodec<SlotRecord, PropSlot> {
    static constexpr FieldDesc kFields[] = {
        field<&PropSlot::preferred, NodeIdList>("preferred"),
    };
    static constexpr RecordDesc kRecord{"struct variant PropDef::Slot", kFields};
};

struct PropDefTagged : TaggedCodec<PropDefTagged, PropDef> {
    static constexpr std::string_view kTypeName = "PropDef";
    static constexpr TaggedDesc kTagged{"type", &kPropDefTable, "internally tagged enum PropDef"};
    // The number in each row is the index of the PropDef alternative it builds, the same index the
    // writers get from d.index().
    static constexpr VariantBody<PropDef> kVariants[] = {
        body_variant<PropDef, 0, BooleanRecord>("Boolean"),
        body_variant<PropDef, 1, TextRecord>("Text"),
        body_variant<PropDef, 2, InstanceSwapRecord>("InstanceSwap"),
        body_variant<PropDef, 3, VariantRecord>("Variant"),
        body_variant<PropDef, 4, SlotRecord>("Slot"),
    };
};

using PropDefMap = TextMapCodec<PropDefCodec, PropDefMapCodec::Value>;

// Starting from Json::array() makes an empty list come out as [] and not as null.
Json ids_to_value(const std::vector<NodeId>& ids) {
    Json out = Json::array();
    for (auto id : ids)
        out.push_back(json_uint(id));
    return out;
}

}  // namespace

CodecResult<PropDef> PropDefCodec::from_value(const Json& v) {
    return PropDefTagged::from_value(v);
}
CodecResult<PropDef> PropDefCodec::from_buffered(const BufferedValue& v) {
    return PropDefTagged::from_buffered(v);
}
CodecResult<PropDef> PropDefCodec::from_text(TextReader& r) {
    return PropDefTagged::from_text(r);
}

// The map reader takes its entries through PropDefCodec, so a definition inside `props` follows
// the same rules as one read alone.
auto PropDefMapCodec::from_value(const Json& v) -> CodecResult<Value> {
    return PropDefMap::from_value(v);
}
auto PropDefMapCodec::from_buffered(const BufferedValue& v) -> CodecResult<Value> {
    return PropDefMap::from_buffered(v);
}
auto PropDefMapCodec::from_text(TextReader& r) -> CodecResult<Value> {
    return PropDefMap::from_text(r);
}

Json prop_def_to_value(const PropDef& d) {
    Json out = Json::object();
    // The index is the lookup key, so d must hold an alternative; a variant left valueless by an
    // exception has no valid index.
    out["type"] = std::string(kPropDefNames[d.index()]);
    if (const auto* b = std::get_if<PropBoolean>(&d)) {
        out["default"] = b->default_;
    } else if (const auto* t = std::get_if<PropText>(&d)) {
        out["default"] = t->default_;
    } else if (const auto* s = std::get_if<PropInstanceSwap>(&d)) {
        out["default"] = json_uint(s->default_);
        if (!s->preferred.empty()) out["preferred"] = ids_to_value(s->preferred);
    } else if (const auto* v = std::get_if<PropVariant>(&d)) {
        // Set before the loop: with no options the loop body never runs, and the key, which
        // VariantRecord requires, would be missing.
        out["options"] = Json::array();
        for (const auto& o : v->options)
            out["options"].push_back(o);
        out["default"] = v->default_;
    } else if (const auto* slot = std::get_if<PropSlot>(&d)) {
        out["preferred"] = ids_to_value(slot->preferred);
    }
    return out;
}

Json prop_defs_to_value(const std::map<std::string, PropDef>& defs) {
    Json out = Json::object();
    for (const auto& [name, def] : defs)
        out[name] = prop_def_to_value(def);
    return out;
}

// Mirrors prop_def_to_value branch by branch. An instance swap with default 7 and no preferred ids
// has index 2, skips the list and gives {"type":"instanceSwap","default":7}.
void serialize_prop_def(JsonWriter& w, const PropDef& d) {
    JsonObject o = w.object();
    o.field("type", kPropDefNames[d.index()]);
    if (const auto* b = std::get_if<PropBoolean>(&d)) {
        o.field("default", b->default_);
    } else if (const auto* t = std::get_if<PropText>(&d)) {
        o.field("default", t->default_);
    } else if (const auto* s = std::get_if<PropInstanceSwap>(&d)) {
        o.field("default", s->default_);
        if (!s->preferred.empty()) o.key("preferred").list(s->preferred);
    } else if (const auto* v = std::get_if<PropVariant>(&d)) {
        o.key("options").list(v->options);
        o.field("default", v->default_);
    } else if (const auto* slot = std::get_if<PropSlot>(&d)) {
        o.key("preferred").list(slot->preferred);
    }
    // Closes the object, so it has to follow the fields of whichever branch ran.
    o.end();
}

// The std::map is walked in sorted name order, so equal maps give the same text whatever order
// their entries were added in. Each definition is written whole, its object closed, before the
// next key is opened.
void serialize_prop_defs(JsonWriter& w, const std::map<std::string, PropDef>& defs) {
    JsonObject o = w.object();
    for (const auto& [name, def] : defs)
        serialize_prop_def(o.key(name), def);
    o.end();
}

}  // namespace brendosta::model::json
