/*
 * Decides whether a guest's batch becomes part of the hosted document, and builds the operations
 * that repair the guest's copy when it doesn't. check_op_limits applies the batch to a copy,
 * compares which entries exist before and after, and swaps the copy in after the last test.
 * refusal_fixes reads the host's values for what the batch touched, so it has to run on the
 * session as the refusal left it. Ids carry their owner in the upper 32 bits, which ties new
 * layers and entries to the sender. document_as_ops writes a whole document as one batch.
 */
#include "collab/host_checks.h"

#include <charconv>
#include <map>
#include <set>

#include <fmt/format.h>

#include "base/base64.h"
#include "base/hash.h"
#include "base/overloaded.h"
#include "base/unicode.h"
#include "collab/apply_ops.h"
#include "collab/diff_ops.h"
#include "collab/doc_diff.h"
#include "collab/history_keys.h"
#include "model/tree.h"

namespace brendosta::collab {

namespace {

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

// The number a text id carries after its prefix; none for ids without one.
std::optional<std::uint64_t> number_after(const std::string& id, std::string_view prefix) {
    if (!std::string_view(id).starts_with(prefix)) return std::nullopt;
    const std::string_view digits = std::string_view(id).substr(prefix.size());
    if (digits.empty()) return std::nullopt;
    // Each character must be a digit, so S:12:3 and S:-1 carry no number.
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // A number too large for 64 bits sets ec and counts as none, so it can't pass for an id in
    // somebody's space.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

// Snapshots and images carry no client number; check_new_entry deals with both before it asks for
// one.
std::optional<std::uint64_t> entry_id_number(const EntryKey& key) {
    return std::visit(
        base::Overloaded{
            [](const StyleEntry& e) { return number_after(e.id, "S:"); },
            [](const CommentEntry& e) -> std::optional<std::uint64_t> { return e.number; },
            [](const CollectionEntry& e) { return number_after(e.id, "VariableCollectionId:"); },
            [](const VariableEntry& e) { return number_after(e.id, "VariableID:"); },
            [](const DevSnapshotEntry&) -> std::optional<std::uint64_t> { return std::nullopt; },
            [](const ImageEntry&) -> std::optional<std::uint64_t> { return std::nullopt; },
        },
        key);
}

// A key as messages show it, with an id from a peer cut to a readable length.
std::string shown_key(const EntryKey& key) {
    std::string text = describe_entry_key(key);
    constexpr std::size_t kShownChars = 120;
    // Measured and cut in characters: a text of 120 is shown whole, one of 121 loses its last
    // character and gains the ellipsis.
    if (base::char_count(text) > kShownChars)
        text = std::string(base::char_substr(text, 0, kShownChars)) + "…";
    return text;
}

// A new entry must lie in the sender's id space: ids of client 0, of other clients and ids that carry
// no number are all refused, so a guest can neither take an id another client may hand out nor
// collide with what existed before the session.
CollabResult<void> check_new_entry(const KeyedDocument& after, const EntryKey& key, std::uint32_t sender) {
    // A snapshot is named by its layer, so the test is whether that layer exists once the batch is
    // applied. One batch may therefore bring both the layer and its snapshot.
    if (const auto* snap = std::get_if<DevSnapshotEntry>(&key)) {
        if (!model::contains_node(after.doc, snap->layer))
            return collab_fail(fmt::format("new {} has no layer", shown_key(key)));
        return {};
    }
    if (std::holds_alternative<ImageEntry>(key)) return {};  // named by its bytes, checked apart
    const std::optional<std::uint64_t> number = entry_id_number(key);
    if (!number)
        return collab_fail(fmt::format("new {} isn't in client {}'s id space", shown_key(key), sender));
    // The upper half names the client and the lower half tells its ids apart: 12884901893 is 3 *
    // 4294967296 + 5, so it belongs to client 3.
    const auto owner = static_cast<std::uint32_t>(*number >> 32);
    if (owner != sender)
        return collab_fail(fmt::format("new {} isn't in client {}'s id space (it is client {}'s)",
                                       shown_key(key), sender, owner));
    return {};
}

// Image entries are named by the SHA-256 of their bytes: a guest can't put other bytes under a hash.
CollabResult<void> check_image_bytes(const PutOp& put) {
    // Puts of other entries, and values without bytes that can be decoded, pass here; only decoded
    // bytes can disagree with the hash.
    const auto* image = std::get_if<ImageEntry>(&put.entry);
    if (image == nullptr || !put.value.is_object()) return {};
    auto it = put.value.find("bytes");
    if (it == put.value.end() || !it->is_string()) return {};  // applying reports the shape
    auto bytes = base::base64_decode(it->get_ref<const std::string&>());
    if (!bytes) return {};
    const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (base::sha256_hex(view) != image->hash)
        return collab_fail(fmt::format("the bytes of {} don't match its hash", shown_key(put.entry)));
    return {};
}

// The view borrows the stored key text, so it must not outlive keyed or a change to its keys. A
// layer without a key gives an empty view.
std::string_view position_key_of_host(const KeyedDocument& keyed, NodeId id) {
    const PositionKey* k = keyed.key_of(id);
    return k ? std::string_view(*k) : std::string_view();
}

// Adds to the set without clearing it, so one call for the document before the batch and one for
// the copy after it collect the union of both lists.
void add_examined(EntryKeySet& keys, const KeyedDocument& keyed, std::size_t kind) {
    for (EntryKey& k : entry_keys_of_kind(keyed, kind))
        keys.insert(std::move(k));
}

}  // namespace

// Tells presence only. An entry whose content changed under the same id therefore counts as
// unchanged in check_op_limits and needs no ownership test.
bool entry_exists(const KeyedDocument& keyed, const EntryKey& key) {
    const model::Document& doc = keyed.doc;
    return std::visit(
        base::Overloaded{
            [&](const StyleEntry& e) { return doc.styles.find(e.id) != nullptr; },
            [&](const CommentEntry& e) { return doc.comments.contains(e.number); },
            [&](const CollectionEntry& e) { return doc.variables.collections.find(e.id) != nullptr; },
            [&](const VariableEntry& e) { return doc.variables.variables.find(e.id) != nullptr; },
            [&](const DevSnapshotEntry& e) { return doc.dev_snapshots.contains(e.layer); },
            [&](const ImageEntry& e) { return doc.images.find(e.hash) != nullptr; },
        },
        key);
}

std::vector<EntryKey> entry_keys_of_kind(const KeyedDocument& keyed, std::size_t kind) {
    const model::Document& doc = keyed.doc;
    std::vector<EntryKey> out;
    switch (kind) {
        case 0:
            for (const auto& s : doc.styles)
                out.emplace_back(StyleEntry{s.id});
            break;
        case 1:
            for (const auto& c : doc.comments)
                out.emplace_back(CommentEntry{c.id});
            break;
        case 2:
            for (const auto& c : doc.variables.collections)
                out.emplace_back(CollectionEntry{c.id});
            break;
        case 3:
            for (const auto& v : doc.variables.variables)
                out.emplace_back(VariableEntry{v.id});
            break;
        // An unknown kind yields an empty list, not an error.
        default:
            break;
    }
    return out;
}

// The count, the sequence and the layer ids are tested before the costly copy of the document, and
// session isn't written until the last test has passed. A batch based on an older sequence goes on
// to be applied; one based on a sequence the host hasn't reached is a protocol error.
CollabResult<void> check_op_limits(HostSession& session, std::uint32_t sender, std::uint64_t base_seq,
                                   const ChangeBatch& changes) {
    const HostLimits& limits = session.limits;
    if (changes.size() > limits.max_batch_changes)
        return collab_fail(
            fmt::format("{} changes in one batch (at most {})", changes.size(), limits.max_batch_changes));
    if (base_seq > session.seq)
        return tl::unexpected(CollabError(ProtocolError{
            fmt::format("based on sequence {}, but the server is at {}", base_seq, session.seq)}));
    const KeyedDocument& before = session.document;
    for (const ChangeOp& op : changes) {
        // Layers the host has, or had deleted during the session, are exempt. A client can so
        // bring back a layer made by another client, for example by undoing its deletion. Other
        // new ids must have the sender in their upper 32 bits.
        const auto* c = std::get_if<CreateOp>(&op);
        if (c == nullptr || model::contains_node(before.doc, c->id) || session.deleted_nodes.contains(c->id))
            continue;
        if (static_cast<std::uint32_t>(c->id >> 32) != sender)
            return collab_fail(fmt::format("new node {} isn't in client {}'s id space", c->id, sender));
    }

    KeyedDocument copy = before;
    auto outcome = apply_ops(copy, changes, false);
    if (!outcome) return tl::unexpected(std::move(outcome.error()));
    // Counts the layers of the result, so a batch that removes as many as it creates still passes
    // at the limit.
    if (copy.doc.nodes.size() > limits.max_layers)
        return collab_fail(fmt::format("more than {} layers", limits.max_layers));

    EntryKeySet examined;
    for (const ChangeOp& op : changes) {
        if (const auto* s = std::get_if<SetDocOp>(&op)) {
            // Setting a whole list can add and drop entries, so the lists of both sides are
            // examined. Replacing styles A and B by B and C examines all three, and finds A gone
            // and C new.
            if (auto kind = list_kind_of(s->prop)) {
                add_examined(examined, before, *kind);
                add_examined(examined, copy, *kind);
            }
        } else if (const auto* p = std::get_if<PutOp>(&op)) {
            // The bytes are compared for each Put of an image, also when the document already has
            // that image. Images stay out of examined because their name comes from their content
            // and has no owner.
            if (auto r = check_image_bytes(*p); !r) return r;
            if (!std::holds_alternative<ImageEntry>(p->entry)) examined.insert(p->entry);
        } else if (const auto* r = std::get_if<RemoveOp>(&op)) {
            if (!std::holds_alternative<ImageEntry>(r->entry)) examined.insert(r->entry);
        }
    }
    // The pointers refer to elements of examined, so that set must not lose any of them while this
    // list is in use.
    std::vector<std::pair<const EntryKey*, bool>> changed;  // key, exists after
    for (const EntryKey& key : examined) {
        const bool was = entry_exists(before, key);
        const bool is = entry_exists(copy, key);
        if (was == is) continue;
        changed.emplace_back(&key, is);
        // As with layers, an entry deleted earlier in the session may return under its old id,
        // whoever sends it.
        if (is && !session.deleted_entries.contains(key))
            if (auto r = check_new_entry(copy, key, sender); !r) return r;
    }

    // No test follows from here on, so the session can be written. Created ids leave the deleted
    // set first; an id that the outcome lists as deleted thus ends up marked as deleted, even if
    // the same batch created it.
    for (const ChangeOp& op : changes)
        if (const auto* c = std::get_if<CreateOp>(&op)) session.deleted_nodes.erase(c->id);
    session.deleted_nodes.insert(outcome->deleted.begin(), outcome->deleted.end());
    for (const auto& [key, is] : changed) {
        if (is) {
            session.deleted_entries.erase(*key);
        } else {
            session.deleted_entries.insert(*key);
        }
    }
    session.document = std::move(copy);
    // Stays at the largest value instead of wrapping to 0, which would make the clients' bases
    // look as if they were ahead of the host.
    if (session.seq < kMaxU64) ++session.seq;
    return {};
}

// Notes what the batch touched and then answers with the host's state: a layer the host lacks is
// deleted, a changed property is set back, and a deleted layer is created again with its subtree.
// A failure on the way returns the error without a partial list.
CollabResult<ChangeBatch> refusal_fixes(const HostSession& session, const ChangeBatch& changes) {
    const KeyedDocument& host = session.document;
    // A limit of 0 still leaves room for one fix.
    const std::uint64_t cap = std::max<std::uint64_t>(session.limits.max_batch_changes, 1);
    const auto too_many = [&] { return collab_fail(fmt::format("the fixes would pass {} changes", cap)); };

    std::map<NodeId, std::set<NodeProp>> props;
    std::set<NodeId> deleted;
    ChangeBatch other_fixes;
    KeySet fixed_keys;  // one fix per document property or entry: the host's value is the same each time
    for (const ChangeOp& op : changes) {
        if (const auto* c = std::get_if<CreateOp>(&op)) {
            // The created id may be one the host already has, and then each property has to go
            // back, so all codes are noted. If the host lacks the layer, they come down to a
            // single Delete below.
            auto& set = props[c->id];
            for (std::size_t code = 0; code < kNodePropCount; ++code)
                set.insert(static_cast<NodeProp>(code));
        } else if (const auto* s = std::get_if<SetOp>(&op)) {
            props[s->id].insert(s->prop);
        } else if (const auto* d = std::get_if<DeleteOp>(&op)) {
            deleted.insert(d->id);
        } else if (const auto* sd = std::get_if<SetDocOp>(&op)) {
            // An order property is repaired through its list: styleOrder and styles both become
            // the key for styles and share one fix, which carries the host's whole list.
            const DocProp prop = list_prop_of_order(sd->prop).value_or(sd->prop);
            if (!fixed_keys.insert(DocPropKey{prop}).second) continue;
            auto v = doc_prop_value(host.doc, prop);
            if (!v) return tl::unexpected(std::move(v.error()));
            other_fixes.push_back(SetDocOp{prop, std::move(*v)});
        } else {
            // The branches above took the other kinds, so a Put or a Remove is left. A new kind of
            // operation needs its own branch, or std::get would throw here.
            const EntryKey& key =
                std::holds_alternative<PutOp>(op) ? std::get<PutOp>(op).entry : std::get<RemoveOp>(op).entry;
            if (!fixed_keys.insert(EntryHistoryKey{key}).second) continue;
            auto v = entry_value(host.doc, key);
            if (!v) return tl::unexpected(std::move(v.error()));
            // The outer result tells of failure, the inner optional whether the host has the
            // entry. If it hasn't, a Remove undoes the sender's Put.
            if (*v) {
                other_fixes.push_back(PutOp{key, std::move(**v)});
            } else {
                other_fixes.push_back(RemoveOp{key});
            }
        }
        if (other_fixes.size() > cap) return too_many();
    }

    ChangeBatch out;
    std::set<NodeId> removed;
    for (const auto& [id, set] : props) {
        // This also covers a Set on a layer the host lacks. The id goes into removed so that a
        // Delete in the same batch doesn't add a second one.
        if (!model::contains_node(host.doc, id)) {
            out.push_back(DeleteOp{id});
            removed.insert(id);
        } else {
            for (NodeProp p : set) {
                auto v = current_value_of_key(host, NodePropKey{id, p});
                if (!v) return tl::unexpected(std::move(v.error()));
                if (*v) out.push_back(SetOp{id, p, std::move(**v)});
            }
        }
        if (out.size() + other_fixes.size() > cap) return too_many();
    }
    std::set<NodeId> created;
    for (NodeId id : deleted) {
        if (!model::contains_node(host.doc, id)) {
            if (removed.insert(id).second) out.push_back(DeleteOp{id});
            continue;
        }
        // The whole subtree returns, not just the named layer. If the batch deleted layer 10 and
        // its child 11, the walk from 10 emits both, and 11 is skipped on its own turn.
        for (NodeId n : model::node_and_descendants(host.doc, id)) {
            if (!created.insert(n).second) continue;  // already brought back with an ancestor
            const model::Node* node = host.doc.nodes.find(n);
            if (node == nullptr) continue;
            auto create = create_op_for_node(*node, position_key_of_host(host, n));
            if (!create) return tl::unexpected(std::move(create.error()));
            out.push_back(std::move(*create));
            if (out.size() + other_fixes.size() > cap) return too_many();
        }
    }
    for (ChangeOp& op : other_fixes)
        out.push_back(std::move(op));
    return out;
}

// Goes page by page, and from each page through its subtree. There is no cap as in refusal_fixes,
// since a joiner needs the whole document.
CollabResult<ChangeBatch> document_as_ops(const KeyedDocument& keyed) {
    ChangeBatch ops;
    for (NodeId page : keyed.doc.pages) {
        for (NodeId id : model::node_and_descendants(keyed.doc, page)) {
            const model::Node* node = keyed.doc.nodes.find(id);
            if (node == nullptr) continue;
            auto create = create_op_for_node(*node, position_key_of_host(keyed, id));
            if (!create) return tl::unexpected(std::move(create.error()));
            ops.push_back(std::move(*create));
        }
    }
    // Comparing with a new document expresses the remaining content as changes from a fresh start,
    // appended after the layers.
    if (auto r = diff_document_entries(model::new_document(""), keyed.doc, ops); !r)
        return tl::unexpected(std::move(r.error()));
    return ops;
}

}  // namespace brendosta::collab
