// Random documents through the PDF export. Every export that succeeds is a whole file whose drawing
// streams hold balanced q/Q pairs and only finite numbers without an exponent; the writer never
// refuses what the walk drew.

#include <libdeflate.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/random_pdf_document.h"
#include "model/document.h"
#include "pdf/pdf_export.h"

namespace {

// Splits the stream at whitespace and follows the nesting token by token. The depth is tested
// after every token, so "Q q" fails although its counts match.
void check_content(const std::string& content) {
    long depth = 0;
    std::size_t i = 0;
    while (i < content.size()) {
        // The cast matters: isspace is undefined for a negative char, and stream bytes may be
        // above 127.
        while (i < content.size() && std::isspace(static_cast<unsigned char>(content[i])))
            ++i;
        const std::size_t s = i;
        while (i < content.size() && !std::isspace(static_cast<unsigned char>(content[i])))
            ++i;
        const std::string_view t(content.data() + s, i - s);
        if (t == "q") ++depth;
        if (t == "Q") --depth;
        FUZZ_CHECK(depth >= 0, "Q without q");
        FUZZ_CHECK(t != "nan" && t != "-nan" && t != "inf" && t != "-inf", "a number that is not finite");
        // Whitespace at the end of the stream leaves an empty last token, so emptiness is tested
        // before t[0] is read. A token that starts like a number then passes if it has only
        // digits, dots and minus signs, or at least no "e": 12.5 passes, 1e-05 fails.
        if (!t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-' || t[0] == '.'))
            FUZZ_CHECK(t.find_first_not_of("0123456789.-") == std::string_view::npos ||
                           t.find('e') == std::string_view::npos,
                       "a number with an exponent");
    }
    FUZZ_CHECK(depth == 0, "q without Q");
}

// The drawing streams (pages, forms, patterns), inflated; images and font programs are skipped.
void check_streams(const std::string& pdf) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::size_t at = 0;
    while ((at = pdf.find(">>\nstream\n", at)) != std::string::npos) {
        // 10 is the length of the marker just found, so start is the first byte of the stream's
        // data.
        const std::size_t start = at + 10;
        const std::size_t end = pdf.find("\nendstream", start);
        FUZZ_CHECK(end != std::string::npos, "a stream without its end");
        // Searches backwards from the marker to the object's header, so the text tested below is
        // this stream's own dictionary.
        const std::size_t obj = pdf.rfind(" obj\n", at);
        const std::string dict = pdf.substr(obj, at - obj);
        // Moves on before the skip below, since a skipped stream would otherwise be found again
        // without end. It also keeps compressed bytes from being searched for the marker.
        at = end;
        if (dict.find("/Image") != std::string::npos || dict.find("/Length1") != std::string::npos ||
            dict.find("/OpenType") != std::string::npos || dict.find("/XML") != std::string::npos ||
            (dict.find("/Type /Pattern") == std::string::npos && dict.find("/Form") == std::string::npos &&
             dict.find("<<  /Length") == std::string::npos))
            continue;
        // The buffer is 64 MiB; a stream that inflates to more fails the check below, as
        // libdeflate then reports too little space.
        std::string out(std::size_t{64} << 20, '\0');
        std::size_t n = 0;
        FUZZ_CHECK(libdeflate_zlib_decompress(d, pdf.data() + start, end - start, out.data(), out.size(),
                                              &n) == LIBDEFLATE_SUCCESS,
                   "a Flate stream that does not inflate");
        out.resize(n);
        check_content(out);
    }
    libdeflate_free_decompressor(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brendosta;
    // The document is drawn first and the options from what follows, so a change in how many bytes
    // the document takes also changes the options a saved input gives.
    fuzz::ByteSource in(data, size);
    fuzz::RandomPdfDocument d = fuzz::random_pdf_document(in);
    pdf::PdfExportOptions options;
    // Gives a bleed of 0, 3, 6 or 9.
    options.print.bleed = in.below(4) * 3.0;
    options.print.cropMarks = in.below(2) != 0;
    options.print.cmyk = in.below(2) != 0;
    options.raster_scale = 0.5;
    const std::vector<std::vector<model::NodeId>> pages{d.top};
    auto bytes = pdf::export_pdf(d.doc, pages, options);
    if (!bytes) {
        // Other errors are accepted as ordinary refusals and end the run.
        FUZZ_CHECK(!std::holds_alternative<pdf::WriterFailed>(bytes.error()),
                   "the writer refused the walk's drawing");
        return 0;
    }
    FUZZ_CHECK(bytes->rfind("%PDF-1.7\n", 0) == 0, "header");
    // The size is tested first because size() - 6 would wrap round on a shorter text and make
    // compare throw.
    FUZZ_CHECK(bytes->size() >= 6 && bytes->compare(bytes->size() - 6, 6, "%%EOF\n") == 0, "trailer");
    check_streams(*bytes);
    return 0;
}
