#pragma once
// The messages of a live session and of the relay services, one typed record set for both ends: what a
// client sends (an opening message first, then batches, presence, pings, signals or service requests)
// and what a host or server answers. The wire codec writes these records field by field in declaration
// order, so the order of every record and variant below is the protocol: never reorder or insert.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "collab/change_ops.h"

namespace brendosta::collab {

inline constexpr std::uint32_t kProtocolVersion = 2;
// The client's version text, and the long form that also names what it understands.
inline constexpr std::string_view kClientVersion = "1.6.14";
inline constexpr std::string_view kClientLongVersion = "1.6.14 signals hosting";

struct Peer {
    std::uint32_t client_id = 0;
    std::string name;
    std::string color;
    bool operator==(const Peer&) const = default;
};

// What the server has done with one client's batches; outlives the client's connection.
struct Processed {
    std::uint64_t last_batch = 0;
    std::vector<std::uint64_t> refused;  // the newest kRefusedKept ids, oldest first
    bool operator==(const Processed&) const = default;
};
inline constexpr std::size_t kRefusedKept = 1024;

struct Signal {
    std::string kind;
    std::string text;
    bool operator==(const Signal&) const = default;
};

struct SnapshotCatchUp {
    ChangeBatch ops;  // build the whole document from nothing
};
struct DeltaCatchUp {
    std::vector<Accepted> batches;  // after the client's last seen sequence, oldest first
};
using CatchUp = std::variant<SnapshotCatchUp, DeltaCatchUp>;

enum class Access : std::uint8_t { edit, view };

// ---- Shared records.

struct Cursor {
    NodeId page = 0;
    double x = 0;
    double y = 0;
    bool operator==(const Cursor&) const = default;
};
struct Viewport {
    NodeId page = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Viewport&) const = default;
};
struct EditingText {
    NodeId node = 0;
    std::uint64_t caret = 0;  // in characters
    std::optional<std::pair<std::uint64_t, std::uint64_t>> selection;
    bool operator==(const EditingText&) const = default;
};
// Where a participant is and what it looks at; relayed as it is, never interpreted by the host.
struct Presence {
    std::optional<Cursor> cursor;  // none: the pointer is hidden
    std::optional<std::vector<NodeId>> selection;
    std::optional<Viewport> viewport;
    std::optional<EditingText> editing_text;
    bool operator==(const Presence&) const = default;
};

struct Resume {
    std::uint64_t session = 0;
    std::uint32_t client_id = 0;
    std::uint64_t seq = 0;
    bool operator==(const Resume&) const = default;
};

// One file's report of what it uses of a library: component id and its instance count.
struct Usage {
    std::string file;
    std::vector<std::pair<NodeId, std::uint32_t>> components;
    bool operator==(const Usage&) const = default;
};
struct FileUsage {
    Usage usage;
    std::uint64_t updated = 0;
    bool operator==(const FileUsage&) const = default;
};

struct FileInfo {
    std::string id;
    std::string name;
    std::uint64_t created = 0;
    std::uint64_t updated = 0;
    std::uint64_t seq = 0;
    std::uint64_t bytes = 0;
    std::uint32_t people = 0;
    bool operator==(const FileInfo&) const = default;
};
struct LinkInfo {
    std::string id;
    std::string file;
    Access access = Access::edit;
    std::string label;
    std::uint64_t created = 0;
    bool operator==(const LinkInfo&) const = default;
};
struct NewLink {
    LinkInfo link;
    std::string token;  // handed out only in this answer
    bool operator==(const NewLink&) const = default;
};
struct FileRow {
    FileInfo info;
    std::uint64_t opened = 0;
    std::optional<std::uint64_t> expires;
    bool open = false;
    std::string ip;
    std::uint32_t reports = 0;
    bool operator==(const FileRow&) const = default;
};
struct ReportInfo {
    std::uint64_t at = 0;
    std::string file;
    std::string name;
    std::string link;
    std::string ip;
    std::string reason;
    bool operator==(const ReportInfo&) const = default;
};
struct OwnedFile {
    std::string name;
    std::vector<std::string> links;
    std::optional<std::uint64_t> expires;
    bool operator==(const OwnedFile&) const = default;
};
struct PluginEntry {
    std::string id;
    std::string name;
    std::string version;
    std::string description;
    std::string author;
    std::uint32_t api = 0;
    std::string access;
    std::vector<std::string> commands;
    bool widget = false;
    std::uint64_t bytes = 0;
    std::string sha256;
    std::uint64_t published = 0;
    std::vector<std::string> versions;
    bool operator==(const PluginEntry&) const = default;
};
// A relay server's terms.
struct HostInfo {
    bool open = false;
    std::string operator_name;
    std::string terms;
    std::uint64_t idle_secs = 0;  // 0: files published without the key are kept
    std::uint64_t max_file_mb = 0;
    std::optional<std::uint64_t> expires;
    bool operator==(const HostInfo&) const = default;
};

// ---- Requests of the relay services.

