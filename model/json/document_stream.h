#pragma once
// A document read as its text arrives in pieces, without the whole text ever held.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "model/document.h"
#include "model/json/document_codec.h"

namespace brendosta::model::json {

// The node map's entries are read on the pool's threads as each batch of them (about `batch_bytes` of
// text) has come, and their text dropped; the rest of the text is kept and read at the end as
// read_document_and_header reads it, the map read so far standing for `nodes`. The text must be UTF-8
// (each piece is checked). Anything short of a clean read gives nothing, and so do more than 16 MiB before
// the map: the caller then reads the whole text, which gives the same records or the plain reader's error.
class StreamedDocumentReader {
  public:
    explicit StreamedDocumentReader(std::size_t batch_bytes = std::size_t{4} << 20);
    ~StreamedDocumentReader();
    StreamedDocumentReader(const StreamedDocumentReader&) = delete;
    StreamedDocumentReader& operator=(const StreamedDocumentReader&) = delete;

    // False once the reader has given up; later pieces are ignored.
    bool feed(std::string_view piece);
    // The text read so far outside the node map, `{}` standing for the map (empty once finished).
    std::string_view outside() const;
    std::optional<Document> finish(void* ctx, HeaderEntry other);

  private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace brendosta::model::json
