/*
 * Turns client and server messages into binary frames and back, and renders replies as readable
 * text. A record's fields are listed once in a wire_fields overload, and Writer, Reader and Debug
 * each walk that list with a callback of their own, so the order of fields can't differ between
 * them. A frame is a version byte followed by one variant: its index, then the fields of the
 * chosen alternative. Decoding relies on Reader's sticky failure, so its methods read on without
 * reporting errors, and decode_frame asks once at the end.
 */
#include "collab-net/wire.h"

#include <algorithm>
#include <concepts>
#include <cstring>
#include <type_traits>

#include <fmt/format.h>

#include "base/overloaded.h"
#include "base/unicode.h"
#include "engine/live/library_reply.h"
#include "json/errors.h"
#include "json/text_reader.h"

namespace brendosta::collab_net {

namespace {

using collab::CreateOp;
using collab::DeleteOp;
using collab::DeltaCatchUp;
using collab::EntryKey;
using collab::Json;
using collab::PutOp;
using collab::RemoveOp;
using collab::SetDocOp;
using collab::SetOp;
using collab::SnapshotCatchUp;

// Storage reserved ahead for a list, whatever its count announces.
constexpr std::size_t kReserveBytes = 1 << 20;

// A byte string: written like a text, read without the UTF-8 check.
template <class Str>
struct BytesRef {
    // A reference to the caller's string, so the wrapper must not outlive the record it was made
    // from.
    Str& s;
};
// Chosen when wire_fields runs over a mutable record, which is the reading case.
BytesRef<std::string> as_bytes(std::string& s) {
    return {s};
}
// Chosen for a const record, so Writer and Debug get this type and Reader gets the mutable one.
BytesRef<const std::string> as_bytes(const std::string& s) {
    return {s};
}

// Each record's fields in wire order, once for writing and reading.
#define WIRE_RECORD(Type)                               \
    template <class S, class F>                         \
    requires std::same_as<std::remove_const_t<S>, Type> \
    void wire_fields(S& s, F&& f)
// A record without fields puts nothing on the wire; as an alternative of a variant it is told by
// the index alone. The casts to void silence the warnings about unused parameters.
#define WIRE_UNIT(Type)   \
    WIRE_RECORD(Type) {   \
        (void)s, (void)f; \
    }

// The order of the calls is the wire format, and the comma operator guarantees left to right.
// Swapping, adding or dropping a field changes the frames, so both ends have to change together.
WIRE_RECORD(Cursor) {
    f(s.page), f(s.x), f(s.y);
}
WIRE_RECORD(Viewport) {
    f(s.page), f(s.x), f(s.y), f(s.width), f(s.height);
}
WIRE_RECORD(EditingText) {
    f(s.node), f(s.caret), f(s.selection);
}
WIRE_RECORD(Presence) {
    f(s.cursor), f(s.selection), f(s.viewport), f(s.editing_text);
}
WIRE_RECORD(Resume) {
    f(s.session), f(s.client_id), f(s.seq);
}
WIRE_RECORD(Usage) {
    f(s.file), f(s.components);
}
WIRE_RECORD(FileUsage) {
    f(s.usage), f(s.updated);
}
WIRE_RECORD(FileInfo) {
    f(s.id), f(s.name), f(s.created), f(s.updated), f(s.seq), f(s.bytes), f(s.people);
}
WIRE_RECORD(LinkInfo) {
    f(s.id), f(s.file), f(s.access), f(s.label), f(s.created);
}
WIRE_RECORD(NewLink) {
    f(s.link), f(s.token);
}
WIRE_RECORD(FileRow) {
    f(s.info), f(s.opened), f(s.expires), f(s.open), f(s.ip), f(s.reports);
}
WIRE_RECORD(ReportInfo) {
    f(s.at), f(s.file), f(s.name), f(s.link), f(s.ip), f(s.reason);
}
WIRE_RECORD(OwnedFile) {
    f(s.name), f(s.links), f(s.expires);
}
// The field list spans two statements but is one sequence. The names given to Debug::record for
// this type have to follow it, all thirteen of them.
WIRE_RECORD(PluginEntry) {
    f(s.id), f(s.name), f(s.version), f(s.description), f(s.author), f(s.api), f(s.access), f(s.commands);
    f(s.widget), f(s.bytes), f(s.sha256), f(s.published), f(s.versions);
}
WIRE_RECORD(HostInfo) {
    f(s.open), f(s.operator_name), f(s.terms), f(s.idle_secs), f(s.max_file_mb), f(s.expires);
}
WIRE_RECORD(Peer) {
    f(s.client_id), f(s.name), f(s.color);
}
WIRE_RECORD(Signal) {
    f(s.kind), f(s.text);
}
WIRE_RECORD(Processed) {
    f(s.last_batch), f(s.refused);
}
WIRE_RECORD(Accepted) {
    f(s.seq), f(s.author), f(s.batch_id), f(s.changes);
}
WIRE_RECORD(SnapshotCatchUp) {
    f(s.ops);
}
WIRE_RECORD(DeltaCatchUp) {
    f(s.batches);
}

WIRE_RECORD(manage::Publish) {
    f(s.name), f(s.document);
}
WIRE_UNIT(manage::Files)
WIRE_RECORD(manage::Links) {
    f(s.file);
}
WIRE_RECORD(manage::CreateLink) {
    f(s.file), f(s.access), f(s.label);
}
WIRE_RECORD(manage::Revoke) {
    f(s.file), f(s.link);
}
WIRE_RECORD(manage::Remove) {
    f(s.file);
}
WIRE_RECORD(manage::Rename) {
    f(s.file), f(s.name);
}
WIRE_UNIT(manage::Listing)
WIRE_UNIT(manage::Reports)
WIRE_RECORD(manage::Block) {
    f(s.entry);
}
WIRE_RECORD(manage::Unblock) {
    f(s.entry);
}
WIRE_UNIT(manage::Blocked)
WIRE_RECORD(manage::Code) {
    f(s.file), f(s.token);
}
WIRE_RECORD(manage::Owned) {
    f(s.files);
}
WIRE_RECORD(manage::RemovePerson) {
    f(s.file), f(s.client);
}

WIRE_RECORD(library::Fetch) {
    f(s.version), f(s.usage);
}
// The archive is arbitrary bytes, so as_bytes spares it the UTF-8 check that Reader applies to a
// plain string. On the wire both look the same, a length and then the bytes.
WIRE_RECORD(library::Publish) {
    f(as_bytes(s.archive));
}
WIRE_UNIT(library::Usage)
WIRE_RECORD(directory::List) {
    f(s.query);
}
WIRE_RECORD(directory::Fetch) {
    f(s.id), f(s.version);
}
WIRE_RECORD(directory::Publish) {
    f(as_bytes(s.bundle));
}
WIRE_RECORD(directory::Unpublish) {
    f(s.id), f(s.version);
}

WIRE_UNIT(manage_reply::Ready)
WIRE_RECORD(manage_reply::Published) {
    f(s.file), f(s.edit), f(s.view);
}
WIRE_RECORD(manage_reply::Files) {
    f(s.files);
}
WIRE_RECORD(manage_reply::Links) {
    f(s.links);
}
WIRE_RECORD(manage_reply::Link) {
    f(s.link);
}
WIRE_UNIT(manage_reply::Done)
WIRE_RECORD(manage_reply::Failed) {
    f(s.reason);
}
WIRE_RECORD(manage_reply::Hosted) {
    f(s.file), f(s.edit), f(s.view), f(s.owner), f(s.expires);
}
WIRE_RECORD(manage_reply::Listing) {
    f(s.files);
}
WIRE_RECORD(manage_reply::Reports) {
    f(s.reports);
}
WIRE_RECORD(manage_reply::Blocked) {
    f(s.entries);
}
WIRE_RECORD(manage_reply::Code) {
    f(s.code);
}
WIRE_RECORD(manage_reply::Owned) {
    f(s.files);
}

WIRE_RECORD(library_reply::Ready) {
    f(s.access);
}
WIRE_RECORD(library_reply::Library) {
    f(s.version), f(as_bytes(s.archive));
}
WIRE_RECORD(library_reply::Unchanged) {
    f(s.version);
}
WIRE_UNIT(library_reply::Empty)
WIRE_RECORD(library_reply::Published) {
    f(s.version);
}
WIRE_RECORD(library_reply::Usage) {
    f(s.files);
}
WIRE_RECORD(library_reply::Failed) {
    f(s.reason);
}

WIRE_RECORD(directory_reply::Ready) {
    f(s.publisher);
}
WIRE_RECORD(directory_reply::List) {
    f(s.entries);
}
WIRE_RECORD(directory_reply::Bundle) {
    f(s.entry), f(as_bytes(s.bundle));
}
WIRE_RECORD(directory_reply::Published) {
    f(s.entry);
}
WIRE_RECORD(directory_reply::Removed) {
    f(s.versions);
}
WIRE_RECORD(directory_reply::Failed) {
    f(s.reason);
}

// `protocol` is an ordinary field of the message and comes first here, as in the Open messages and
// Resolve. It is separate from the version byte of the frame, which decode_frame checks before a
// field is read.
WIRE_RECORD(client::Join) {
    f(s.protocol), f(s.file), f(s.token), f(s.name), f(s.color), f(s.client), f(s.resume);
}
WIRE_RECORD(client::Changes) {
    f(s.base), f(s.batch_id), f(s.changes);
}
WIRE_RECORD(client::PresenceUpdate) {
    f(s.presence);
}
WIRE_RECORD(client::Mark) {
    f(s.value);
}
WIRE_UNIT(client::Ping)
WIRE_RECORD(client::OpenManage) {
    f(s.protocol), f(s.key), f(s.client);
}
WIRE_RECORD(client::Manage) {
    f(s.action);
}
WIRE_RECORD(client::OpenLibrary) {
    f(s.protocol), f(s.file), f(s.token), f(s.client);
}
WIRE_RECORD(client::Library) {
    f(s.request);
}
WIRE_RECORD(client::SignalSend) {
    f(s.signal);
}
WIRE_RECORD(client::OpenDirectory) {
    f(s.protocol), f(s.key), f(s.client);
}
WIRE_RECORD(client::Directory) {
    f(s.request);
}
WIRE_RECORD(client::OpenOwner) {
    f(s.protocol), f(s.client), f(s.file), f(s.owner);
}
WIRE_RECORD(client::Report) {
    f(s.reason);
}
WIRE_RECORD(client::Resolve) {
    f(s.protocol), f(s.client), f(s.code);
}

WIRE_RECORD(server::Welcome) {
    f(s.session), f(s.client_id), f(s.seq), f(s.catch_up), f(s.processed), f(s.peers), f(s.access);
}
WIRE_RECORD(server::Changes) {
    f(s.accepted);
}
WIRE_RECORD(server::Reject) {
    f(s.batch_id), f(s.reason), f(s.fixes);
}
WIRE_RECORD(server::PresenceOf) {
    f(s.client_id), f(s.presence);
}
WIRE_RECORD(server::PeerJoined) {
    f(s.peer);
}
WIRE_RECORD(server::PeerLeft) {
    f(s.client_id);
}
WIRE_RECORD(server::Refused) {
    f(s.reason);
}
WIRE_UNIT(server::Pong)
WIRE_RECORD(server::Admin) {
    f(s.reply);
}
WIRE_RECORD(server::Library) {
    f(s.reply);
}
WIRE_RECORD(server::SignalFrom) {
    f(s.client_id), f(s.signal);
}
WIRE_RECORD(server::Plugins) {
    f(s.reply);
}
WIRE_RECORD(server::Hosting) {
    f(s.info);
}
WIRE_RECORD(server::Reported) {
    f(s.error);
}
WIRE_RECORD(server::Resolved) {
    f(s.file), f(s.token);
}

#undef WIRE_UNIT
#undef WIRE_RECORD

template <class T>
concept Record = requires(T& t) {
    // Holds for a type that has a wire_fields overload. The lookup starts from here, so a new
    // record must be listed above this concept, or Writer and Reader won't accept it.
    wire_fields(t, [](auto&&) {});
};

// ---- Writing: straight into one growable buffer, the wire-version byte first.

class Writer : public collab::WireWriter {
  public:
    // The buffer starts with the version byte, so a Writer makes exactly one frame and can't be
    // reused for a second.
    Writer() { byte(kWireVersion); }

