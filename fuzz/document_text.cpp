// Whole documents over any text: whatever reads is written back in a form that reads again and writes the
// same bytes, holds the same content, and survives a value tree unchanged. Also the header pass, which
// must refuse every text whose top level is not an object and otherwise skip what the document reads, and
// the reading of both in one pass, which may read only what both passes read, and the reading as the
// text arrives in pieces, which may read only what the one pass reads, and the same document.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "model/json/document_codec.h"
#include "model/json/document_stream.h"

namespace brendosta::model::json::fuzz {
namespace {

CodecResult<void> skip_entry(void*, std::string_view, TextReader& r) {
    return r.skip_value();
}

void check_document(std::string_view text) {
    auto doc = read_document_text(text);

    TextReader header(text);
    auto pass = read_header_object(header, nullptr, skip_entry);
    if (doc && pass) FUZZ_CHECK(header.finish().has_value(), "the header pass reads the same object");
    if (doc && !pass) {
        FUZZ_CHECK(TextReader(text).peek() != TextReader::Next::Object,
                   "the header pass refuses only non-objects");
    }
    // The document read with its header in one pass: only where both passes read, and the same document.
    auto one = read_document_and_header(text, nullptr, skip_entry);
    if (one) {
        FUZZ_CHECK(doc.has_value() && pass.has_value(), "one pass reads only what both passes read");
        FUZZ_CHECK(same_saved_content(*one, *doc), "one pass reads the document both passes read");
    }
    // Pieces and batches sized from the text, so that both end anywhere.
    const std::size_t piece = 1 + text.size() % 61, batch = 1 + text.size() % 173;
    StreamedDocumentReader streamed(batch);
    for (std::size_t at = 0; at < text.size(); at += piece)
        if (!streamed.feed(text.substr(at, piece))) break;
    if (auto read = streamed.finish(nullptr, skip_entry)) {
        FUZZ_CHECK(one.has_value(), "the streamed read reads only what one pass reads");
        FUZZ_CHECK(same_saved_content(*read, *one), "the streamed read reads the document one pass reads");
    }
    if (!doc) return;

    const std::string first = write_document_text(*doc);
    auto again = read_document_text(first);
    FUZZ_CHECK(again.has_value(), "a written document reads back");
    FUZZ_CHECK(same_saved_content(*doc, *again), "a written document reads as the one written");
    FUZZ_CHECK(write_document_text(*again) == first, "the second write gives the same bytes");

    auto from_tree = read_document_value(document_to_value(*doc));
    FUZZ_CHECK(from_tree.has_value(), "a document's value tree reads back");
    FUZZ_CHECK(same_saved_content(*doc, *from_tree), "a document's value tree reads as the document");
}

}  // namespace
}  // namespace brendosta::model::json::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!brendosta::base::is_valid_utf8(text)) return 0;  // the reader refuses it before reading
    brendosta::model::json::fuzz::check_document(text);
    return 0;
}
