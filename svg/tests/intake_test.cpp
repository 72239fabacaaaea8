/*
 * Tests the way from raw SVG bytes to a parsed tree. Small checks cover the single steps: telling
 * SVG markup from other text, measuring how deep elements nest, unpacking gzip up to a limit and
 * decoding data URLs. read_svg_for_import is then run on whole documents at and just past the
 * nesting and size limits. The resolver tests cover images inside a document, where nested SVG
 * draws on one budget of bytes and depth.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "svg/intake.h"
#include "svg/tree.h"

namespace brendosta::svg {
namespace {

std::string gzip(const std::string& data) {
    z_stream z;
    // zlib reads zalloc, zfree and opaque in deflateInit2, so they must be zeroed before it.
    // Adding 16 to the window bits asks for a gzip wrapper, and the bound leaves room for one
    // deflate call to finish.
    std::memset(&z, 0, sizeof z);
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(SvgMarkupTest, AnswersForWhatPrecedesTheRoot) {
    struct Case {
        std::string text;
        bool expected;
    };
    // The number of comments skipped before the root is bounded: 63 pass, 64 do not.
    std::string comments63, comments64;
    for (int i = 0; i < 63; ++i)
        comments63 += "<!-- c -->";
    comments64 = comments63 + "<!-- c -->";
    // Just the start of the tag is compared and case matters, so svgx passes and SVG does not. A
    // closing bracket inside a quoted entity or a comment does not end the DOCTYPE.
    const Case cases[] = {
        {"\xEF\xBB\xBF\n<?xml version=\"1.0\"?><!-- hi --><!DOCTYPE svg><svg/>", true},
        {"<html><svg></svg></html>", false},
        {comments63 + "<svg", true},
        {comments64 + "<svg", false},
        {"<!DOCTYPE svg [<!ENTITY ns \"x\">]><svg>", true},
        {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\" [\n<!ENTITY a \"<b>\">\n<!-- > "
         "-->\n]>\n<svg>",
         true},
        {"<!-- never ends <svg", false},
        {"<SVG>", false},
        {"\xE2\x80\x83 <svgx", true},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looks_like_svg_markup(c.text), c.expected) << c.text.substr(0, 60);
}

// Brackets in quoted values, comments and CDATA open nothing, and closed siblings do not add up:
// the second text opens three elements but has at most two open at once.
TEST(SvgNestingTest, CountsOpenElementsOnly) {
    EXPECT_EQ(measure_nesting_depth("<a><b/><c x='>' y=\"/>\"><!-- <d> --><![CDATA[<e>]]></c></a>", 512), 2u);
    EXPECT_EQ(measure_nesting_depth("<a></a><b><c>", 512), 2u);
    EXPECT_EQ(measure_nesting_depth("<a><b", 512), 2u);  // an unclosed tag counts as open
}

std::string nested_groups(int n) {
    std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
    for (int i = 0; i < n; ++i)
        s += "<g>";
    s += "<rect width='1' height='1'/>";
    for (int i = 0; i < n; ++i)
        s += "</g>";
    return s + "</svg>";
}

TEST(SvgNestingTest, FiveHundredTwelveDeepPassesOneMoreFails) {
    // The svg element is one level and the self-closing rect adds none, so 511 groups make 512.
    auto ok = read_svg_for_import(nested_groups(511));
    ASSERT_TRUE(ok) << ok.error();
    auto deep = read_svg_for_import(nested_groups(512));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), "elements nested more than 512 deep");
}

TEST(SvgGzipTest, LimitIsExactAndMalformedStreamsAreRefused) {
    constexpr std::uint64_t kLimit = 1 << 20;
    std::string exact(kLimit, 'a');
    auto out = decompress_svg_bytes(gzip(exact), kLimit);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), kLimit);
    auto over = decompress_svg_bytes(gzip(exact + "a"), kLimit);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "compressed SVG expands past 1 MiB");
    // The length is given because the literal holds a zero byte, where the string would otherwise
    // end.
    EXPECT_EQ(decompress_svg_bytes(std::string("\x1F\x8B\x00", 3), kLimit).error(),
              "malformed compressed SVG");
    // This cuts into the eight-byte gzip trailer: the compressed data is whole, but the missing
    // length field is enough to refuse it.
    std::string truncated = gzip("<svg/>");
    truncated.resize(truncated.size() - 4);
    EXPECT_EQ(decompress_svg_bytes(truncated, kLimit).error(), "malformed compressed SVG");
    EXPECT_EQ(decompress_svg_bytes("\x1F", kLimit).value(), "\x1F");  // one byte is no gzip
    EXPECT_EQ(decompress_svg_bytes(std::string(3 << 20, ' '), 2 << 20).error(), "SVG larger than 2 MiB");
}

TEST(SvgGzipTest, SixtyFourMebibytesReachTheParser) {
    const std::string head = "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'><!--";
    const std::string tail = "--></svg>";
    // Filler in an XML comment brings the document to the limit exactly; the x inserted after head
    // stays inside the comment and puts it one byte over.
    std::string body(kSvgPayloadLimit - head.size() - tail.size(), 'x');
    std::string exact = head + body + tail;
    auto ok = read_svg_for_import(gzip(exact));
    EXPECT_TRUE(ok) << ok.error();
    exact.insert(head.size(), "x");
    auto over = read_svg_for_import(gzip(exact));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "compressed SVG expands past 64 MiB");
}

TEST(SvgDataUrlTest, DecodesBase64AndPercentForms) {
    // The newline and space inside the base64 are skipped. In the next case an absent media type
    // means text/plain.
    auto a = decode_data_url("data:image/png;base64,iVBO\n Rw==");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->media_type, "image/png");
    EXPECT_EQ(a->data, std::string("\x89PNG\x47", 4));
    auto b = decode_data_url("data:,%3Csvg%3E");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->media_type, "text/plain");
    EXPECT_EQ(b->data, "<svg>");
    EXPECT_FALSE(decode_data_url("file:///etc/passwd"));
    EXPECT_FALSE(decode_data_url("image.png"));
}

TEST(SvgImageResolverTest, SniffsPlainTextAndRefusesOtherTypes) {
    ImageHrefResolver resolver;
    NestedSvgParser parse = [](std::string_view) { return std::make_shared<const int>(1); };
    EXPECT_EQ(resolver.resolve_image_data("text/plain", std::string("\x89PNG\r\n", 6), parse)->kind,
              ImageKind::png);
    EXPECT_EQ(resolver.resolve_image_data("text/plain", "\xFF\xD8\xFF", parse)->kind, ImageKind::jpeg);
    EXPECT_EQ(resolver.resolve_image_data("text/plain", "<svg/>", parse)->kind, ImageKind::svg);
    EXPECT_FALSE(resolver.resolve_image_data("image/bmp", "BM", parse));
    EXPECT_FALSE(resolver.resolve_href("picture.png", parse));
}

TEST(SvgImageResolverTest, NestedBudgetAndDepthAreShared) {
    ImageHrefResolver resolver(100, 4);
    int depth_seen = 0;
    NestedSvgParser parse = [&](std::string_view) {
        // Read during the callback, since the depth is back at 0 once the call returns.
        depth_seen = static_cast<int>(resolver.budget().nested_depth.load());
        return std::make_shared<const int>(1);
    };
    std::string sixty(60, ' ');
    EXPECT_TRUE(resolver.resolve_image_data("image/svg+xml", sixty, parse));
    EXPECT_EQ(depth_seen, 1);
    EXPECT_FALSE(resolver.resolve_image_data("image/svg+xml", sixty, parse));  // 40 bytes remain
    // The refused image takes nothing from the budget: 60 stays 60, not 120.
    EXPECT_EQ(resolver.budget().bytes_taken.load(), 60u);
    EXPECT_EQ(resolver.budget().nested_depth.load(), 0u);
}

// A chain of SVG images, each embedded in the one before as a data URL: four levels load, the fifth not.
TEST(SvgImageResolverTest, FourNestedSvgImagesLoadTheFifthDoesNot) {
    std::string doc =
        "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>";
    // The percent sign is escaped as well, so each level of embedding adds one layer of escapes
    // and each decoding removes just one. Single quotes have to go because they would end the
    // href.
    auto percent = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == '<' || c == '>' || c == '#' || c == '%' || c == '\'' || c == '"')
                out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
            else
                out += c;
        }
        return out;
    };
    for (int i = 0; i < 5; ++i)
        doc =
            "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><image width='4' height='4' "
            "href='data:image/svg+xml," +
            percent(doc) + "'/></svg>";
    auto tree = read_svg_for_import(doc);
    ASSERT_TRUE(tree) << tree.error();
    int levels = 0;
    const SvgTree* t = &*tree;
    while (t != nullptr && !t->root.children.empty()) {
        const auto* im = std::get_if<ImageNode>(&t->root.children[0].value);
        if (im == nullptr) break;
        ++levels;
        t = im->nested.get();
    }
    // Five images are chained. The one that does not load must leave no ImageNode behind, as it
    // would be counted before its empty nested pointer ended the loop.
    EXPECT_EQ(levels, 4);
}

}  // namespace
}  // namespace brendosta::svg
