/*
 * Checks what a file's preview is made of: its kind by extension, a scaled RGBA picture, and a
 * background colour. Pictures use a tiny format that raw_picture writes and StandIn decodes, so
 * sizes, channels and pixels are set exactly and no image codec takes part. The archive tests pack
 * such a picture as thumbnail.png beside JSON entries and run archive_preview over the bytes.
 * Image and colour are judged apart, as either can be missing without the other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "format/file_preview.h"
#include "format/zip.h"

namespace brendosta::format {
namespace {

using json = brendosta::json::Json;

// A picture the stand-in decoder reads: "RAW", width and height (u32, little-endian), channels, pixels.
std::string raw_picture(std::uint32_t w, std::uint32_t h, unsigned channels, std::vector<std::uint8_t> data) {
    // The header takes 12 bytes: 3 of mark, 4 each for width and height, 1 for the channels. The
    // cast keeps the low byte of each shift, so 4000 is written as A0 0F 00 00.
    std::string out = "RAW";
    for (std::uint32_t v : {w, h})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>(v >> (8 * i)));
    out.push_back(static_cast<char>(channels));
    out.append(data.begin(), data.end());
    return out;
}

struct StandIn {
    // The memory limit given in the latest call. Tests pass the decoder through std::ref, since a
    // copy would record the limit where they can't read it.
    std::uint64_t asked_memory = 0;
    std::optional<DecodedPixels> operator()(std::span<const std::uint8_t> bytes, std::uint32_t,
                                            std::uint64_t memory) {
        asked_memory = memory;
        if (bytes.size() < 12 || std::memcmp(bytes.data(), "RAW", 3) != 0) return std::nullopt;
        DecodedPixels p;
        // Copied in the machine's own byte order, which agrees with raw_picture on a little-endian
        // one.
        std::memcpy(&p.width, bytes.data() + 3, 4);
        std::memcpy(&p.height, bytes.data() + 7, 4);
        p.channels = bytes[11];
        p.data.assign(bytes.begin() + 12, bytes.end());
        return p;
    }
};

std::span<const std::uint8_t> as_bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(FilePreview, KindsByExtension) {
    // Letter case is ignored, and only the last path component counts: the dot in `dir.png/file`
    // belongs to the directory.
    const std::map<std::string, FileKind> cases = {
        {"/a/Plan.PELTO", FileKind::native}, {"x.fig", FileKind::fig},          {"logo.Svg", FileKind::svg},
        {"p.jpeg", FileKind::raster},        {"scan.TIF", FileKind::raster},    {"a.webp", FileKind::raster},
        {"notes.txt", FileKind::other},      {"dir.png/file", FileKind::other}, {"README", FileKind::other},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(file_kind_from_path(path), kind) << path;
}

TEST(FilePreview, PicturesAreScaledToFitTheSideAndMadeRgba) {
    StandIn decode;
    struct Case {
        std::uint32_t w, h, side, tw, th;
    };
    // 4000x1000 shrinks by 720/4000 to 720x180, while 500x300 already fits and is not enlarged. A
    // side of 0 acts as 1, and the narrow picture still keeps one pixel of width. A side of 9000
    // is held to 8192, which makes the height 10 * 8192 / 20000 = 4.096, so 4.
    const Case cases[] = {{4000, 1000, 720, 720, 180},
                          {500, 300, 720, 500, 300},
                          {3, 900, 0, 1, 1},
                          {20000, 10, 9000, 8192, 4}};
    for (const Case& c : cases) {
        const std::string bytes =
            raw_picture(c.w, c.h, 1, std::vector<std::uint8_t>(std::size_t{c.w} * c.h, 7));
        auto image = preview_image_from_bytes(as_bytes(bytes), c.side, std::ref(decode));
        ASSERT_TRUE(image) << c.w << "x" << c.h;
        EXPECT_EQ(image->width, c.tw);
        EXPECT_EQ(image->height, c.th);
        ASSERT_EQ(image->rgba.size(), std::size_t{c.tw} * c.th * 4);
        EXPECT_EQ((std::vector<std::uint8_t>(image->rgba.begin(), image->rgba.begin() + 4)),
                  (std::vector<std::uint8_t>{7, 7, 7, 255}));
    }
    // The decoder is given a limit of 512 MiB.
    EXPECT_EQ(decode.asked_memory, 536'870'912u);
    // Two pixels into one: a transparent one lends no colour.
    const std::string pair = raw_picture(2, 1, 4, {255, 0, 0, 255, 0, 0, 255, 0});
    auto one = preview_image_from_bytes(as_bytes(pair), 1, std::ref(decode));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->rgba, (std::vector<std::uint8_t>{255, 0, 0, 128}));
    // Refused, of no area, or with fewer pixels than the size says.
    for (const std::string& bad :
         {std::string("PNG?"), raw_picture(0, 5, 3, {}), raw_picture(2, 2, 3, {1, 2, 3})})
        EXPECT_FALSE(preview_image_from_bytes(as_bytes(bad), 720, std::ref(decode)));
}

TEST(FilePreview, Colours) {
    // Channels are clamped to 0..1 and a missing alpha means 1, but an alpha that is present and
    // no number spoils the whole colour, as does a missing or textual channel.
    const std::vector<std::pair<json, std::optional<PreviewColor>>> cases = {
        {json{{"r", 2}, {"g", -1}, {"b", 0.5}}, PreviewColor{1, 0, 0.5, 1}},
        {json{{"r", 0.25}, {"g", 0.5}, {"b", 1}, {"a", 0.5}}, PreviewColor{0.25, 0.5, 1, 0.5}},
        {json{{"r", 1}, {"g", 1}, {"b", 1}, {"a", "1"}}, std::nullopt},
        {json{{"r", 1}, {"g", 1}}, std::nullopt},
        {json{{"r", "1"}, {"g", 1}, {"b", 1}}, std::nullopt},
        {json::array({1, 1, 1}), std::nullopt},
    };
    for (const auto& [value, colour] : cases)
        EXPECT_EQ(preview_color(value), colour) << value.dump();
}

std::string archive(const std::map<std::string, std::string>& entries) {
    ZipWriter w;
    for (const auto& [name, bytes] : entries)
        EXPECT_TRUE(w.add(name, {}, bytes));
    return *w.finish();
}

TEST(FilePreview, ArchivesGiveTheirThumbnailAndFirstPageColour) {
    StandIn decode;
    // With its header this takes 4,000,012 bytes, under the 8 MiB limit of 8,388,608; the
    // 3000x3000 picture below is over it.
    const std::string thumb = raw_picture(4000, 1000, 1, std::vector<std::uint8_t>(4000 * 1000, 9));
    // The page list decides which page is first: 7 comes before 3 there, so the grey of node 7 is
    // expected and not the red of node 3.
    const std::string doc =
        R"({"nodes": {"7": {"background": {"r": 0.5, "g": 0.5, "b": 0.5}, "children": [8]}, "3": {"background": {"r": 1, "g": 0, "b": 0}}},
            "pages": [7, 3], "version": 1})";
    const std::string meta = R"({"client_meta": {"background_color": {"r": 0, "g": 0, "b": 1, "a": 1}}})";
    struct Case {
        std::string name;
        std::map<std::string, std::string> entries;
        bool image;
        std::optional<PreviewColor> background;
    };
    const std::vector<Case> cases = {
        {"document.json wins over meta.json",
         {{"thumbnail.png", thumb}, {"document.json", doc}, {"meta.json", meta}},
         true,
         PreviewColor{0.5, 0.5, 0.5, 1}},
        {"meta.json of a .fig file",
         {{"thumbnail.png", thumb}, {"meta.json", meta}},
         true,
         PreviewColor{0, 0, 1, 1}},
        {"a meta colour with a text alpha still leaves the image",
         {{"thumbnail.png", thumb},
          {"meta.json", R"({"client_meta": {"background_color": {"r": 0, "g": 0, "b": 1, "a": "x"}}})"}},
         true,
         std::nullopt},
        {"a thumbnail past 8 MiB",
         {{"thumbnail.png", raw_picture(3000, 3000, 1, std::vector<std::uint8_t>(9'000'000, 1))},
          {"meta.json", meta}},
         false,
         PreviewColor{0, 0, 1, 1}},
        {"client_meta without a colour", {{"meta.json", R"({"client_meta": {}})"}}, false, std::nullopt},
        {"a damaged document.json is not replaced by meta.json",
         {{"document.json", "{\"pages\": [7"}, {"meta.json", meta}},
         false,
         std::nullopt},
        {"an empty page list", {{"document.json", R"({"pages": [], "nodes": {}})"}}, false, std::nullopt},
        {"a page id that is not a number",
         {{"document.json", R"({"pages": ["7"], "nodes": {"7": {}}})"}},
         false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const FilePreview p = archive_preview(archive(c.entries), 720, std::ref(decode));
        EXPECT_EQ(p.image.has_value(), c.image) << c.name;
        if (p.image) {
            EXPECT_EQ(p.image->width, 720u) << c.name;
        }
        EXPECT_EQ(p.background, c.background) << c.name;
    }
    // Bytes that are not an archive give an empty preview, even when they are JSON.
    const FilePreview none = archive_preview("{\"pages\": []}", 720, std::ref(decode));
    EXPECT_FALSE(none.image);
    EXPECT_FALSE(none.background);
}

}  // namespace
}  // namespace brendosta::format