namespace manage {
struct Publish {
    std::string name;
    ChangeBatch document;
    bool operator==(const Publish& o) const { return name == o.name && batches_equal(document, o.document); }
};
struct Files {
    bool operator==(const Files&) const = default;
};
struct Links {
    std::string file;
    bool operator==(const Links&) const = default;
};
struct CreateLink {
    std::string file;
    Access access = Access::edit;
    std::string label;
    bool operator==(const CreateLink&) const = default;
};
struct Revoke {
    std::string file;
    std::string link;
    bool operator==(const Revoke&) const = default;
};
struct Remove {
    std::string file;
    bool operator==(const Remove&) const = default;
};
struct Rename {
    std::string file;
    std::string name;
    bool operator==(const Rename&) const = default;
};
struct Listing {
    bool operator==(const Listing&) const = default;
};
struct Reports {
    bool operator==(const Reports&) const = default;
};
struct Block {
    std::string entry;
    bool operator==(const Block&) const = default;
};
struct Unblock {
    std::string entry;
    bool operator==(const Unblock&) const = default;
};
struct Blocked {
    bool operator==(const Blocked&) const = default;
};
struct Code {
    std::string file;
    std::string token;
    bool operator==(const Code&) const = default;
};
struct Owned {
    std::vector<std::pair<std::string, std::string>> files;  // file id, owner token
    bool operator==(const Owned&) const = default;
};
struct RemovePerson {
    std::string file;
    std::uint32_t client = 0;
    bool operator==(const RemovePerson&) const = default;
};
}  // namespace manage
using ManageAction =
    std::variant<manage::Publish, manage::Files, manage::Links, manage::CreateLink, manage::Revoke,
                 manage::Remove, manage::Rename, manage::Listing, manage::Reports, manage::Block,
                 manage::Unblock, manage::Blocked, manage::Code, manage::Owned, manage::RemovePerson>;

namespace library {
struct Fetch {
    std::optional<std::uint64_t> version;  // the one the client has
    std::optional<collab::Usage> usage;
    bool operator==(const Fetch&) const = default;
};
struct Publish {
    std::string archive;
    bool operator==(const Publish&) const = default;
};
struct Usage {
    bool operator==(const Usage&) const = default;
};
}  // namespace library
using LibraryRequest = std::variant<library::Fetch, library::Publish, library::Usage>;

namespace directory {
struct List {
    std::string query;
    bool operator==(const List&) const = default;
};
struct Fetch {
    std::string id;
    std::optional<std::string> version;
    bool operator==(const Fetch&) const = default;
};
struct Publish {
    std::string bundle;
    bool operator==(const Publish&) const = default;
};
struct Unpublish {
    std::string id;
    std::optional<std::string> version;
    bool operator==(const Unpublish&) const = default;
};
}  // namespace directory
using DirectoryRequest =
    std::variant<directory::List, directory::Fetch, directory::Publish, directory::Unpublish>;

// ---- Replies of the relay services.

namespace manage_reply {
struct Ready {};
struct Published {
    FileInfo file;
    NewLink edit;
    NewLink view;
};
struct Files {
    std::vector<FileInfo> files;
};
struct Links {
    std::vector<LinkInfo> links;
};
struct Link {
    NewLink link;
};
struct Done {};
struct Failed {
    std::string reason;
};
struct Hosted {
    FileInfo file;
    NewLink edit;
    NewLink view;
    std::string owner;
    std::optional<std::uint64_t> expires;
};
struct Listing {
    std::vector<FileRow> files;
};
struct Reports {
    std::vector<ReportInfo> reports;
};
struct Blocked {
    std::vector<std::string> entries;
};
struct Code {
    std::string code;
};
struct Owned {
    std::vector<std::optional<OwnedFile>> files;  // in the order asked; none: the server no longer has it
};
}  // namespace manage_reply
using ManageReply =
    std::variant<manage_reply::Ready, manage_reply::Published, manage_reply::Files, manage_reply::Links,
                 manage_reply::Link, manage_reply::Done, manage_reply::Failed, manage_reply::Hosted,
                 manage_reply::Listing, manage_reply::Reports, manage_reply::Blocked, manage_reply::Code,
                 manage_reply::Owned>;

namespace library_reply {
struct Ready {
    Access access = Access::edit;
    bool operator==(const Ready&) const = default;
};
struct Library {
    std::uint64_t version = 0;
    std::string archive;
    bool operator==(const Library&) const = default;
};
struct Unchanged {
    std::uint64_t version = 0;
    bool operator==(const Unchanged&) const = default;
};
struct Empty {
    bool operator==(const Empty&) const = default;
};
struct Published {
    std::uint64_t version = 0;
    bool operator==(const Published&) const = default;
};
struct Usage {
    std::vector<FileUsage> files;
    bool operator==(const Usage&) const = default;
};
struct Failed {
    std::string reason;
    bool operator==(const Failed&) const = default;
};
}  // namespace library_reply
using LibraryReply =
    std::variant<library_reply::Ready, library_reply::Library, library_reply::Unchanged, library_reply::Empty,
                 library_reply::Published, library_reply::Usage, library_reply::Failed>;

