#pragma once
// Cursors over the entries of a value-tree object or of kept buffered entries, and over the elements of
// an array or buffered sequence: a reader takes a key, then its value, one entry at a time. Asking for a
// value before a key was taken is "value is missing".

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/scalars.h"

namespace brendosta::json {

class ValueMapCursor {
  public:
    // `object` must be an object and outlive the cursor.
    explicit ValueMapCursor(const Json& object);
    explicit ValueMapCursor(Json&&) = delete;
    ~ValueMapCursor();
    ValueMapCursor(const ValueMapCursor&) = delete;
    ValueMapCursor& operator=(const ValueMapCursor&) = delete;

    // The next entry's key in key order, its value set aside as pending (a pending value not taken is
    // dropped unread); none at the end.
    std::optional<std::string_view> next_key();
    // The pending value, taken; "value is missing" without one.
    CodecResult<const Json*> take_value();
    template <Codec C>
    CodecResult<typename C::Value> next_value() {
        auto v = take_value();
        if (!v) return CodecFailure(std::move(v.error()));
        return C::from_value(**v);
    }
    std::size_t size() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class BufferedMapCursor {
  public:
    explicit BufferedMapCursor(const BufferedValue::Map& entries) : entries_(&entries) {}
    explicit BufferedMapCursor(BufferedValue::Map&&) = delete;

    const BufferedValue* next_key() {
        if (pos_ >= entries_->size()) {
            pending_ = nullptr;
            return nullptr;
        }
        const auto& e = (*entries_)[pos_++];
        pending_ = &e.value;
        return &e.key;
    }
    CodecResult<const BufferedValue*> take_value() {
        if (!pending_) return json_error_custom(std::string(kValueMissing));
        return std::exchange(pending_, nullptr);
    }
    template <Codec C>
    CodecResult<typename C::Value> next_value() {
        auto v = take_value();
        if (!v) return CodecFailure(std::move(v.error()));
        return C::from_buffered(**v);
    }
    // Entries not yet taken.
    std::size_t left() const { return entries_->size() - pos_; }

  private:
    const BufferedValue::Map* entries_;
    std::size_t pos_ = 0;
    const BufferedValue* pending_ = nullptr;
};

// The elements of an array (value tree) or sequence (buffered content), each read by the codec asked for;
// none at the end.
class ValueSeqCursor {
  public:
    explicit ValueSeqCursor(const Json& array);
    explicit ValueSeqCursor(Json&&) = delete;
    template <Codec C>
    CodecResult<std::optional<typename C::Value>> next() {
        const Json* e = next_element();
        if (!e) return std::optional<typename C::Value>();
        auto x = C::from_value(*e);
        if (!x) return CodecFailure(std::move(x.error()));
        return std::optional<typename C::Value>(std::move(*x));
    }
    std::size_t read() const { return pos_; }

  private:
    const Json* next_element();
    const Json* array_;
    std::size_t pos_ = 0;
};

class BufferedSeqCursor {
  public:
    explicit BufferedSeqCursor(const BufferedValue::Seq& seq) : seq_(&seq) {}
    explicit BufferedSeqCursor(BufferedValue::Seq&&) = delete;
    template <Codec C>
    CodecResult<std::optional<typename C::Value>> next() {
        if (pos_ >= seq_->size()) return std::optional<typename C::Value>();
        auto x = C::from_buffered((*seq_)[pos_++]);
        if (!x) return CodecFailure(std::move(x.error()));
        return std::optional<typename C::Value>(std::move(*x));
    }
    std::size_t read() const { return pos_; }
    // After the reader is done: elements left are "invalid length {n}, expected {read} elements in
    // sequence".
    CodecResult<void> end() const {
        if (pos_ >= seq_->size()) return {};
        return de_invalid_length(seq_->size(), elements_in(pos_, "sequence"));
    }

  private:
    const BufferedValue::Seq* seq_;
    std::size_t pos_ = 0;
};

}  // namespace brendosta::json