    void put(bool b) { byte(b ? 1 : 0); }
    void put(std::uint32_t v) { varint(v); }
    void put(std::uint64_t v) { varint(v); }
    void put(double v) {
        // Copies the bits rather than converting the number, then writes them lowest byte first by
        // shifting, so that the result doesn't depend on the machine's byte order. 1.0 has the
        // bits 3FF0000000000000 and is written as 00 00 00 00 00 00 F0 3F.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        char le[8];
        for (int i = 0; i < 8; ++i)
            le[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
        bytes().append(le, 8);
    }
    void put(const std::string& s) { text(s); }
    void put(BytesRef<const std::string> b) { text(b.s); }
    // Sent as the enumerator's number. Reader takes 0 and 1 for it, so a further enumerator needs
    // the count there raised.
    void put(Access a) { varint(static_cast<std::uint8_t>(a)); }
    // The layout comes from write_op, and Reader::get(ChangeOp&) is its hand-written counterpart;
    // a change to one needs the same change in the other.
    void put(const ChangeOp& op) { collab::write_op(*this, op); }
    template <class T>
    void put(const std::optional<T>& v) {
        // One presence byte, 0 or 1, and the value follows only after a 1.
        put(v.has_value());
        if (v) put(*v);
    }
    template <class T>
    void put(const std::vector<T>& list) {
        // The count is of elements, not bytes, so a reader can't skip a list without decoding it.
        varint(list.size());
        for (const T& x : list)
            put(x);
    }
    template <class A, class B>
    void put(const std::pair<A, B>& p) {
        put(p.first);
        put(p.second);
    }
    template <class... T>
    void put(const std::variant<T...>& v) {
        // The position of the alternative is its number on the wire. Inserting or reordering
        // alternatives renumbers those that follow, while one appended at the end leaves the older
        // numbers alone.
        varint(v.index());
        std::visit([&](const auto& x) { put(x); }, v);
    }
    template <Record T>
    void put(const T& r) {
        wire_fields(r, [&](const auto& x) { put(x); });
    }
};

// ---- Reading: one pass over the frame. The first failure sticks and empties the input, so every read
// after it returns at once and no loop outlives the bytes.

class Reader {
  public:
    // Keeps pointers into the frame and copies nothing, so the frame's bytes must outlive the
    // reader.
    explicit Reader(std::string_view in) : p_(in.data()), end_(in.data() + in.size()) {}

