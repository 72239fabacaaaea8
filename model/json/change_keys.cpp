/*
 * Turns change targets into short text keys and property enumerators into name strings. One
 * visitor handles the kinds of target and hands keyed entries to a second one over the kinds of
 * entry; the routines that return strings are built on the first. Neither visitor has a catch-all,
 * so a new alternative stops the build until it is given a form.
 */
#include "model/json/change_keys.h"

#include "base/number_text.h"
#include "base/overloaded.h"
#include "json/value.h"

namespace brendosta::model::json {

Json node_prop_to_value(NodeProp p) {
    return Json(std::string(base::name_of(p)));
}

Json doc_prop_to_value(DocProp p) {
    return Json(std::string(base::name_of(p)));
}

namespace {

void entry_key(std::string& out, const EntryKey& key) {
    std::visit(base::Overloaded{
                   [&](const StyleEntry& e) { (out += "style/") += e.id; },
                   [&](const CommentEntry& e) {
                       out += "comment/";
                       base::append_uint(out, e.number);
                   },
                   [&](const CollectionEntry& e) { (out += "collection/") += e.id; },
                   [&](const VariableEntry& e) { (out += "variable/") += e.id; },
                   [&](const DevSnapshotEntry& e) {
                       out += "devSnapshot/";
                       base::append_uint(out, e.layer);
                   },
                   [&](const ImageEntry& e) { (out += "image/") += e.hash; },
               },
               key);
}

}  // namespace

// Text already in `out` is kept, so a caller can build a longer line in one string.
void format_entry_key(std::string& out, const ChangeTarget& target) {
    std::visit(base::Overloaded{
                   [&](const NodePropTarget& t) {
                       base::append_uint(out, t.id);
                       (out += '/') += base::name_of(t.prop);
                   },
                   [&](const NodeTarget& t) {
                       base::append_uint(out, t.id);
                       // No NodeProp is named "layer", so "12/layer" cannot be mistaken for a
                       // property key of layer 12.
                       out += "/layer";
                   },
                   [&](const DocPropTarget& t) { (out += "doc/") += base::name_of(t.prop); },
                   [&](const EntryTarget& t) { entry_key(out, t.key); },
               },
               target);
}

std::string entry_key_text(const ChangeTarget& target) {
    std::string out;
    format_entry_key(out, target);
    return out;
}

std::vector<std::string> entry_key_texts(std::span<const ChangeTarget> targets) {
    std::vector<std::string> out;
    // One key per target in the same order, so indexes match; repeated targets give repeated keys.
    out.reserve(targets.size());
    for (const auto& t : targets)
        out.push_back(entry_key_text(t));
    return out;
}

}  // namespace brendosta::model::json
