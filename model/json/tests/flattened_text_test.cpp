// Records with a flattened kind (effects, paints, layers) read straight from text must give what reading
// the same text through captured buffered content gives: the same value, or an error with the same
// message. The cases sit where the rules of text and of buffered content part.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "json/text_reader.h"
#include "json/writer.h"
#include "model/json/effect_codec.h"
#include "model/json/node_codec.h"
#include "model/json/paint_codec.h"

namespace brendosta::model::json {
namespace {

// "ok " and the record written back, or the error's message without its position.
template <class T, auto Write>
std::string outcome(const CodecResult<T>& r) {
    if (!r) return r.error().message;
    std::string out = "ok ";
    JsonWriter w(out);
    Write(w, *r);
    return out;
}

template <Codec C, auto Write>
void expect_same_both_ways(std::string_view text) {
    TextReader direct(text);
    auto from_text = C::from_text(direct);
    if (from_text) {
        if (auto f = direct.finish(); !f) from_text = CodecFailure(f.error());
    }
    TextReader capture(text);
    auto content = capture.read_content();
    const std::string captured =
        content ? outcome<typename C::Value, Write>(C::from_buffered(*content)) : content.error().message;
    EXPECT_EQ((outcome<typename C::Value, Write>(from_text)), captured) << text;
}

// Rounded once to 32 bits this decimal is just above 1; rounded through 64 bits it is 1.
#define NEAR_ONE "1.0000000596046447753906250001"

TEST(FlattenedText, EffectsAsFromBufferedContent) {
    const char* const cases[] = {
        // The writer's form.
        R"({"type":"dropShadow","color":{"r":0.0,"g":0.0,"b":0.0,"a":0.25},"offset":[0.0,4.0],"radius":4.0,)"
        R"("spread":0.0,"blend":"normal","show_behind":false,"visible":true})",
        // A 32-bit number inside the body follows buffered content.
        R"({"type":"noise","opacity":)" NEAR_ONE "}",
        // The tag after a body key, or given by index.
        R"({"radius":3,"type":"layerBlur"})",
        R"({"type":2,"radius":3})",
        R"({"type":"layerBlur","startRadius":2})",
        // Other keys are checked as buffered content checks them.
        R"({"type":"dropShadow","x":"\udc00"})",
        R"({"type":"layerBlur","x":[1e999]})",
        R"({"type":"dropShadow","color":{"r":0,"g":0,"b":0,"z":"\udc00"}})",
        // Faults of the body.
        R"({"type":"layerBlur","radius":1,"radius":2})",
        R"({"type":"layerBlur","radius":"wide"})",
        R"({"type":"dropShadow","color":{"r":2,"g":-1,"b":0.5}})",
        R"({"type":"dropShadow","color":{"r":0,"g":0}})",
        R"({"type":"dropShadow","type":"innerShadow"})",
        R"({"type":"sparkle"})",
        R"({"radius":1})",
    };
    for (const char* text : cases)
        expect_same_both_ways<EffectCodec, write_effect>(text);
}

TEST(FlattenedText, PaintsAsFromBufferedContent) {
    const char* const cases[] = {
        R"({"type":"solid","color":{"r":0.9,"g":0.2,"b":0.2,"a":1.0},"opacity":1.0,"visible":true,"blend":"normal"})",
        R"({"type":"gradient","kind":"linear","stops":[{"position":)" NEAR_ONE
        R"(,"color":{"r":0.2,"g":0.5,"b":1.0,"a":1.0}}],"from":[0.0,0.5],"to":[1.0,0.5],"width":[0.0,1.0]})",
        R"({"type":"image","image":"ab","filters":{"exposure":)" NEAR_ONE "}}",
        R"({"color":{"r":1,"g":1,"b":1},"type":"solid"})",
        R"({"type":"solid","color":[1,0,0]})",
        R"({"type":"solid","color":"#ff0000"})",
        R"({"type":"solid","color":{"r":1,"g":0,"b":0},"color":{"r":0,"g":0,"b":0}})",
        R"({"type":"gradient","kind":"linear"})",
    };
    for (const char* text : cases)
        expect_same_both_ways<PaintCodec, write_paint>(text);
}

TEST(FlattenedText, LayersAsFromBufferedContent) {
    const char* const cases[] = {
        R"({"id":3,"name":"T","type":"text","characters":"hi","style":{"fills":[{"type":"solid",)"
        R"("color":{"r":1,"g":0,"b":0},"opacity":)" NEAR_ONE R"(}]},"width":10.0,"height":10.0})",
        R"({"id":3,"name":"T","characters":"late tag","type":"text","width":1.0,"height":1.0})",
        R"({"id":4,"name":"V","type":"vector","network":{"vertices":[{"x":0.0,"y":0.0}],"segments":[]},)"
        R"("width":1.0,"height":1.0})",
        R"({"id":5,"name":"E","type":"ellipse","sweep":1.5,"width":1.0,"height":1.0})",
        R"({"id":6,"name":"R","type":4,"width":1.0,"height":1.0})",
        R"({"id":7,"name":"F","type":"frame","anything":{"deep":[1,2,{"x":null}]},"width":1.0,"height":1.0})",
        R"({"id":8,"name":"S","type":"star","count":5,"width":1.0,"height":1.0})",
        R"({"id":9,"name":"P","type":"page","guides":[{"vertical":true,"offset":3.0}],"width":0.0,"height":0.0})",
        R"({"id":10,"name":"T","type":"text","characters":"a","characters":"b","width":1.0,"height":1.0})",
        R"({"id":11,"name":"F","type":"frame","width":1.0})",
        // Pages, components and instances: bodies holding lists, maps and free values.
        R"({"id":12,"name":"P","type":"page","background":{"r":1,"g":1,"b":1},"flows":[],"guides":[],)"
        R"("width":0.0,"height":0.0})",
        R"({"id":13,"name":"P","type":"page","background":null,"width":0.0,"height":0.0})",
        R"({"id":14,"name":"C","type":"component","description":"d","props":{"on":{"type":4}},)"
        R"("width":1.0,"height":1.0})",
        R"({"id":15,"name":"C","props":{},"type":"component","width":1.0,"height":1.0})",
        R"({"id":16,"name":"I","type":"instance","component":14,"props":{"a":1,"b":[true,null,)" NEAR_ONE
        R"(,"s"],"a":-2},"width":1.0,"height":1.0})",
        R"({"id":17,"name":"I","type":"instance","component":-3,"width":1.0,"height":1.0})",
        R"({"id":18,"name":"I","type":"instance","props":{},"width":1.0,"height":1.0})",
    };
    for (const char* text : cases)
        expect_same_both_ways<NodeCodec, serialize_node>(text);
}

}  // namespace
}  // namespace brendosta::model::json
