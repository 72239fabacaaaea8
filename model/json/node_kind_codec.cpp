/*
 * Reads and writes the part of a layer that depends on its kind: the `type` tag and the body keys
 * beside it. For reading, a kind with a body has a codec for its fields, and one variant list
 * joins each tag to its codec; the entry points for trees, buffered values, text and kept entries
 * go through that list. Writing does not use the field tables: one switch fills a value tree and
 * another streams text, both choosing by the variant's index. A change to a kind's keys therefore
 * has to be made in its field table and in both switches.
 */
#include "model/json/node_kind_codec.h"

#include <string>
#include <utility>

#include "json/name_table.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/tagged.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/colour_codec.h"
#include "model/json/enums.h"
#include "model/json/flow_codec.h"
#include "model/json/layout_codec.h"
#include "model/json/prop_def_codec.h"
#include "model/json/prop_value_codec.h"
#include "model/json/text_codec.h"
#include "model/json/vector_network_codec.h"

namespace brendosta::model::json {

namespace {

using BoolOpCodec = UnitEnumCodec<BoolOp, kBoolOpTable>;

// No key is marked required, so a page holding just its `type` can be read; the keys it lacks keep
// the values of defaults().
struct PageBody : RecordCodec<PageBody, Page> {
    static constexpr FieldDesc kFields[] = {
        field<&Page::background, ColorCodec>("background"),
        field<&Page::flows, FlowListCodec>("flows"),
        field<&Page::prototype, PrototypeSettingsCodec>("prototype"),
        field<&Page::guides, ListCodec<GuideCodec>>("guides"),
    };
    static constexpr RecordDesc kRecord{"struct variant NodeKind::Page", kFields};
    // Sets the grey canvas by hand, because the colour for a missing `background` is a rule of the
    // JSON form and is not left to what a plain Page holds.
    static Page defaults() {
        Page p;
        p.background = kDefaultPageBackground;
        return p;
    }
};

struct SectionBody : RecordCodec<SectionBody, Section> {
    static constexpr FieldDesc kFields[] = {
        field<&Section::contents_hidden, BoolCodec>("contents_hidden"),
    };
    static constexpr RecordDesc kRecord{"struct variant NodeKind::Section", kFields};
};

// A body without keys is a whole ellipse: start 0, sweep 6.283185307179586 and inner 0. The text
// writer falls back to the same three numbers, so the two places must change together.
struct EllipseBody : RecordCodec<EllipseBody, Ellipse> {
    static constexpr FieldDesc kFields[] = {
        field<&Ellipse::start, F64Codec>("start"),
        field<&Ellipse::sweep, F64Codec>("sweep"),
        field<&Ellipse::inner, F64Codec>("inner"),
    };
    static constexpr RecordDesc kRecord{"struct variant NodeKind::Ellipse", kFields};
    static Ellipse defaults() { return Ellipse{0, kFullSweep, 0}; }
};

// `count` has no default: a polygon without it is an error and not a shape with some assumed
// number of sides.
struct PolygonBody : RecordCodec<PolygonBody, Polygon> {
    static constexpr FieldDesc kFields[] = {
        field<&Polygon::count, U32Codec>("count", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant NodeKind::Polygon", kFields};
};

// Both keys are required, so the writers below put out both whatever their values are.
struct StarBody : RecordCodec<StarBody, Star> {
    static constexpr FieldDesc kFields[] = {
        field<&Star::count, U32Codec>("count", Presence::Required),
        field<&Star::inner_ratio, F64Codec>("inner_ratio", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant NodeKind::Star", kFields};
};

struct VectorBody : RecordCodec<VectorBody, Vector> {
    static constexpr FieldDesc kFields[] = {
        field<&Vector::network, VectorNetworkCodec>("network", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant NodeKind::Vector", kFields};
};

struct BooleanOpBody : RecordCodec<BooleanOpBody, BooleanOp> {
    static constexpr FieldDesc kFields[] = {
        field<&BooleanOp::op, BoolOpCodec>("op", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant NodeKind::BooleanOp", kFields};
};

// Neither key is required, so a component without a description or props is read with the values
// Component starts with.
struct ComponentBody : RecordCodec<ComponentBody, Component> {
    static constexpr FieldDesc kFields[] = {
        field<&Component::description, TextCodec>("description"),
        field<&Component::props, PropDefMapCodec>("props"),
    };
    static constexpr RecordDesc kRecord{"struct variant NodeKind::Component", kFields};
};

struct ComponentSetBody : RecordCodec<ComponentSetBody, ComponentSet> {
    static constexpr FieldDesc kFields[] = {
        field<&ComponentSet::description, TextCodec>("description"),
    };
    static constexpr RecordDesc kRecord{"struct variant NodeKind::ComponentSet", kFields};
};

// `component` is required, since an instance means nothing without the id it refers to, while
// `props` may be missing.
struct InstanceBody : RecordCodec<InstanceBody, Instance> {
    static constexpr FieldDesc kFields[] = {
        field<&Instance::component, U64Codec>("component", Presence::Required),
        field<&Instance::props, TextMapCodec<PropValueCodec, std::map<std::string, PropValue>>>("props"),
    };
    static constexpr RecordDesc kRecord{"struct variant NodeKind::Instance", kFields};
};

// A text layer's body is its TextData.
struct TextBody {
    using Value = Text;
    static CodecResult<Text> from_value(const Json& v) { return wrap(TextDataCodec::from_value(v)); }
    static CodecResult<Text> from_buffered(const BufferedValue& v) {
        return wrap(TextDataCodec::from_buffered(v));
    }
    static CodecResult<Text> from_text(TextReader& r) { return wrap(TextDataCodec::from_text(r)); }

  private:
    // Passes a TextData failure on unchanged, so an error in a text layer is worded by
    // TextDataCodec; a success is moved into the Text that the variant holds.
    static CodecResult<Text> wrap(CodecResult<TextData>&& d) {
        if (!d) return CodecFailure(std::move(d.error()));
        return Text(std::move(*d));
    }
};

// A text layer's body straight from the text: its TextData fields beside the layer's own.
constexpr BodyStream kTextStream{true, &kTextDataRecord,
                                 [](void* kind) -> void* {
                                     // The stream machinery passes the target as void*, so this
                                     // cast is right only while the stream is used with a
                                     // NodeKind, as text_variant() does.
                                     auto& k = *static_cast<NodeKind*>(kind);
                                     // Replaces whatever kind was held with an empty text body, so
                                     // that fields missing from the text do not keep values from
                                     // an earlier kind.
                                     k.emplace<Text>(Text(TextData{}));
                                     // Returns the address of the TextData inside the Text, not of
                                     // the Text itself, because kTextDataRecord describes
                                     // TextData's members. The address holds only until another
                                     // alternative is put into the variant.
                                     return &*std::get<Text>(k);
                                 },
                                 nullptr};

// Starts from the plain variant, which reads the body from buffered entries, and adds the direct
// stream. The 10 must stay the index of Text in NodeKind.
constexpr VariantBody<NodeKind> text_variant() {
    auto out = body_variant<NodeKind, 10, TextBody>("Text");
    out.stream = kTextStream;
    return out;
}

// Ties each tag name to the way its body is read. Kinds without a body are unit variants and need
// no codec.
struct NodeKindTagged : TaggedCodec<NodeKindTagged, NodeKind> {
    static constexpr std::string_view kTypeName = "NodeKind";
    static constexpr TaggedDesc kTagged{"type", &kNodeKindTable, "internally tagged enum NodeKind"};
    // The order is that of NodeKind's alternatives and the number in each entry is its position:
    // Page 0, Section 3, Text 10, Slice 15. A kind put in the middle shifts the numbers after it,
    // here and in the case labels of both writers.
    static constexpr VariantBody<NodeKind> kVariants[] = {
        streamed_variant<NodeKind, 0, PageBody>("Page"),
        unit_variant<NodeKind>("Frame"),
        unit_variant<NodeKind>("Group"),
        streamed_variant<NodeKind, 3, SectionBody>("Section"),
        unit_variant<NodeKind>("Rectangle"),
        streamed_variant<NodeKind, 5, EllipseBody>("Ellipse"),
        streamed_variant<NodeKind, 6, PolygonBody>("Polygon"),
        streamed_variant<NodeKind, 7, StarBody>("Star"),
        unit_variant<NodeKind>("Line"),
        streamed_variant<NodeKind, 9, VectorBody>("Vector"),
        text_variant(),
        streamed_variant<NodeKind, 11, BooleanOpBody>("BooleanOp"),
        streamed_variant<NodeKind, 12, ComponentBody>("Component"),
        streamed_variant<NodeKind, 13, ComponentSetBody>("ComponentSet"),
        streamed_variant<NodeKind, 14, InstanceBody>("Instance"),
        unit_variant<NodeKind>("Slice"),
    };
};

// A free value copied into a tree within the nesting bound; past it (never from a value this codec
// read) null.
Json copy_value(const Json& v) {
    // The copy goes through the buffered form and back. Either step can fail, and both failures
    // end as null, so the caller gets no error to handle.
    auto content = content_from_json_value(v);
    if (!content) return Json(nullptr);
    auto out = json_value_from_content(*content);
    return out ? std::move(*out) : Json(nullptr);
}

}  // namespace

// Starts from an array, so an empty list is written as [] and not as null.
Json guides_to_value(const std::vector<Guide>& guides) {
    Json out = Json::array();
    for (const auto& g : guides)
        out.push_back(guide_to_value(g));
    return out;
}

CodecResult<NodeKind> NodeKindCodec::from_value(const Json& v) {
    return NodeKindTagged::from_value(v);
}
CodecResult<NodeKind> NodeKindCodec::from_buffered(const BufferedValue& v) {
    return NodeKindTagged::from_buffered(v);
}
CodecResult<NodeKind> NodeKindCodec::from_text(TextReader& r) {
    return NodeKindTagged::from_text(r);
}
// The entries are moved out of `kept`, so the caller has to take what it needs from them
// beforehand.
CodecResult<NodeKind> NodeKindCodec::from_kept(BufferedValue::Map&& kept) {
    return NodeKindTagged::from_kept(std::move(kept));
}
FlatKind NodeKindCodec::flat_kind() {
    return NodeKindTagged::flat_kind();
}

// Adds to an object that may already hold the layer's own keys. Assigning a key replaces an entry
// of that name, so a page's `guides` set earlier would be lost; unlike the text writer, this one
// takes no further guides, and a caller that has some must append them afterwards.
void node_kind_into_object(Json& o, const NodeKind& kind) {
    // The name is looked up by the variant's index, so kNodeKindNames has to follow the order of
    // the alternatives.
    o["type"] = std::string(kNodeKindNames[kind.index()]);
    switch (kind.index()) {
        case 0: {
            const auto& p = std::get<Page>(kind);
            o["background"] = color_to_value(p.background);
            o["flows"] = flow_list_to_value(p.flows);
            o["prototype"] = prototype_settings_to_value(*p.prototype);
            o["guides"] = guides_to_value(p.guides);
            break;
        }
        case 3:
            o["contents_hidden"] = std::get<Section>(kind).contents_hidden;
            break;
        case 5: {
            const auto& e = std::get<Ellipse>(kind);
            o["start"] = json_f64(e.start);
            o["sweep"] = json_f64(e.sweep);
            o["inner"] = json_f64(e.inner);
            break;
        }
        case 6:
            o["count"] = json_uint(std::get<Polygon>(kind).count);
            break;
        case 7: {
            const auto& s = std::get<Star>(kind);
            o["count"] = json_uint(s.count);
            o["inner_ratio"] = json_f64(s.inner_ratio);
            break;
        }
        case 9:
            o["network"] = vector_network_to_value(std::get<Vector>(kind).network);
            break;
        case 10:
            // The text fields go straight into `o`, beside `type`, and not into an object of their
            // own.
            text_data_into_object(o, *std::get<Text>(kind));
            break;
        case 11:
            o["op"] = std::string(base::name_of(std::get<BooleanOp>(kind).op));
            break;
        case 12: {
            const auto& c = std::get<Component>(kind);
            o["description"] = c.description;
            o["props"] = prop_defs_to_value(c.props);
            break;
        }
        case 13:
            o["description"] = std::get<ComponentSet>(kind).description;
            break;
        case 14: {
            const auto& i = std::get<Instance>(kind);
            o["component"] = json_uint(i.component);
            // The props do get an object of their own, so a prop named `type` cannot collide with
            // the tag.
            Json props = Json::object();
            // A value nested past the bound becomes null, but its name stays in the object.
            for (const auto& [name, value] : i.props)
                props[name] = copy_value(value.get());
            o["props"] = std::move(props);
            break;
        }
        // Frame, Group, Rectangle, Line and Slice (1, 2, 4, 8 and 15) have no body and end with
        // `type` alone. A new kind with a body also lands here, without an error, until it gets a
        // case.
        default:
            break;
    }
}

Json node_kind_to_value(const NodeKind& kind) {
    Json out = Json::object();
    node_kind_into_object(out, kind);
    return out;
}

// Writes into an object the caller has opened and must close, since the layer's own keys share it.
// `more_page_guides` is looked at for a page alone; with another kind it is ignored.
void serialize_node_kind(JsonObject& o, const NodeKind& kind, std::span<const Guide> more_page_guides) {
    o.field("type", kNodeKindNames[kind.index()]);
    switch (kind.index()) {
        case 0: {
            const auto& p = std::get<Page>(kind);
            write_color(o.key("background"), p.background);
            serialize_flow_list(o.key("flows"), p.flows);
            serialize_prototype_settings(o.key("prototype"), *p.prototype);
            // Both lists go into one array, so the key appears once. With two guides in the body
            // and one from the layer the array has three elements, the body's first, and reading
            // it back puts all three into the body's list.
            JsonArray guides = o.key("guides").array();
            for (const auto& g : p.guides)
                serialize_guide(guides.element(), g);
            for (const auto& g : more_page_guides)
                serialize_guide(guides.element(), g);
            guides.end();
            break;
        }
        case 3:
            o.field("contents_hidden", std::get<Section>(kind).contents_hidden);
            break;
        case 5: {
            const auto& e = std::get<Ellipse>(kind);
            // The last argument is what a non-finite number is written as. A NaN sweep thus
            // becomes a full turn, the same as a missing `sweep` when read.
            o.field("start", e.start, 0.0);
            o.field("sweep", e.sweep, kFullSweep);
            o.field("inner", e.inner, 0.0);
            break;
        }
        case 6:
            o.field("count", std::get<Polygon>(kind).count);
            break;
        case 7: {
            const auto& s = std::get<Star>(kind);
            o.field("count", s.count);
            // The key is required on reading, so a non-finite ratio is written as 0 and the star
            // can still be read back.
            o.field("inner_ratio", s.inner_ratio, 0.0);
            break;
        }
        case 9:
            serialize_vector_network(o.key("network"), std::get<Vector>(kind).network);
            break;
        case 10:
            serialize_text_data_fields(o, *std::get<Text>(kind));
            break;
        case 11:
            o.field("op", std::get<BooleanOp>(kind).op);
            break;
        case 12: {
            const auto& c = std::get<Component>(kind);
            o.field("description", c.description);
            serialize_prop_defs(o.key("props"), c.props);
            break;
        }
        case 13:
            o.field("description", std::get<ComponentSet>(kind).description);
            break;
        case 14: {
            const auto& i = std::get<Instance>(kind);
            o.field("component", i.component);
            // Each value is streamed from where it lies, without the copy that the tree writer
            // makes. `props` must be ended before the layer's object goes on.
            JsonObject props = o.key("props").object();
            for (const auto& [name, value] : i.props)
                props.key(name).free_value(value.get());
            props.end();
            break;
        }
        // The kinds without a body, as in node_kind_into_object; a case added there is needed here
        // too.
        default:
            break;
    }
}

}  // namespace brendosta::model::json
