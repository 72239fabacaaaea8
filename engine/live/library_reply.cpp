/*
 * Turns a library server's reply into one line of text for error messages, and reads a published
 * library out of the bytes a server sent. The text is built by visiting the reply variant, with
 * helpers that append archives and usage records to the same string. Reading is separate from
 * this: it loads the bytes as a native document and hands back its library or an error text.
 */
#include "engine/live/library_reply.h"

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/overloaded.h"
#include "format/native_archive.h"
#include "json/errors.h"

namespace brendosta::engine {

namespace {

void append_archive(std::string& out, const std::string& bytes) {
    // The limit itself is still listed: 4096 bytes are written out one by one, while 4097 become
    // the short form with their count.
    if (bytes.size() > kMaxListedArchiveBytes) {
        out += "[\u2026 " + base::format_uint(bytes.size()) + " bytes]";
        return;
    }
    out += '[';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) out += ", ";
        // The cast is needed because char may be signed: without it the byte 255 could be taken as
        // -1.
        out += base::format_uint(static_cast<unsigned char>(bytes[i]));
    }
    out += ']';
}

void append_usage(std::string& out, const LibraryUsage& u) {
    out += "Usage { file: " + json::quote_for_display(u.file) + ", components: [";
    // Separators go before every item but the first, so an empty list still gives "components:
    // []".
    for (std::size_t i = 0; i < u.components.size(); ++i) {
        if (i != 0) out += ", ";
        out += "(NodeId(" + base::format_uint(u.components[i].first) + "), " +
               base::format_uint(u.components[i].second) + ")";
    }
    out += "] }";
}

}  // namespace

std::string library_reply_debug_text(const LibraryReply& reply) {
    using namespace library_reply;
    std::string out;
    // Each reply type has its own branch and there is no catch-all, so a type added to the variant
    // needs a branch here before this compiles.
    std::visit(
        base::Overloaded{
            [&](const Ready& r) {
                out = std::string("Ready { access: ") + (r.access == collab::Access::edit ? "Edit" : "View") +
                      " }";
            },
            [&](const Library& r) {
                out = "Library { version: " + base::format_uint(r.version) + ", archive: ";
                append_archive(out, r.archive);
                out += " }";
            },
            [&](const Unchanged& r) { out = "Unchanged { version: " + base::format_uint(r.version) + " }"; },
            [&](const Empty&) { out = "Empty"; },
            [&](const Published& r) { out = "Published { version: " + base::format_uint(r.version) + " }"; },
            [&](const Usage& r) {
                out = "Usage([";
                for (std::size_t i = 0; i < r.files.size(); ++i) {
                    if (i != 0) out += ", ";
                    out += "FileUsage { usage: ";
                    append_usage(out, r.files[i].usage);
                    out += ", updated: " + base::format_uint(r.files[i].updated) + " }";
                }
                out += "])";
            },
            [&](const Failed& r) { out = "Failed { reason: " + json::quote_for_display(r.reason) + " }"; },
        },
        reply);
    return out;
}

std::string unexpected_reply_text(const LibraryReply& reply) {
    return "the server answered " + library_reply_debug_text(reply);
}

tl::expected<model::PublishedLibrary, std::string> read_server_library(std::string_view bytes) {
    // Loading and finding the library fail with different texts. On success the library is copied
    // out, so it doesn't depend on the loaded document, which ends with this call.
    auto loaded = format::read_native_document(bytes);
    if (!loaded)
        return tl::unexpected(fmt::format("the server sent a library that can't be read ({})",
                                          format::load_error_text(loaded.error())));
    if (!loaded->document.published_library)
        return tl::unexpected(std::string("the server sent a file without a library"));
    return *loaded->document.published_library;
}

}  // namespace brendosta::engine