    // Failure is told by a text that isn't empty, so fail must never be given an empty one.
    bool failed() const { return !error_.empty(); }
    std::string_view error() const { return error_; }
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

    void get(bool& b) {
        // At the end of the input byte() has already failed and returned 0, so `b` becomes false
        // and the first error stays.
        const std::uint8_t v = byte();
        if (v > 1) return fail(kBadBool);
        b = v == 1;
    }
    // Five groups carry 35 bits. The first four give 28, and the mask 0x0F lets the fifth add just
    // the 4 that complete 32.
    void get(std::uint32_t& v) { v = static_cast<std::uint32_t>(varint(5, 0x0F)); }
    // Nine groups give 63 bits, and the mask 0x01 leaves one for the tenth.
    void get(std::uint64_t& v) { v = varint(10, 0x01); }
    void get(double& v) {
        // Checked for all eight bytes before the first is used, so a cut-off number never yields a
        // partial value.
        if (left() < 8) return fail(kEndOfBuffer);
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(p_[i])) << (8 * i);
        p_ += 8;
        std::memcpy(&v, &bits, sizeof v);
    }
    void get(std::string& s) {
        // `raw` points into the frame. The string is assigned only after the check, so a failed
        // read leaves `s` as it was.
        const std::string_view raw = span();
        if (failed()) return;
        if (!base::is_valid_utf8(raw)) return fail(kBadUtf8);
        s.assign(raw);
    }
    void get(BytesRef<std::string> b) {
        const std::string_view raw = span();
        if (!failed()) b.s.assign(raw);
    }
    void get(Access& a) { a = static_cast<Access>(index(2)); }
    void get(ChangeOp& op);
    template <class T>
    void get(std::optional<T>& v) {
        // A tag of 0 leaves `v` untouched, so this counts on a freshly made, empty optional, as in
        // a new message. Values above 1 are refused.
        const std::uint8_t tag = byte();
        if (tag > 1) return fail(kBadOption);
        if (tag == 1) get(v.emplace());
    }
    template <class T>
    void get(std::vector<T>& list) {
        const std::uint64_t n = varint(10, 0x01);
        if (failed()) return;
        // A forged count reserves nothing the frame does not back.
        list.reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>({n, left(), kReserveBytes / sizeof(T)})));
        // Runs to the announced count and not to the reserved size, so a long list still grows
        // past the reservation. A count of a million with 20 bytes left reserves room for at most
        // 20 elements and stops at the first read that fails.
        for (std::uint64_t i = 0; i < n && !failed(); ++i)
            get(list.emplace_back());
        if (failed()) list.clear();
    }
    template <class A, class B>
    void get(std::pair<A, B>& p) {
        get(p.first);
        get(p.second);
    }
    template <class... T>
    void get(std::variant<T...>& v) {
        // The index is known at run time, while emplace needs it at compile time; emplace_at
        // bridges the two by trying the positions from 0 upwards.
        const std::uint32_t i = index(sizeof...(T));
        if (!failed()) emplace_at<0>(v, i);
    }
    template <Record T>
    void get(T& r) {
        // The forwarding reference binds the temporary from as_bytes as well as plain members.
        // After a failure the remaining fields are passed over.
        wire_fields(r, [this](auto&& x) {
            if (!failed()) get(x);
        });
    }

