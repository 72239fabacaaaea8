/*
 * Writes a document as one JSON object, its envelope and its own fields side by side, and reads it
 * back. Every successful parse ends in `finish_parse`, which refuses newer versions, then checks
 * the tree and repairs it if needed. The routes differ in how the text arrives: in one pass, in
 * two passes that settle which error to report, or in pieces that are never held as a whole. The
 * one-pass and piecewise routes give up on trouble and leave the exact error to a slower one.
 * `header_entry` serves them all as the callback for envelope keys.
 */
#include "format/document_json.h"

#include <algorithm>
#include <limits>

#include "base/unicode.h"
#include "format/document_json_entry.h"
#include "format/zip_stream.h"
#include "json/text_reader.h"
#include "json/writer.h"
#include "model/json/document_codec.h"
#include "model/json/document_stream.h"
#include "model/tree_repair.h"

namespace brendosta::format {

namespace {

// Sorts pointers rather than the images, as `doc` is const; the index then comes out by id,
// whatever order the document holds them in.
void write_envelope(json::JsonWriter& w, const model::Document& doc,
                    model::json::NodeMapText nodes = model::json::NodeMapText::written) {
    std::vector<const model::StoredImage*> images;
    images.reserve(doc.images.size());
    for (const model::StoredImage& img : doc.images)
        images.push_back(&img);
    std::sort(images.begin(), images.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
    json::JsonObject o = w.object();
    o.field("format", "pelto");
    o.field("version", kFormatVersion);
    json::JsonArray index = o.key("imageIndex").array();
    for (const model::StoredImage* img : images) {
        json::JsonObject e = index.element().object();
        e.field("hash", img->id);
        e.field("width", img->width);
        e.field("height", img->height);
        e.end();
    }
    index.end();
    // Writes into the still open object `o`, which is what puts the document's fields beside the
    // envelope's; `o.end()` has to come after it.
    model::json::serialize_document(o, doc, nodes);
    o.end();
}

// `write_document_json_indented` searches for a key preceded by these same two spaces, so a change
// of indent must be made in its `kKey` too.
const json::IndentedForm kIndented{"  ", true};

// Travels through the model reader as a `void*`; `header_entry` casts it back, so whatever is
// passed along with that callback must be a `HeaderCtx`.
struct HeaderCtx {
    DocumentHeader header;
};

// Collects the "hash" strings of the index and skips everything else: elements that are not
// objects, other keys such as "width", and hashes that are not strings. Only malformed JSON makes
// it fail. Repeated hashes merge in the set.
json::CodecResult<void> read_image_index(json::TextReader& r, std::set<std::string>& out) {
    if (auto b = r.begin_array(); !b) return b;
    // Made only after `begin_array` has succeeded; its destructor then runs on each way out, early
    // error returns included.
    json::LeaveOnExit leave{r};
    bool first = true;
    while (true) {
        auto more = r.next_element(first);
        if (!more) return json::CodecFailure(std::move(more.error()));
        if (!*more) return {};
        if (r.peek() != json::TextReader::Next::Object) {
            if (auto s = r.skip_value(); !s) return s;
            continue;
        }
        if (auto b = r.begin_object(); !b) return b;
        json::LeaveOnExit leave_entry{r};
        bool first_key = true;
        while (true) {
            auto key = r.next_key(first_key);
            if (!key) return json::CodecFailure(std::move(key.error()));
            if (!*key) break;
            const bool is_hash = **key == "hash";
            if (auto c = r.expect_colon(); !c) return c;
            if (is_hash && r.peek() == json::TextReader::Next::String) {
                auto s = r.read_string();
                if (!s) return json::CodecFailure(std::move(s.error()));
                out.emplace(*s);
            } else if (auto s = r.skip_value(); !s) {
                return s;
            }
        }
    }
}

// Each path must consume the value of `key`, by reading or by skipping it, or the reader would be
// left in the middle of a member.
json::CodecResult<void> header_entry(void* ctx, std::string_view key, json::TextReader& r) {
    DocumentHeader& h = static_cast<HeaderCtx*>(ctx)->header;
    if (key == "version") {
        // Clearing first makes the last of several "version" keys decide, even if its value is
        // unusable: 2 followed by "x" leaves no version. "imageIndex" works the same way.
        h.version.reset();
        if (r.peek() == json::TextReader::Next::Number) {
            auto n = r.read_number();
            if (!n) return json::CodecFailure(std::move(n.error()));
            // Any other kind of number leaves the version empty, which `newer_version` treats as
            // not newer.
            if (n->kind == json::ValueKind::U64) h.version = n->u;
            return {};
        }
        return r.skip_value();
    }
    if (key == "imageIndex") {
        h.image_hashes.reset();
        if (r.peek() == json::TextReader::Next::Array) {
            std::set<std::string> hashes;
            if (auto a = read_image_index(r, hashes); !a) return a;
            h.image_hashes = std::move(hashes);
            return {};
        }
        return r.skip_value();
    }
    return r.skip_value();
}

}  // namespace

LoadResult<void> check_utf8(std::string_view text) {
    if (auto bad = base::first_utf8_error(text)) return invalid_file(base::utf8_error_message(*bad));
    return {};
}

LoadResult<void> write_document_json(ZipWriter& zip, std::string_view entry, const model::Document& doc) {
    auto sink = zip.begin_entry(entry, kDeflated.zip());
    if (!sink) return load_other(sink.error());
    json::JsonWriter w(**sink, 64 * 1024);
    write_envelope(w, doc);
    // `finish` goes first because up to 64 KiB may still sit in the writer's buffer. The entry is
    // ended before either result is looked at, so a failed flush doesn't leave it open, and the
    // flush error is the one reported first.
    auto flushed = w.finish();
    auto ended = zip.end_entry();
    if (!flushed) return load_other(flushed.error().message);
    if (!ended) return load_other(ended.error());
    return {};
}

std::string document_json_text(const model::Document& doc) {
    std::string out;
    json::JsonWriter w(out);
    write_envelope(w, doc);
    (void)w.finish();
    return out;
}

std::string document_json_indented_text(const model::Document& doc) {
    std::string out;
    json::JsonWriter w(out, kIndented);
    write_envelope(w, doc);
    (void)w.finish();
    return out;
}

void write_document_json_indented(const model::Document& doc, const std::function<void(std::string&&)>& put) {
    // Everything but the node map, in its place in key order; the map then goes between.
    std::string text;
    {
        json::JsonWriter w(text, kIndented);
        write_envelope(w, doc, model::json::NodeMapText::left_empty);
        (void)w.finish();
    }
    // A line break and exactly one indent before a quote start only the envelope's own keys (a string
    // holds no raw line break), and "nodes" is one of them once.
    constexpr std::string_view kKey = "\n  \"nodes\": ";
    // `at` is the start of the line break before the key. `text` keeps all up to and including the
    // space after the colon, the two bytes of "{}" are dropped, and `rest` begins right behind
    // them.
    const std::size_t at = text.find(kKey);
    // If the empty map isn't where it is expected, the whole text goes out as a single piece: same
    // content, more memory.
    if (at == std::string::npos || text.compare(at + kKey.size(), 2, "{}") != 0)
        return put(document_json_indented_text(doc));
    // Has to be copied before `text` is cut and moved away.
    std::string rest = text.substr(at + kKey.size() + 2);
    text.resize(at + kKey.size());
    put(std::move(text));
    model::json::write_node_map_indented(doc.nodes, kIndented, put);
    put(std::move(rest));
}

json::CodecResult<DocumentHeader> read_document_json_header(std::string_view text) {
    if (auto bad = base::first_utf8_error(text))
        return json::json_error_custom(base::utf8_error_message(*bad));
    json::TextReader r(text);
    HeaderCtx ctx;
    if (auto h = model::json::read_header_object(r, &ctx, header_entry); !h)
        return json::CodecFailure(std::move(h.error()));
    if (auto f = r.finish(); !f) return json::CodecFailure(std::move(f.error()));
    return std::move(ctx.header);
}

json::CodecResult<model::Document> parse_document_body(std::string_view text) {
    return model::json::read_document_text(text);
}

namespace {

// A missing version passes as not newer. Larger numbers are clamped for display: 4294967301 is
// shown as 4294967295, where a plain cast would show 5.
std::optional<LoadError> newer_version(const DocumentHeader& header) {
    if (!header.version || *header.version <= kFormatVersion) return std::nullopt;
    const std::uint64_t v = *header.version;
    const auto shown =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
    return LoadError{NewerVersion{shown}};
}

// The version is tested before the tree, so a newer document is refused rather than repaired. The
// test repeats the one in the two-pass route because the other routes learn the version only
// together with the body.
LoadResult<ParsedDocument> finish_parse(model::Document&& body, DocumentHeader&& header) {
    if (auto newer = newer_version(header)) return tl::unexpected(std::move(*newer));
    ParsedDocument out{std::move(body), {}, std::move(header.image_hashes)};
    out.problems = model::check_tree(out.document);
    // A tree without problems is left untouched. Otherwise the repair gets the same list, so
    // `problems` being non-empty tells the caller that the document went through it.
    if (!out.problems.empty()) model::normalize_loaded_document(out.document, &out.problems);
    return out;
}

}  // namespace

LoadResult<ParsedDocument> parse_document_json_in_passes(std::string_view text) {
    if (auto u = check_utf8(text); !u) return tl::unexpected(u.error());
    auto header = read_document_json_header(text);
    if (!header) return invalid_file(header.error().to_string());
    // Comes before the body is parsed, so a newer file is reported as such even when its body
    // can't be read by this version.
    if (auto newer = newer_version(*header)) return tl::unexpected(std::move(*newer));
    auto body = parse_document_body(text);
    if (!body) return invalid_file(body.error().to_string());
    return finish_parse(std::move(*body), std::move(*header));
}

LoadResult<ParsedDocument> parse_document_json(std::string_view text) {
    if (auto u = check_utf8(text); !u) return tl::unexpected(u.error());
    // The header is read with the body. Whatever fails is read again in two passes, whose first failure
    // (the header's, a newer version, then the body's) is the one reported.
    HeaderCtx ctx;
    auto body = model::json::read_document_and_header(text, &ctx, header_entry);
    if (!body) return parse_document_json_in_passes(text);
    return finish_parse(std::move(*body), std::move(ctx.header));
}

// Each failure returns nothing, a newer version included; the caller learns the reason by parsing
// the whole text.
std::optional<ParsedDocument> parse_document_json_pieces(
    const TextPieces& pieces, std::uint64_t cap,
    const std::function<bool(std::string_view outside)>& accept) {
    model::json::StreamedDocumentReader reader;
    std::uint64_t count = 0;
    const bool whole = pieces([&](std::string_view piece) {
        count += piece.size();
        // The count is tested first, so the piece that crosses `cap` is never fed to the reader.
        return count <= cap && reader.feed(piece);
    });
    // `count` is tested again so that the limit holds whatever `pieces` returned.
    if (!whole || count > cap) return std::nullopt;
    // Asked once all pieces are in but before the document is finished, so a refusal saves that
    // work. An empty `accept` lets every text through.
    if (accept && !accept(reader.outside())) return std::nullopt;
    HeaderCtx ctx;
    auto body = reader.finish(&ctx, header_entry);
    if (!body) return std::nullopt;
    auto parsed = finish_parse(std::move(*body), std::move(ctx.header));
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
}

std::optional<ParsedDocument> parse_document_json_entry(const ZipReader& zip, const ZipEntryInfo& entry,
                                                        std::uint64_t cap, std::uint64_t from_bytes) {
    // Goes by the declared size. With the default of 32 MiB, an entry of 33,554,431 bytes is left
    // to the caller and one of 33,554,432 is streamed; the pieces are still counted against `cap`
    // as they arrive.
    if (entry.uncompressed_size < from_bytes || entry.uncompressed_size > cap) return std::nullopt;
    return parse_document_json_pieces(
        [&](const std::function<bool(std::string_view)>& sink) {
            return stream_zip_entry(zip, entry, cap + 1, sink).has_value();
        },
        cap);
}

// Keeps the document and its problems and drops the image hashes, so a caller that needs those
// must use `parse_document_json`.
LoadResult<LibraryDocument> read_library_document(std::string_view text) {
    auto parsed = parse_document_json(text);
    if (!parsed) return tl::unexpected(parsed.error());
    return LibraryDocument{std::move(parsed->document), std::move(parsed->problems)};
}

}  // namespace brendosta::format
