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
    ASSERT_EQ(pdf.rfind("%PDF-1.7", 0), 0u);
    EXPECT_NE(pdf.find("/TrimBox"), std::string::npos);
    EXPECT_NE(pdf.find("/BleedBox"), std::string::npos);
    const auto qpdf = pdf::testing::find_tool("qpdf");
    if (!qpdf) GTEST_SKIP() << "qpdf is not installed";
    const auto check = pdf::testing::run_tool(*qpdf, {"--check", "{pdf}"}, pdf);
    EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace
}  // namespace brendosta::cli