    // An enumeration's variant index below `count`.
    std::uint32_t index(std::size_t count) {
        // The range is checked on the full number before a caller casts it to an enumeration.
        // After a failure the result is 0, so a caller's switch enters its first case and must
        // cope with a failed reader there.
        const auto i = static_cast<std::uint32_t>(varint(5, 0x0F));
        if (failed()) return 0;
        if (i >= count) {
            fail(kDeserializeFailed);
            return 0;
        }
        return i;
    }

  private:
    void fail(std::string_view text) {
        // Keeps the first error. Since the input is now empty, later reads fail as well, and their
        // end-of-buffer text must not hide the real cause.
        if (error_.empty()) error_ = text;
        p_ = end_;
    }
    std::uint8_t byte() {
        if (p_ == end_) {
            fail(kEndOfBuffer);
            return 0;
        }
        return static_cast<std::uint8_t>(*p_++);
    }
    // At most `max_bytes` groups; the last of that many may hold only the bits `last_mask` keeps.
    std::uint64_t varint(int max_bytes, std::uint8_t last_mask) {
        // Seven bits per byte, lowest group first, with the top bit set while more follow. For 300
        // the bytes are AC 02: AC gives 44 and goes on, 02 gives 2 << 7 = 256 and ends it.
        std::uint64_t v = 0;
        for (int i = 0; i < max_bytes; ++i) {
            if (p_ == end_) {
                fail(kEndOfBuffer);
                return 0;
            }
            const auto b = static_cast<std::uint8_t>(*p_++);
            // The masks in use exclude the top bit too, so the last permitted byte can neither
            // overflow the type nor ask for another. For 32 bits FF FF FF FF 0F is the largest
            // value, and 10 in the last place is refused.
            if (i == max_bytes - 1 && (b & ~last_mask) != 0) {
                fail(kVarintUnterminated);
                return 0;
            }
            v |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) return v;
        }
        fail(kVarintUnterminated);
        return 0;
    }
    // A length-prefixed run of bytes.
    std::string_view span() {
        const std::uint64_t n = varint(10, 0x01);
        if (failed()) return {};
        // Compared as a 64-bit number before the cast and before the pointer moves, so a huge
        // length can't wrap around or run past the end.
        if (n > left()) {
            fail(kEndOfBuffer);
            return {};
        }
        std::string_view s(p_, static_cast<std::size_t>(n));
        p_ += n;
        return s;
    }
    void get_json(Json& v) {
        // JSON travels as a length-prefixed text. The UTF-8 check comes first, so bad encoding
        // gets its own error and not that of a parse failure.
        const std::string_view raw = span();
        if (failed()) return;
        if (!base::is_valid_utf8(raw)) return fail(kBadUtf8);
        auto parsed = json::json_value_from_text(raw);
        if (!parsed) return fail(kDeserializeFailed);
        v = std::move(*parsed);
    }
    void get_entry(EntryKey& key) {
        // The case numbers must match those the writing side gives the entry kinds. `default`
        // takes whatever index() allows from 5 upwards, so a new kind needs a case of its own or
        // it would be read as an image entry. A failed index gives 0 and makes a style entry,
        // whose own read then does nothing.
        switch (index(collab::kEntryKindCount)) {
            case 0:
                get(key.emplace<collab::StyleEntry>().id);
                break;
            case 1:
                get(key.emplace<collab::CommentEntry>().number);
                break;
            case 2:
                get(key.emplace<collab::CollectionEntry>().id);
                break;
            case 3:
                get(key.emplace<collab::VariableEntry>().id);
                break;
            case 4:
                get(key.emplace<collab::DevSnapshotEntry>().layer);
                break;
            default:
                get(key.emplace<collab::ImageEntry>().hash);
                break;
        }
    }
    template <std::size_t I, class... T>
    void emplace_at(std::variant<T...>& v, std::uint32_t i) {
        // Ends the recursion at compile time once the positions run out. The alternative is
        // default-constructed in place and then filled, so each one needs a default constructor.
        if constexpr (I < sizeof...(T)) {
            if (i == I) return get(v.template emplace<I>());
            emplace_at<I + 1>(v, i);
        }
    }

    // Never passes `end_`; equal to it when all is read or after a failure.
    const char* p_;
    const char* end_;
    // A view, not a copy, so the texts given to fail must outlive the reader; decode_frame copies
    // the text into its error.
    std::string_view error_;
};

