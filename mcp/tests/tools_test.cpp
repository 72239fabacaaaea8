/*
 * Runs the tools through call_tool, with no JSON-RPC around them, and checks both what a tool
 * returns and what it sent to the FakeBackend. `answer` and `render` script the backend; `calls`,
 * `engine_commands()` and `renders` record the traffic in order. Many tests first pass bad
 * arguments and expect an empty `calls`, then set `answer` and check the request. Because one fake
 * is often reused within a test, indexes such as calls[0] count from the first request that was
 * really sent.
 */
#include <gtest/gtest.h>

#include "base/base64.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "mcp/tests/fake_backend.h"
#include "mcp/tool_helpers.h"
#include "mcp/tools.h"

namespace brendosta::mcp {
namespace {

using testing::FakeBackend;
using testing::png_header;

// The text must be valid JSON, since the parse result is dereferenced without a check.
Json args(std::string_view text) {
    return *json::json_value_from_text(text);
}

// Takes a copy because inline_encoded changes the result: a file's encoding is held beside the
// text and has to be spliced in before the text is complete. Only the first content item is read,
// so captions and separate warning items need their own checks.
std::string text_of(ToolResult r) {
    inline_encoded(r);
    return r.content.at(0)["text"].get<std::string>();
}

// The three entries differ in what they leave out: the first has all fields, the second has a null
// menu and an empty shortcut, and the third lacks `shortcut` and `params` altogether. Together
// they cover the ways a column can be empty in the listing.
Json catalogue() {
    return Json::array({
        Json{{"id", "align.left"},
             {"label", "Align left"},
             {"menu", "Arrange"},
             {"shortcut", "Alt+A"},
             {"params", "{ids?}"},
             {"undoable", true}},
        Json{{"id", "view.zoomIn"},
             {"label", "Zoom in"},
             {"menu", nullptr},
             {"shortcut", ""},
             {"params", "{}"},
             {"undoable", false}},
        Json{{"id", "edit.undo"}, {"label", "Undo"}, {"menu", "Edit"}, {"undoable", true}},
    });
}

TEST(McpCommandTools, ListCommandsCountsTheLinesItWrites) {
    FakeBackend b;
    b.answer = [](std::string_view, const Json&) -> Outcome<Json> { return catalogue(); };
    // A null menu and an empty shortcut vanish with their brackets. The entry without `params`
    // keeps the space before them, hence the blank at the end of the undo line.
    const std::string all = text_of(call_tool(b, "list_commands", Json(nullptr)));
    EXPECT_EQ(all,
              "3 commands (id \u2014 label [menu] (shortcut) params; * = undoable):\n"
              "align.left* \u2014 Align left [Arrange] (Alt+A) {ids?}\n"
              "view.zoomIn \u2014 Zoom in {}\n"
              "edit.undo* \u2014 Undo [Edit] \n");
    EXPECT_EQ(text_of(call_tool(b, "list_commands", args(R"({"filter":"ALIGN"})"))),
              text_of(call_tool(b, "list_commands", args(R"({"filter":"align"})"))));
    // The menu path is searched too: only align.left sits in Arrange.
    EXPECT_EQ(text_of(call_tool(b, "list_commands", args(R"({"filter":"arrange"})"))),
              "1 commands (id \u2014 label [menu] (shortcut) params; * = undoable):\n"
              "align.left* \u2014 Align left [Arrange] (Alt+A) {ids?}\n");
    // The filter is lowered before it is matched, which is why the message says `alt+a`. The
    // shortcut is not searched, so Align left is not found by its Alt+A. Finding nothing is an
    // ordinary answer, not an error.
    const ToolResult none = call_tool(b, "list_commands", args(R"({"filter":"ALT+A"})"));
    EXPECT_FALSE(none.is_error);
    EXPECT_EQ(text_of(none), "no command matches `alt+a`");
    const ToolResult bad = call_tool(b, "list_commands", args(R"({"filter":5})"));
    EXPECT_TRUE(bad.is_error);
    EXPECT_EQ(text_of(bad), "`filter` must be a string");
}

TEST(McpCommandTools, ArgumentErrorsSendNothing) {
    // Null counts as missing and gives "is required", while a value of the wrong type gets its own
    // message.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"command":"edit.undo","params":[]})", "`params` must be an object"},
        {R"({"command":null})", "`command` is required"},
        {R"({"command":3})", "`command` must be a string"},
    };
    for (const auto& [a, error] : cases) {
        FakeBackend b;
        const ToolResult r = call_tool(b, "run_command", args(a));
        EXPECT_TRUE(r.is_error);
        EXPECT_EQ(text_of(r), error);
        EXPECT_TRUE(b.calls.empty());
    }
    // Steps are numbered from 0, and the message adds the command's name once that is known. In
    // the third case step 0 is valid, yet nothing is sent: the whole list is checked before the
    // one request goes out.
    const std::pair<std::string, std::string> batches[] = {
        {R"({"commands":[]})", "`commands` is empty"},
        {R"({"commands":{}})", "`commands` must be an array of {command, params}"},
        {R"({"commands":[{"command":"a"},{"params":{}}]})", "step 1: `command` must be a string"},
        {R"({"commands":[{"command":"a","params":3}]})", "step 0 (a): `params` must be an object"},
        {R"({"commands":[{"command":"a"}],"label":1})", "`label` must be a string"},
    };
    for (const auto& [a, error] : batches) {
        FakeBackend b;
        EXPECT_EQ(text_of(call_tool(b, "batch", args(a))), error) << a;
        EXPECT_TRUE(b.calls.empty());
    }
}

// A batch travels as a single command.batch request, not one request per step. With no label
// given, "Batch" is used.
TEST(McpCommandTools, BatchSendsOneCommandWithNormalisedSteps) {
    FakeBackend b;
    b.answer = [](std::string_view, const Json&) -> Outcome<Json> { return Json::array({Json{{"id", 4}}}); };
    const ToolResult r = call_tool(
        b, "batch",
        args(R"({"commands":[{"command":"node.set","params":{"props":{"fills":[{"color":"#FF0000"}]}}}]})"));
    EXPECT_FALSE(r.is_error);
    ASSERT_EQ(b.calls.size(), 1u);
    const Json& sent = b.calls[0].second;
    EXPECT_EQ(sent["command"], "command.batch");
    EXPECT_EQ(sent["params"]["label"], "Batch");
    // The colour went in as the string "#FF0000". Finding an object shows that the paint clean-up
    // also reaches the params of the steps inside a batch.
    EXPECT_TRUE(sent["params"]["commands"][0]["params"]["props"]["fills"][0]["color"].is_object());
    EXPECT_EQ(text_of(r), "[\n  {\n    \"id\": 4\n  }\n]");
}

// One bad id refuses the whole list, and the message quotes the value as JSON, so a string keeps
// its quotes. 4.0 is refused although it is a whole number, because it is written as a float. A
// missing `ids` is an error, while an empty array is a request to deselect.
TEST(McpSessionTools, LayerIdsAndTheirErrors) {
    FakeBackend b;
    EXPECT_EQ(text_of(call_tool(b, "select", args(R"({"ids":[3,true]})"))), "true is not a layer id");
    EXPECT_EQ(text_of(call_tool(b, "select", args(R"({"ids":4.0})"))), "4.0 is not a layer id");
    EXPECT_EQ(text_of(call_tool(b, "select", Json(nullptr))), "`ids` is required (an empty array deselects)");
    EXPECT_EQ(text_of(call_tool(b, "get_node", args(R"({"id":null})"))), "null is not a layer id");
    EXPECT_EQ(text_of(call_tool(b, "set_properties", args(R"({"props":{"x":1},"ids":[3,"abc"]})"))),
              "\"abc\" is not a layer id");
    EXPECT_TRUE(b.calls.empty());

    // After changing the selection the tool asks document.inspect what is selected now, and that
    // is the answer it returns.
    b.answer = [](std::string_view m, const Json&) -> Outcome<Json> {
        if (m == "document.inspect") return Json{{"selection", Json::array({12})}};
        return Json::object();
    };
    // The string "1:12" stands for layer 12, and a lone id is wrapped into a list. The first
    // request therefore sends [12], and the second reads the selection back with depth 0.
    EXPECT_EQ(text_of(call_tool(b, "select", args(R"({"ids":"1:12"})"))),
              "{\n  \"selection\": [\n    12\n  ]\n}");
    EXPECT_EQ(b.calls[0].second["params"], (Json{{"ids", Json::array({12})}}));
    EXPECT_EQ(b.calls[1].second, (Json{{"depth", 0}}));
    // An empty list is sent as select.none, not as select.set with no ids. The inspect requests do
    // not show up below, as engine_commands() lists only the commands given to the engine.
    call_tool(b, "select", args(R"({"ids":[]})"));
    EXPECT_EQ(b.engine_commands(), (std::vector<std::string>{"select.set", "select.none"}));
}

// Depth is held between 0 and 64: 100 becomes 64 and -3 becomes 0. Fractions are cut, so 2.7 gives
// 2, and a string may carry a unit, so "2px" gives 2. Without a depth the tool sends 1.
TEST(McpSessionTools, GetNodeClampsItsDepth) {
    const std::pair<std::string, std::uint64_t> cases[] = {
        {R"({"id":5,"depth":100})", 64},
        {R"({"id":5,"depth":-3})", 0},
        {R"({"id":5,"depth":"2px"})", 2},
        {R"({"id":5,"depth":true})", 1},
        {R"({"id":5})", 1},
        {R"({"id":5,"depth":2.7})", 2},
    };
    for (const auto& [a, depth] : cases) {
        FakeBackend b;
        call_tool(b, "get_node", args(a));
        ASSERT_EQ(b.calls.size(), 1u);
        EXPECT_EQ(b.calls[0].second["depth"], depth) << a;
    }
    FakeBackend b;
    // A null answer from the backend is a success at that level, so the tool itself has to turn it
    // into a message about the missing layer.
    b.answer = [](std::string_view, const Json&) -> Outcome<Json> { return Json(nullptr); };
    EXPECT_EQ(text_of(call_tool(b, "get_node", args(R"({"id":17})"))), "no such layer 17");
}

TEST(McpSessionTools, PointerChecksBeforeSendingAndClamps) {
    {
        FakeBackend b;
        EXPECT_EQ(text_of(call_tool(b, "pointer", args(R"({"x":1})"))), "`y` is required");
        EXPECT_TRUE(b.calls.empty());
    }
    {
        // `to` is examined only after the tool has been switched, so this error comes too late to
        // hold back tool.set. The missing `y` above is found before anything is sent.
        FakeBackend b;
        EXPECT_EQ(text_of(call_tool(b, "pointer", args(R"({"x":1,"y":2,"tool":"rectangle","to":[5]})"))),
                  "`to` must be [x, y]");
        EXPECT_EQ(b.engine_commands(), std::vector<std::string>{"tool.set"});  // the tool change stays
    }
    FakeBackend b;
    // Numbers are read and limited before sending: "1px" becomes 1.0, 1000 steps become 200 and a
    // pressure of 3 becomes 1.0. The pair in `to` is checked but passed on as it was written,
    // strings and units included.
    call_tool(
        b, "pointer",
        args(R"({"x":"1px","y":2,"kind":"drag","to":["10","20px"],"steps":1000,"pressure":3,"ctrl":true})"));
    ASSERT_EQ(b.calls.size(), 1u);
    EXPECT_EQ(b.calls[0].first, "ui.pointer");
    EXPECT_EQ(b.calls[0].second, (Json{{"ctrl", true},
                                       {"kind", "drag"},
                                       {"pressure", 1.0},
                                       {"steps", 200},
                                       {"to", Json::array({"10", "20px"})},
                                       {"x", 1.0},
                                       {"y", 2.0}}));
    // Modifiers must be real booleans; 1 is not taken for true.
    EXPECT_EQ(text_of(call_tool(b, "key", args(R"({"key":"A","alt":1})"))), "`alt` must be a boolean");
}

// Typing into a layer takes three requests: begin the edit, type, end the edit. When the middle
// one fails the end is still sent, as otherwise the layer would stay in text editing. The answer
// is the typing failure, which the later success must not hide.
TEST(McpSessionTools, TypeTextEndsTheEditEvenWhenTypingFails) {
    FakeBackend b;
    b.answer = [](std::string_view m, const Json&) -> Outcome<Json> {
        if (m == "ui.type") return failure("typing failed");
        return Json::object();
    };
    EXPECT_EQ(text_of(call_tool(b, "type_text", args(R"({"text":"Hi","id":"0:7"})"))), "typing failed");
    EXPECT_EQ(b.engine_commands(), (std::vector<std::string>{"text.edit.begin", "text.edit.end"}));
}

// A number is neither a path nor a variables object, so it is refused before the file is opened.
// On saving, a null path is the same as none, and file.save goes out with empty params.
TEST(McpSessionTools, OpenAndSaveSendTheirPaths) {
    FakeBackend b;
    EXPECT_EQ(text_of(call_tool(b, "open_file", args(R"({"path":"a.pelto","variables":42})"))),
              "`variables` must be a path or the local variables JSON object");
    EXPECT_TRUE(b.calls.empty());
    call_tool(b, "save_file", args(R"({"path":null})"));
    EXPECT_EQ(b.calls[0].second, (Json{{"command", "file.save"}, {"params", Json::object()}}));
}

TEST(McpLayerTools, CreateNodeForwardsItsKeysAndReportsTheLayer) {
    // Both `type` and `x` are wrong in this call; the missing `type` is the one reported.
    EXPECT_EQ(text_of([] {
                  FakeBackend b;
                  return call_tool(b, "create_node", args(R"({"x":"abc"})"));
              }()),
              "`type` is required");
    FakeBackend b;
    EXPECT_EQ(text_of(call_tool(b, "create_node", args(R"({"type":"rectangle","x":"abc"})"))),
              "`x` must be a finite number");
    EXPECT_EQ(text_of(call_tool(b, "create_node", args(R"({"type":"rectangle","props":[]})"))),
              "`props` must be an object");
    EXPECT_TRUE(b.calls.empty());

    // Creating answers with id 9, and the later node.get echoes the id it was asked for, so a
    // matching `node` shows that the new layer was the one read back.
    b.answer = [](std::string_view m, const Json& p) -> Outcome<Json> {
        if (m == "engine.execute") return Json{{"id", 9}};
        return Json{{"id", p["id"]}, {"type", "RECTANGLE"}};
    };
    // `x` is checked as a number but forwarded as "12px". The null `width` is left out of the
    // request, and `points` goes through untouched.
    const ToolResult r = call_tool(
        b, "create_node", args(R"({"type":"rectangle","x":"12px","width":null,"points":[1],"fills":[1],
                 "props":{"fills":[{"type":"linearGradient","stops":["#FF0000","#000000"]}]}})"));
    ASSERT_FALSE(r.is_error) << text_of(r);
    const Json& sent = b.calls[0].second["params"];
    EXPECT_EQ(sent["x"], "12px");
    EXPECT_FALSE(sent.contains("width"));
    EXPECT_FALSE(sent.contains("fills"));
    EXPECT_EQ(sent["points"], Json::array({1}));
    // The short form is spelled out before it is sent: "linearGradient" becomes type gradient with
    // kind linear, and the bare colour strings become stops. With two stops, the second lands at
    // position 1.
    const Json& fill = sent["props"]["fills"][0];
    EXPECT_EQ(fill["type"], "gradient");
    EXPECT_EQ(fill["kind"], "linear");
    EXPECT_EQ(fill["stops"][1]["position"], 1);
    EXPECT_EQ(b.calls[1].second, (Json{{"depth", 0}, {"id", 9}}));
    // `fills` is no argument of the tool (it belongs in `props`): told, not passed on.
    EXPECT_EQ(*json::json_value_from_text(text_of(r)),
              (Json{{"id", 9},
                    {"node", {{"id", 9}, {"type", "RECTANGLE"}}},
                    {"warnings", Json::array({"create_node has no argument `fills` (it takes closed, height, "
                                              "index, name, parent, path, points, props, select, text, type, "
                                              "width, x, y)"})}}));
}

TEST(McpLayerTools, SetPropertiesReportsAtMostTwentySelectedLayers) {
    FakeBackend b;
    // An empty `ids` is an error, whereas leaving `ids` out means the current selection, as the
    // call further down relies on.
    EXPECT_EQ(text_of(call_tool(b, "set_properties", args(R"({"props":{}})"))),
              "`props` must be a non-empty object");
    EXPECT_EQ(text_of(call_tool(b, "set_properties", args(R"({"props":{"x":1},"ids":[]})"))),
              "`ids` is empty");
    EXPECT_TRUE(b.calls.empty());
    b.answer = [](std::string_view m, const Json& p) -> Outcome<Json> {
        if (m == "document.inspect") {
            // The selection starts with "x", which is no layer id, followed by 1 to 25. The entry
            // is skipped without using up one of the twenty places; if it counted, the report
            // would stop at layer 19 and hold 18 nodes.
            Json sel = Json::array({"x"});
            for (int i = 1; i <= 25; ++i)
                sel.push_back(i);
            return Json{{"selection", sel}};
        }
        if (m == "node.get") {
            // The properties are already set when the layers are read back, so a layer that cannot
            // be read is left out of the report and the call still succeeds.
            if (p["id"] == 2) return failure("gone");
            return Json{{"id", p["id"]}};
        }
        // Answers the engine command itself. Its warnings have to reach the tool's own answer,
        // next to `ok` and `nodes`.
        return Json{{"warnings", Json::array({"skipped 3"})}};
    };
    Json out =
        *json::json_value_from_text(text_of(call_tool(b, "set_properties", args(R"({"props":{"x":1}})"))));
    EXPECT_EQ(out["nodes"].size(), 19u);  // 1..20, layer 2 left out
    EXPECT_EQ(out["nodes"][0]["id"], 1);
    EXPECT_EQ(out["ok"], true);
    EXPECT_EQ(out["warnings"], Json::array({"skipped 3"}));
}

// Both keys are sent even when the caller gives neither. The depth defaults to 4 here, against 1
// for get_node, with the same upper limit of 64 and the same cutting of fractions.
TEST(McpLayerTools, InspectDocumentReadsDepthAndAllPages) {
    const std::pair<std::string, Json> cases[] = {
        {"{}", Json{{"allPages", false}, {"depth", 4}}},
        {R"({"depth":100})", Json{{"allPages", false}, {"depth", 64}}},
        {R"({"depth":"12px","allPages":true})", Json{{"allPages", true}, {"depth", 12}}},
        {R"({"depth":2.9,"allPages":null})", Json{{"allPages", false}, {"depth", 2}}},
    };
    for (const auto& [a, sent] : cases) {
        FakeBackend b;
        call_tool(b, "inspect_document", args(a));
        EXPECT_EQ(b.calls.at(0).second, sent) << a;
    }
    FakeBackend b;
    EXPECT_EQ(text_of(call_tool(b, "inspect_document", args(R"({"allPages":"yes"})"))),
              "`allPages` must be a boolean");
    EXPECT_EQ(text_of(call_tool(b, "inspect_document", args(R"({"depth":"deep"})"))),
              "`depth` must be a finite number");
}

// The format is lowered before it is compared, so "PNG" passes, and "JPEG" comes out as "jpg". The
// remaining arguments, such as `cmyk` and an empty `ids`, go to the engine as given.
TEST(McpPictureTools, ExportChecksAndShapesItsContent) {
    FakeBackend b;
    EXPECT_EQ(text_of(call_tool(b, "export", args(R"({"format":"gif"})"))),
              "unknown format `gif` (png|jpg|svg|webp|pdf|fig)");
    EXPECT_EQ(text_of(call_tool(b, "export", args(R"({"scale":0})"))), "`scale` must be positive");
    EXPECT_TRUE(b.calls.empty());

    const std::string png = png_header(40, 30);
    Json result{{"data", "data:image/png;base64," + base::base64_encode(png)}};
    // `result` is captured by reference, so assigning to it below changes what the next export
    // returns without a new lambda.
    b.answer = [&](std::string_view, const Json&) -> Outcome<Json> { return result; };
    const ToolResult image = call_tool(b, "export", args(R"({"format":"PNG","ids":[],"cmyk":"yes"})"));
    EXPECT_EQ(b.calls[0].second["params"],
              (Json{{"cmyk", "yes"}, {"format", "png"}, {"ids", Json::array()}}));
    // The `data:` prefix is stripped before decoding. The caption is worked out from the decoded
    // bytes: 24 of them, with the 40 by 30 size read from the PNG header.
    EXPECT_EQ(image.content[0]["mimeType"], "image/png");
    EXPECT_EQ(image.content[1]["text"], R"({"bytes":24,"format":"png","height":30,"width":40})");

    // A PDF is not shown as an image but returned as JSON text with its data in base64. The 4
    // bytes of "%PDF" become "JVBERg==", and `bytes` counts the decoded length.
    result = Json{{"data", base::base64_encode("%PDF")}, {"format", "pdf"}, {"warnings", Json::array({"w"})}};
    EXPECT_EQ(
        *json::json_value_from_text(text_of(call_tool(b, "export", args(R"({"format":"pdf"})")))),
        (Json{{"bytes", 4}, {"data", "JVBERg=="}, {"format", "pdf"}, {"warnings", Json::array({"w"})}}));
    // "AAEC" decodes to 3 bytes with no size to be read from them, so the caption leaves out width
    // and height instead of failing.
    result = Json{{"format", "jpeg"}, {"data", "AAEC"}};
    EXPECT_EQ(call_tool(b, "export", args(R"({"format":"JPEG"})")).content[1]["text"],
              R"({"bytes":3,"format":"jpg"})");
    result = Json{{"format", "png"}};
    EXPECT_EQ(text_of(call_tool(b, "export", Json(nullptr))), "the export returned no data");
}

// encoded_file_result prints the JSON with an empty `data` and splices the encoding in later. The
// outcome has to be byte for byte what printing the complete value gives.
TEST(McpPictureTools, EncodedFilesPrintAsTheirWholeValue) {
    std::string binary;
    // As 37 is odd, i * 37 runs through all 256 byte values in the first 256 steps. The short
    // inputs of 0 to 3 bytes cover each kind of base64 padding.
    for (int i = 0; i < 1000; ++i)
        binary += static_cast<char>(i * 37);
    // The last two warnings imitate the key that the splice searches for, one as a nested `data`
    // member and one as the very search text. Neither may draw the encoding into the warnings.
    const Json warnings[] = {nullptr, Json::array({"w"}), Json::array({Json{{"data", "x"}}}),
                             Json::array({"\n  \"data\": \""})};
    for (std::string_view bytes : {std::string_view(), std::string_view("a"), std::string_view("ab"),
                                   std::string_view("abc"), std::string_view(binary)}) {
        for (const Json& w : warnings) {
            Json whole{{"bytes", bytes.size()}, {"format", "pdf"}, {"data", base::base64_encode(bytes)}};
            if (!w.is_null()) whole["warnings"] = w;
            const auto kept = std::make_shared<const std::string>(bytes);
            EXPECT_EQ(text_of(encoded_file_result(kept, "pdf", w.is_null() ? nullptr : &w)),
                      json::json_to_pretty_text(whole, "  "));
        }
    }
}

TEST(McpPictureTools, ScreenshotFitsTheMeasuredPageToMaxSize) {
    FakeBackend b;
    // Layer 4 covers x from 0 to 1000 and layer 9 from 3000 to 4000, so together the page is 4000
    // wide and 1000 high. The child whose id is "x" cannot be measured and is passed over.
    b.answer = [](std::string_view m, const Json& p) -> Outcome<Json> {
        if (m == "document.inspect")
            return Json{
                {"currentPage", 1},
                {"pages", Json::array({Json{{"id", 1},
                                            {"children", Json::array({Json{{"id", 4}}, Json{{"id", "x"}},
                                                                      Json{{"id", 9}}})}}})}};
        if (p["id"] == 4)
            return Json{{"absoluteBounds", {{"x", 0}, {"y", 0}, {"width", 1000}, {"height", 1000}}}};
        return Json{{"absoluteBounds", {{"x", 3000}, {"y", 0}, {"width", 1000}, {"height", 10}}}};
    };
    b.render = [](std::span<const std::uint64_t>, double scale) -> Outcome<std::string> {
        return png_header(static_cast<std::uint32_t>(4000 * scale), static_cast<std::uint32_t>(1000 * scale));
    };
    const ToolResult r = call_tool(b, "screenshot", Json::object());
    ASSERT_FALSE(r.is_error) << text_of(r);
    ASSERT_EQ(b.renders.size(), 1u);
    EXPECT_TRUE(b.renders[0].first.empty());
    // The longer side of 4000 has to fit into 1600, which gives 0.4. The picture is then 1600 by
    // 400 and one render is enough. The empty id list asks for the page as a whole.
    EXPECT_DOUBLE_EQ(b.renders[0].second, 0.4);
    EXPECT_EQ(
        *json::json_value_from_text(r.content[1]["text"].get<std::string>()),
        (Json{{"height", 400}, {"ids", Json::array()}, {"scale", 0.4}, {"source", "page"}, {"width", 1600}}));
}

TEST(McpPictureTools, ScreenshotRendersAgainAtMostFiveTimes) {
    FakeBackend b;
    b.answer = [](std::string_view, const Json&) -> Outcome<Json> { return failure("no report"); };
    // Ignores the scale and returns a picture 9000 wide each time, so no scale can bring it under
    // the limit.
    b.render = [](std::span<const std::uint64_t>, double) -> Outcome<std::string> {
        return png_header(9000, 10);
    };
    EXPECT_EQ(text_of(call_tool(b, "screenshot", Json::object())), "no report");
    // Null reports leave the layers without bounds, so the scale can only be corrected from the
    // pictures. The tool gives up after the fifth and still returns a picture and its caption.
    b.answer = [](std::string_view, const Json&) -> Outcome<Json> { return Json(nullptr); };
    const ToolResult r = call_tool(b, "screenshot", args(R"({"ids":[5],"maxSize":10})"));
    EXPECT_EQ(b.renders.size(), 5u);
    EXPECT_EQ((*json::json_value_from_text(r.content[1]["text"].get<std::string>()))["source"], "layers");

    // By default the fake has no window, and asking for one falls back to the page. With `windows`
    // set the captured window is returned and nothing is rendered; its caption names only the
    // source and the size.
    FakeBackend headless_like;
    const ToolResult page = call_tool(headless_like, "screenshot", args(R"({"window":true})"));
    EXPECT_EQ(headless_like.renders.size(), 1u);  // no window to capture: the page is rendered
    FakeBackend attached;
    attached.windows = true;
    const ToolResult window = call_tool(attached, "screenshot", args(R"({"window":true})"));
    EXPECT_EQ(window.content[1]["text"], R"({"height":200,"source":"window","width":300})");
    EXPECT_TRUE(attached.renders.empty());
}

}  // namespace
}  // namespace brendosta::mcp
