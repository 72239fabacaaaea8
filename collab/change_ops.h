#pragma once
// Changes as they travel between copies of a shared document: batches of typed operations on layers,
// document properties and keyed entries, in memory, on the wire and as JSON in command results.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "collab/position_keys.h"
#include "json/json_type.h"
#include "model/json/change_keys.h"

namespace brendosta::collab {

using Json = brendosta::json::Json;

// The property codes and entry keys are the codec's; their codes are the wire values and their names the
// JSON names of operations.
using model::json::CollectionEntry;
using model::json::CommentEntry;
using model::json::DevSnapshotEntry;
using model::json::DocProp;
using model::json::EntryKey;
using model::json::ImageEntry;
using model::json::NodeProp;
using model::json::StyleEntry;
using model::json::VariableEntry;

inline constexpr std::size_t kNodePropCount = model::json::kNodePropNames.size();
inline constexpr std::size_t kDocPropCount = model::json::kDocPropNames.size();
inline constexpr std::size_t kEntryKindCount = std::variant_size_v<EntryKey>;

// The field name that reading errors quote ("child_layout"; "list" and "order" for the entry lists).
std::string_view node_prop_field(NodeProp p);
std::string_view doc_prop_field(DocProp p);
// The member name people read in messages ("Parent", "ChildLayout").
std::string_view node_prop_member(NodeProp p);
// The JSON name of the entry's kind ("style", "devSnapshot").
std::string_view entry_kind_name(const EntryKey& key);

// Values are JSON values in the document's own JSON form; equality of operations compares them as
// value trees (1 and 1.0 apart, NaN never equal).
struct CreateOp {
    NodeId id = 0;
    Json kind;
    std::optional<NodeId> parent;
    PositionKey position;
    std::vector<std::pair<NodeProp, Json>> props;
};
struct SetOp {
    NodeId id = 0;
    NodeProp prop = NodeProp::name;
    Json value;
};
struct DeleteOp {
    NodeId id = 0;
};
struct SetDocOp {
    DocProp prop = DocProp::name;
    Json value;
};
struct PutOp {
    EntryKey entry;
    Json value;
};
struct RemoveOp {
    EntryKey entry;
};
using ChangeOp = std::variant<CreateOp, SetOp, DeleteOp, SetDocOp, PutOp, RemoveOp>;
using ChangeBatch = std::vector<ChangeOp>;

bool ops_equal(const ChangeOp& a, const ChangeOp& b);
bool batches_equal(const ChangeBatch& a, const ChangeBatch& b);

// A batch the host accepted, as it keeps and relays it.
struct Accepted {
    std::uint64_t seq = 0;
    std::uint32_t author = 0;
    std::uint64_t batch_id = 0;
    ChangeBatch changes;
};

// ---- Wire form: LEB128 varints, length-prefixed texts and lists, JSON values as compact text.

class WireWriter {
  public:
    void varint(std::uint64_t v);
    void text(std::string_view s);
    void byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
    std::string& bytes() { return out_; }

  private:
    std::string out_;
};

// Reads what WireWriter wrote; every count and length is checked against the bytes left before anything
// is allocated for it.
class WireReader {
  public:
    explicit WireReader(std::string_view bytes) : rest_(bytes) {}
    tl::expected<std::uint64_t, std::string> varint();
    tl::expected<std::string, std::string> text();
    tl::expected<std::uint8_t, std::string> byte();
    // A count of elements each at least `min_element_bytes` long.
    tl::expected<std::size_t, std::string> count(std::size_t min_element_bytes);
    bool at_end() const { return rest_.empty(); }
    std::size_t left() const { return rest_.size(); }

  private:
    std::string_view rest_;
};

void write_op(WireWriter& w, const ChangeOp& op);
tl::expected<ChangeOp, std::string> read_op(WireReader& r);
void write_batch(WireWriter& w, const ChangeBatch& batch);
tl::expected<ChangeBatch, std::string> read_batch(WireReader& r);
void write_accepted(WireWriter& w, const Accepted& a);
tl::expected<Accepted, std::string> read_accepted(WireReader& r);

std::string encode_batch(const ChangeBatch& batch);
// The whole text must be one batch: trailing bytes are an error.
tl::expected<ChangeBatch, std::string> decode_batch(std::string_view bytes);

// ---- JSON form of command results.
Json entry_key_to_json(const EntryKey& key);
Json op_to_json(const ChangeOp& op);
Json batch_to_json(const ChangeBatch& batch);

}  // namespace brendosta::collab