void Reader::get(ChangeOp& op) {
    // The numbers have to agree with those write_op puts out. A failed index lands in case 0,
    // where the reads do nothing and the check after the count returns.
    switch (index(std::variant_size_v<ChangeOp>)) {
        case 0: {
            auto& c = op.emplace<CreateOp>();
            get(c.id);
            // JSON values have their own method and no `get` overload, so they are read by name
            // here and can't go through the generic templates.
            get_json(c.kind);
            get(c.parent);
            get(c.position);
            // Follows the generic list reader, with the same cap on the reservation, but each
            // element is a bounded property number and then a JSON text, which the pair overload
            // can't read.
            const std::uint64_t n = varint(10, 0x01);
            // Leaves a half-filled operation behind, which does no harm because decode_frame drops
            // the whole message after a failure.
            if (failed()) return;
            c.props.reserve(static_cast<std::size_t>(
                std::min<std::uint64_t>({n, left(), kReserveBytes / sizeof(c.props[0])})));
            for (std::uint64_t i = 0; i < n && !failed(); ++i) {
                auto& [prop, value] = c.props.emplace_back();
                prop = static_cast<collab::NodeProp>(index(collab::kNodePropCount));
                get_json(value);
            }
            return;
        }
        case 1: {
            auto& s = op.emplace<SetOp>();
            get(s.id);
            s.prop = static_cast<collab::NodeProp>(index(collab::kNodePropCount));
            get_json(s.value);
            return;
        }
        case 2:
            get(op.emplace<DeleteOp>().id);
            return;
        case 3: {
            auto& s = op.emplace<SetDocOp>();
            // Document properties are numbered apart from node properties, so the bound is a
            // different one from the case above.
            s.prop = static_cast<collab::DocProp>(index(collab::kDocPropCount));
            get_json(s.value);
            return;
        }
        case 4: {
            auto& p = op.emplace<PutOp>();
            get_entry(p.entry);
            get_json(p.value);
            return;
        }
        default:
            get_entry(op.emplace<RemoveOp>().entry);
            return;
    }
}