namespace directory_reply {
struct Ready {
    bool publisher = false;
    bool operator==(const Ready&) const = default;
};
struct List {
    std::vector<PluginEntry> entries;
    bool operator==(const List&) const = default;
};
struct Bundle {
    PluginEntry entry;
    std::string bundle;
    bool operator==(const Bundle&) const = default;
};
struct Published {
    PluginEntry entry;
    bool operator==(const Published&) const = default;
};
struct Removed {
    std::vector<std::string> versions;
    bool operator==(const Removed&) const = default;
};
struct Failed {
    std::string reason;
    bool operator==(const Failed&) const = default;
};
}  // namespace directory_reply
using DirectoryReply =
    std::variant<directory_reply::Ready, directory_reply::List, directory_reply::Bundle,
                 directory_reply::Published, directory_reply::Removed, directory_reply::Failed>;

// ---- Client to server.

namespace client {
struct Join {
    std::uint32_t protocol = kProtocolVersion;
    std::string file;
    std::string token;
    std::string name;
    std::string color;  // empty: the host chooses
    std::string client{kClientLongVersion};
    std::optional<Resume> resume;
};
struct Changes {
    std::uint64_t base = 0;  // the largest u64 when no accepted batch was applied yet
    std::uint64_t batch_id = 0;
    ChangeBatch changes;
};
struct PresenceUpdate {
    Presence presence;
};
struct Mark {
    std::uint64_t value = 0;
};
struct Ping {};
struct OpenManage {
    std::uint32_t protocol = kProtocolVersion;
    std::string key;
    std::string client{kClientVersion};
};
struct Manage {
    ManageAction action;
};
struct OpenLibrary {
    std::uint32_t protocol = kProtocolVersion;
    std::string file;
    std::string token;
    std::string client{kClientVersion};
};
struct Library {
    LibraryRequest request;
};
struct SignalSend {
    Signal signal;
};
struct OpenDirectory {
    std::uint32_t protocol = kProtocolVersion;
    std::string key;
    std::string client{kClientVersion};
};
struct Directory {
    DirectoryRequest request;
};
struct OpenOwner {
    std::uint32_t protocol = kProtocolVersion;
    std::string client{kClientLongVersion};
    std::string file;
    std::string owner;
};
struct Report {
    std::string reason;
};
struct Resolve {
    std::uint32_t protocol = kProtocolVersion;
    std::string client{kClientLongVersion};
    std::string code;
};
}  // namespace client
using ClientMessage = std::variant<client::Join, client::Changes, client::PresenceUpdate, client::Mark,
                                   client::Ping, client::OpenManage, client::Manage, client::OpenLibrary,
                                   client::Library, client::SignalSend, client::OpenDirectory,
                                   client::Directory, client::OpenOwner, client::Report, client::Resolve>;

// ---- Server to client.

namespace server {
struct Welcome {
    std::uint64_t session = 0;
    std::uint32_t client_id = 0;
    std::uint64_t seq = 0;
    CatchUp catch_up;
    Processed processed;
    std::vector<Peer> peers;
    Access access = Access::edit;
};
struct Changes {
    Accepted accepted;
};
struct Reject {
    std::uint64_t batch_id = 0;
    std::string reason;
    ChangeBatch fixes;
};
struct PresenceOf {
    std::uint32_t client_id = 0;
    Presence presence;
};
struct PeerJoined {
    Peer peer;
};
struct PeerLeft {
    std::uint32_t client_id = 0;
};
struct Refused {
    std::string reason;
};
struct Pong {};
struct Admin {
    ManageReply reply;
};
struct Library {
    LibraryReply reply;
};
struct SignalFrom {
    std::uint32_t client_id = 0;
    Signal signal;
};
struct Plugins {
    DirectoryReply reply;
};
struct Hosting {
    HostInfo info;
};
struct Reported {
    std::optional<std::string> error;  // none: the report was kept
};
struct Resolved {
    std::string file;
    std::string token;
};
}  // namespace server
using ServerMessage =
    std::variant<server::Welcome, server::Changes, server::Reject, server::PresenceOf, server::PeerJoined,
                 server::PeerLeft, server::Refused, server::Pong, server::Admin, server::Library,
                 server::SignalFrom, server::Plugins, server::Hosting, server::Reported, server::Resolved>;

// ---- Routing of what the host answers.
struct ToClient {
    std::uint32_t client_id = 0;
    bool operator==(const ToClient&) const = default;
};
struct ToEveryone {
    bool operator==(const ToEveryone&) const = default;
};
struct ToAllExcept {
    std::uint32_t client_id = 0;
    bool operator==(const ToAllExcept&) const = default;
};
using Target = std::variant<ToClient, ToEveryone, ToAllExcept>;

struct OutgoingMessage {
    Target target;
    ServerMessage message;
};

// Whether the feature text holds the word: split at Unicode white space, exact and case-sensitive.
bool has_feature_word(std::string_view features, std::string_view word);
// The client description a guest sends: its version, then the words "signals" and "hosting".
std::string client_features();

}  // namespace brendosta::collab
