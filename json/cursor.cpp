/*
 * Walks a value-tree object or array in place, handing out views and pointers into the tree
 * instead of copies. For objects, next_key must come before each take_value.
 */
#include "json/cursor.h"

#include "json/value.h"

namespace brendosta::json {

struct ValueMapCursor::Impl {
    Json::const_iterator it;
    Json::const_iterator end;
    const Json* pending = nullptr;
    std::size_t size = 0;
};

ValueMapCursor::ValueMapCursor(const Json& object)
    : impl_(std::make_unique<Impl>(Impl{object.begin(), object.end(), nullptr, object.size()})) {}

// Defined here because destroying the unique_ptr needs Impl to be complete.
ValueMapCursor::~ValueMapCursor() = default;

std::optional<std::string_view> ValueMapCursor::next_key() {
    if (impl_->it == impl_->end) {
        impl_->pending = nullptr;
        return std::nullopt;
    }
    std::string_view key = impl_->it.key();
    impl_->pending = &impl_->it.value();
    ++impl_->it;
    return key;
}

CodecResult<const Json*> ValueMapCursor::take_value() {
    if (!impl_->pending) return json_error_custom(std::string(kValueMissing));
    // Clearing pending makes a second take without a new key fail instead of giving the same value
    // twice.
    return std::exchange(impl_->pending, nullptr);
}

std::size_t ValueMapCursor::size() const {
    return impl_->size;
}

ValueSeqCursor::ValueSeqCursor(const Json& array) : array_(&array) {}

const Json* ValueSeqCursor::next_element() {
    if (pos_ >= array_->size()) return nullptr;
    return &(*array_)[pos_++];
}

}  // namespace brendosta::json