template <class Message>
CollabResult<std::string> encode_frame(const Message& m) {
    Writer w;
    w.put(m);
    // Moves the buffer out of the writer rather than copying the frame. No path here yields an
    // error, though the result type has room for one.
    return std::move(w.bytes());
}

template <class Message>
CollabResult<Message> decode_frame(std::string_view frame, std::size_t limit) {
    auto refuse = [](std::string text) {
        return tl::unexpected(CollabError(collab::DecodeError{std::move(text)}));
    };
    // The size comes first, so an oversized frame costs no decoding; a frame of exactly `limit`
    // bytes passes. The empty check has to precede the look at frame[0].
    if (frame.size() > limit)
        return refuse(fmt::format("message of {} bytes is over the {}-byte limit", frame.size(), limit));
    if (frame.empty()) return refuse("empty message");
    // Through an unsigned byte, so that a version above 127 is compared and printed as a positive
    // number.
    const auto version = static_cast<std::uint8_t>(frame[0]);
    if (version != kWireVersion)
        return refuse(fmt::format("wire version {}, expected {}", version, kWireVersion));
    Reader r(frame.substr(1));
    // Starts as a default-constructed message and is filled in place; it is returned only if
    // reading succeeded and used up the frame.
    Message m;
    r.get(m);
    if (r.failed()) return refuse(std::string(r.error()));
    // Left-over bytes mean that the two ends disagree about the fields, even though all that was
    // read made sense.
    if (r.left() > 0) return refuse(fmt::format("{} bytes after the message", r.left()));
    return m;
}

// ---- The debug form: variant and record names with their fields, as an exchange quotes an answer.

class Debug {
  public:
    // All methods append here, so nested values come out in the order they are visited; the caller
    // moves the finished text out.
    std::string out;

