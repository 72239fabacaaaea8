// A sample of the fuzz target's random documents (its seed corpus) through the export and qpdf.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/random_pdf_document.h"
#include "pdf/pdf_export.h"
#include "pdf/tests/oracle/oracle.h"

namespace brendosta::pdf {
namespace {

// Turns each corpus file into a document, exports it with bleed, crop marks and half-scale
// rasters, and has qpdf check the bytes. The count at the end keeps the test from passing when no
// document got as far as qpdf.
TEST(OraclePdfFuzzSample, SeedDocumentsExportToCleanFiles) {
    PELTO_REQUIRE_TOOL(qpdf, "qpdf");
    // Three parent_path steps climb from PELTO_TEST_DATA to the directory that holds fuzz/.
    const std::filesystem::path corpus =
        std::filesystem::path(PELTO_TEST_DATA).parent_path().parent_path().parent_path() /
        "fuzz/corpus/pdf_export";
    std::size_t exported = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream f(entry.path(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        const std::string bytes = s.str();
        // ByteSource is given a bare pointer and length, so bytes has to be a named local that
        // outlives the generation.
        fuzz::ByteSource in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        fuzz::RandomPdfDocument d = fuzz::random_pdf_document(in);
        PdfExportOptions o;
        o.print.bleed = 3;
        o.print.cropMarks = true;
        o.raster_scale = 0.5;
        const std::vector<std::vector<model::NodeId>> pages{d.top};
        auto pdf = export_pdf(d.doc, pages, o);
        if (!pdf) {
            // Refusing a random document is an accepted outcome, but not with WriterFailed.
            EXPECT_FALSE(std::holds_alternative<WriterFailed>(pdf.error()))
                << pdf_export_error_text(pdf.error());
            continue;
        }
        ++exported;
        const auto r = testing::run_tool(*qpdf, {"--check", "{pdf}"}, *pdf);
        EXPECT_EQ(r.status, 0) << entry.path() << "\n" << r.out;
    }
    EXPECT_GT(exported, 0u);
}

}  // namespace
}  // namespace brendosta::pdf
