/*
 * Exports documents through the command line and searches the bytes of the files it writes. One
 * test asks for every print option and lets qpdf judge the result where that tool is installed;
 * the other looks for image markers, which would show that a pattern had been turned into a
 * picture.
 */
#include <gtest/gtest.h>

#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "pdf/tests/oracle/oracle.h"

namespace brendosta::cli {
namespace {

TEST(CliPdfExport, PrintReadyFilePassesQpdf) {
    testing::ScratchDir dir;
    const std::string out = dir.file("out.pdf");
    const auto r =
        testing::run({"export", std::string(PELTO_EXAMPLES) + "/sample.pelto", "-o", out, "--format", "pdf",
                      "--bleed", "3mm", "--crop-marks", "--bleed-marks", "--cmyk"});
    ASSERT_EQ(r.code, 0u) << r.err;
    const std::string pdf = testing::read_text(out);
    // A reverse search limited to position 0 can match only at the start, so this is a prefix
    // test.
    ASSERT_EQ(pdf.rfind("%PDF-1.7", 0), 0u);
    EXPECT_NE(pdf.find("/TrimBox"), std::string::npos);
    EXPECT_NE(pdf.find("/BleedBox"), std::string::npos);
    const auto qpdf = pdf::testing::find_tool("qpdf");
    // The skip leaves out only the qpdf check; the header and page box checks above have already
    // run.
    if (!qpdf) GTEST_SKIP() << "qpdf is not installed";
    const auto check = pdf::testing::run_tool(*qpdf, {"--check", "{pdf}"}, pdf);
    EXPECT_EQ(check.status, 0) << check.out;
}

// Patterns of an SVG file stay shapes in both vector exports, never a picture of the tile: one on upright
// tiles from the corner as a pattern paint, one whose tiles are offset and turned as copies of its tile.
TEST(CliPdfExport, PatternsOfAnSvgStayVector) {
    testing::ScratchDir dir;
    // Both rounds use the same paths, so the second also exports over the files of the first.
    for (const char* transform : {"", " patternTransform='translate(5 3) rotate(20)'"}) {
        const std::string in = dir.file("pattern.svg");
        testing::write_text(
            in, std::string("<svg xmlns='http://www.w3.org/2000/svg' width='160' height='160'><defs>"
                            "<pattern id='p' patternUnits='userSpaceOnUse' width='20' height='20'") +
                    transform +
                    "><rect width='10' height='20' fill='blue'/></pattern></defs><circle cx='80' "
                    "cy='80' r='70' fill='url(#p)'/></svg>");
        for (const char* format : {"pdf", "svg"}) {
            const std::string out = dir.file(std::string("out.") + format);
            const auto r = testing::run({"export", in, "-o", out, "--format", format});
            ASSERT_EQ(r.code, 0u) << r.err;
            const std::string text = testing::read_text(out);
            // Each marker belongs to one format, `/Subtype /Image` to PDF and `<image` to SVG, but
            // looking for both in both spares a case distinction.
            EXPECT_EQ(text.find("/Subtype /Image"), std::string::npos) << format << transform;
            EXPECT_EQ(text.find("<image"), std::string::npos) << format << transform;
            // The tile's `blue` comes out as a hex fill, which shows that its rectangle is still
            // there as a shape.
            if (std::string_view(format) == "svg")
                EXPECT_NE(text.find("fill=\"#0000FF\""), std::string::npos) << transform;
        }
    }
}

}  // namespace
}  // namespace brendosta::cli