    void put(bool b) { out += b ? "true" : "false"; }
    void put(std::uint32_t v) { fmt::format_to(std::back_inserter(out), "{}", v); }
    void put(std::uint64_t v) { fmt::format_to(std::back_inserter(out), "{}", v); }
    void put(const std::string& s) { quote(s); }
    // Past 4 KiB only the length, as the engine quotes an archive: an error text stays small whatever
    // the server sent.
    void put(BytesRef<const std::string> b) {
        // An archive of exactly the limit is still listed byte by byte.
        if (b.s.size() > engine::kMaxListedArchiveBytes) {
            fmt::format_to(std::back_inserter(out), "[\u2026 {} bytes]", b.s.size());
            return;
        }
        out += '[';
        for (std::size_t i = 0; i < b.s.size(); ++i) {
            if (i > 0) out += ", ";
            // Through an unsigned byte first, so that FF prints as 255 whether or not char is
            // signed.
            put(static_cast<std::uint32_t>(static_cast<std::uint8_t>(b.s[i])));
        }
        out += ']';
    }
    void put(Access a) { out += a == Access::edit ? "Edit" : "View"; }
    template <class T>
    void put(const std::optional<T>& v) {
        if (!v) {
            out += "None";
            return;
        }
        out += "Some(";
        put(*v);
        out += ')';
    }
    template <class T>
    void put(const std::vector<T>& list) {
        out += '[';
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) out += ", ";
            put(list[i]);
        }
        out += ']';
    }
    template <class A, class B>
    void put(const std::pair<A, B>& p) {
        out += '(';
        put(p.first);
        out += ", ";
        put(p.second);
        out += ')';
    }
    // A record: its name, then its fields named in braces.
    template <class T>
    void record(std::string_view name, const T& r, std::initializer_list<std::string_view> fields) {
        out += name;
        // Without field names the record's name stands alone, with no braces, and the fields
        // aren't visited.
        if (fields.size() == 0) return;
        out += " { ";
        // Names and fields are paired by position alone, so the list needs one name for each call
        // that wire_fields makes, in the same order. A NewLink gives its name, then "link: " with
        // the nested LinkInfo, then "token: " with a quoted text.
        auto it = fields.begin();
        bool first = true;
        wire_fields(r, [&](const auto& x) {
            if (!first) out += ", ";
            first = false;
            out += *it++;
            out += ": ";
            put(x);
        });
        out += " }";
    }
    // A variant that carries one value: its name, then the value in parentheses.
    template <class T>
    void wrapped(std::string_view name, const T& value) {
        // Suits a reply with one value whose field name would add nothing: an empty list of files
        // comes out as Files([]).
        out += name;
        out += '(';
        put(value);
        out += ')';
    }

    void put(const FileInfo& r) {
        record("FileInfo", r, {"id", "name", "created", "updated", "seq", "bytes", "people"});
    }
    void put(const LinkInfo& r) { record("LinkInfo", r, {"id", "file", "access", "label", "created"}); }
    void put(const NewLink& r) { record("NewLink", r, {"link", "token"}); }
    void put(const FileRow& r) {
        record("FileRow", r, {"info", "opened", "expires", "open", "ip", "reports"});
    }
    void put(const ReportInfo& r) { record("ReportInfo", r, {"at", "file", "name", "link", "ip", "reason"}); }
    void put(const OwnedFile& r) { record("OwnedFile", r, {"name", "links", "expires"}); }
    // Component ids in the diagnostic form of a node id, NodeId(12).
    void put(const Usage& r) {
        // Spelled out by hand because the generic pair form would print a bare number for the id:
        // 12 used 3 times becomes (NodeId(12), 3).
        out += "Usage { file: ";
        quote(r.file);
        out += ", components: [";
        for (std::size_t i = 0; i < r.components.size(); ++i) {
            if (i > 0) out += ", ";
            fmt::format_to(std::back_inserter(out), "(NodeId({}), {})", r.components[i].first,
                           r.components[i].second);
        }
        out += "] }";
    }
    void put(const FileUsage& r) { record("FileUsage", r, {"usage", "updated"}); }
    void put(const PluginEntry& r) {
        record("PluginEntry", r,
               {"id", "name", "version", "description", "author", "api", "access", "commands", "widget",
                "bytes", "sha256", "published", "versions"});
    }

  private:
    // Quoted as every diagnostic of the editor quotes a text.
    void quote(std::string_view s) { out += json::quote_for_display(s); }
};

}  // namespace

