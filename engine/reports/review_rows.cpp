/*
 * Turns the entries of a branch review into rows of a label and a state byte. review_rows hands
 * each entry to review_row, which makes the label by the entry's variant type and asks
 * review_entry_state for the byte once there is a label. A resource's name comes from its recorded
 * JSON or, without one, from the snapshot's resource turned into JSON, so one lookup by key serves
 * both. Entries without a label are dropped, so the result can be shorter than the input.
 */
#include "engine/reports/review_rows.h"

#include <charconv>

#include "base/overloaded.h"
#include "base/unicode.h"
#include "engine/dev/code_names.h"
#include "model/json/comment_codec.h"
#include "model/json/style_codec.h"
#include "model/json/variable_codec.h"

namespace brendosta::engine {

namespace {

std::optional<std::string_view> kind_word(ReviewKind kind) {
    switch (kind) {
        case ReviewKind::style:
            return "style";
        case ReviewKind::comment:
            return "comment";
        case ReviewKind::variable_collection:
            return "variable collection";
        case ReviewKind::variable:
            return "variable";
        case ReviewKind::other:
            break;
    }
    return std::nullopt;
}

// The whole key must be a decimal number that fits 64 bits: "12" gives 12, while "", "12a" and
// "-1" give none.
std::optional<std::uint64_t> comment_id(std::string_view key) {
    std::uint64_t id = 0;
    auto r = std::from_chars(key.data(), key.data() + key.size(), id);
    if (r.ec != std::errc() || r.ptr != key.data() + key.size()) return std::nullopt;
    return id;
}

// The resource as the snapshot holds it, as a value; none when it is not there.
std::optional<json::Json> resource_value(const model::Document& doc, ReviewKind kind, std::string_view key) {
    const std::string id(key);
    switch (kind) {
        case ReviewKind::style:
            if (const auto* s = doc.styles.find(id)) return model::json::style_to_value(*s);
            break;
        case ReviewKind::comment:
            if (auto n = comment_id(key)) {
                if (const auto* c = doc.comments.find(*n)) return model::json::comment_to_value(*c);
            }
            break;
        case ReviewKind::variable_collection:
            if (const auto* c = doc.variables.collections.find(id))
                return model::json::collection_to_value(*c);
            break;
        case ReviewKind::variable:
            if (const auto* v = doc.variables.variables.find(id)) return model::json::variable_to_value(*v);
            break;
        case ReviewKind::other:
            break;
    }
    return std::nullopt;
}

// Looks the resource up without building the JSON that resource_value makes. A comment key that is
// not a number counts as absent.
bool resource_present(const model::Document& doc, ReviewKind kind, std::string_view key) {
    const std::string id(key);
    switch (kind) {
        case ReviewKind::style:
            return doc.styles.find(id) != nullptr;
        case ReviewKind::comment: {
            auto n = comment_id(key);
            return n && doc.comments.find(*n) != nullptr;
        }
        case ReviewKind::variable_collection:
            return doc.variables.collections.find(id) != nullptr;
        case ReviewKind::variable:
            return doc.variables.variables.find(id) != nullptr;
        case ReviewKind::other:
            break;
    }
    return false;
}

std::string name_of(const json::Json& value) {
    if (!value.is_object()) return {};
    auto it = value.find("name");
    // "text" is tried when "name" is absent. A "name" that is there but is not a string gives an
    // empty name, with no second try.
    if (it == value.end()) it = value.find("text");
    if (it == value.end() || !it->is_string()) return {};
    return std::string(base::char_substr(it->get_ref<const std::string&>(), 0, kMaxReviewNameChars));
}

}  // namespace

std::optional<ReviewEntryName> review_entry_name(const model::Document& snapshot, ReviewKind kind,
                                                 std::string_view key, const json::Json* recorded) {
    auto word = kind_word(kind);
    if (!word) return std::nullopt;
    // A recorded value settles the name even when it yields an empty one; the snapshot is not
    // asked then.
    if (recorded) return ReviewEntryName{*word, name_of(*recorded)};
    auto found = resource_value(snapshot, kind, key);
    return ReviewEntryName{*word, found ? name_of(*found) : std::string()};
}

std::uint8_t review_entry_state(const model::Document& snapshot, const ReviewEntry& entry) {
    const auto* resource = std::get_if<ReviewResourceEntry>(&entry);
    // Text entries and other entries carry no resource to look up, so they get 2 before the
    // snapshot matters.
    if (!resource) return 2;
    if (!resource->recorded) return 1;
    return resource_present(snapshot, resource->kind, resource->key) ? 2 : 0;
}

std::optional<ReviewRow> review_row(const model::Document& snapshot, const ReviewEntry& entry) {
    std::optional<std::string> label = std::visit(
        base::Overloaded{
            [](const ReviewTextEntry& e) -> std::optional<std::string> { return capitalize_first(e.text); },
            [&](const ReviewResourceEntry& e) -> std::optional<std::string> {
                // The pointer refers into the entry itself, which outlives this call, so the
                // recorded value is not copied.
                auto name = review_entry_name(snapshot, e.kind, e.key, e.recorded ? &*e.recorded : nullptr);
                if (!name) return std::nullopt;
                // A style named Brand/Red gives: Style “Brand/Red”. With no name found the quotes
                // stay, with nothing between them.
                return capitalize_first(name->kind) + " \u201C" + name->name + "\u201D";
            },
            [](const ReviewOtherEntry&) -> std::optional<std::string> { return std::nullopt; },
        },
        entry);
    if (!label) return std::nullopt;
    return ReviewRow{std::move(*label), review_entry_state(snapshot, entry)};
}

std::vector<ReviewRow> review_rows(const model::Document& snapshot, const std::vector<ReviewEntry>& entries) {
    std::vector<ReviewRow> out;
    for (const ReviewEntry& e : entries) {
        if (auto row = review_row(snapshot, e)) out.push_back(std::move(*row));
    }
    return out;
}

}  // namespace brendosta::engine