CollabResult<std::string> encode_client_message(const ClientMessage& m) {
    // The public functions fix the template to one message type, which keeps Writer, Reader and
    // the field lists private to this translation unit.
    return encode_frame(m);
}
CollabResult<ClientMessage> decode_client_message(std::string_view frame, std::size_t limit) {
    // The type must be named, since it appears only in the result and can't be deduced from the
    // arguments.
    return decode_frame<ClientMessage>(frame, limit);
}
CollabResult<std::string> encode_server_message(const ServerMessage& m) {
    return encode_frame(m);
}
CollabResult<ServerMessage> decode_server_message(std::string_view frame, std::size_t limit) {
    return decode_frame<ServerMessage>(frame, limit);
}

std::string clean_display_name(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t kept = 0;
    std::size_t pos = 0;
    // Counts characters kept, not bytes, so the result can be longer than `limit` bytes, and a
    // limit of 0 gives an empty text.
    while (kept < limit) {
        auto c = base::next_char(text, pos);
        if (!c) break;
        // Drops control characters, 0 to 31 and 127 to 159, without counting them: "A", a line
        // break and "BC" with a limit of 2 give "AB".
        if (*c < 32 || (*c >= 127 && *c <= 159)) continue;
        base::append_utf8(out, *c);
        ++kept;
    }
    return out;
}

std::string debug_form(const ManageReply& r) {
    Debug d;
    using namespace manage_reply;
    // The visitor must accept every alternative, so a reply added to ManageReply doesn't compile
    // until it has a form here.
    std::visit(base::Overloaded{
                   [&](const Ready&) { d.out += "Ready"; },
                   [&](const Published& x) {
                       d.record("Published", x, {"file", "edit", "view"});
                   },
                   [&](const Files& x) { d.wrapped("Files", x.files); },
                   [&](const Links& x) { d.wrapped("Links", x.links); },
                   [&](const Link& x) { d.wrapped("Link", x.link); },
                   [&](const Done&) { d.out += "Done"; },
                   [&](const Failed& x) { d.record("Failed", x, {"reason"}); },
                   [&](const Hosted& x) {
                       d.record("Hosted", x, {"file", "edit", "view", "owner", "expires"});
                   },
                   [&](const Listing& x) { d.wrapped("Listing", x.files); },
                   [&](const Reports& x) { d.wrapped("Reports", x.reports); },
                   [&](const Blocked& x) { d.wrapped("Blocked", x.entries); },
                   [&](const Code& x) { d.record("Code", x, {"code"}); },
                   [&](const Owned& x) { d.wrapped("Owned", x.files); },
               },
               r);
    // `out` is a member, which a plain return would copy; the move hands over its storage.
    return std::move(d.out);
}

std::string debug_form(const LibraryReply& r) {
    Debug d;
    using namespace library_reply;
    // library_reply::Usage is written in full because the using directive makes it compete with
    // the record Usage of the enclosing namespace. The archive goes through as_bytes in the field
    // list, so a large one is printed as its length.
    std::visit(base::Overloaded{
                   [&](const Ready& x) { d.record("Ready", x, {"access"}); },
                   [&](const Library& x) {
                       d.record("Library", x, {"version", "archive"});
                   },
                   [&](const Unchanged& x) { d.record("Unchanged", x, {"version"}); },
                   [&](const Empty&) { d.out += "Empty"; },
                   [&](const Published& x) { d.record("Published", x, {"version"}); },
                   [&](const library_reply::Usage& x) { d.wrapped("Usage", x.files); },
                   [&](const Failed& x) { d.record("Failed", x, {"reason"}); },
               },
               r);
    return std::move(d.out);
}

std::string debug_form(const DirectoryReply& r) {
    Debug d;
    using namespace directory_reply;
    // An accepted publication is wrapped around its entry here, unlike in the other two reply
    // families, where it is a record with named fields.
    std::visit(base::Overloaded{
                   [&](const Ready& x) { d.record("Ready", x, {"publisher"}); },
                   [&](const List& x) { d.wrapped("List", x.entries); },
                   [&](const Bundle& x) {
                       d.record("Bundle", x, {"entry", "bundle"});
                   },
                   [&](const Published& x) { d.wrapped("Published", x.entry); },
                   [&](const Removed& x) { d.wrapped("Removed", x.versions); },
                   [&](const Failed& x) { d.record("Failed", x, {"reason"}); },
               },
               r);
    return std::move(d.out);
}

}  // namespace brendosta::collab_net
