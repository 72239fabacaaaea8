#pragma once
// The `.fig` map: a decoded message (its node changes and blobs) turned into a tree in the form of the
// REST API's file JSON, which the shared import core reads into a document. Pages and layers, styles,
// components and instances (expanded from their mains, overrides laid over), text, vector geometry.
// It never fails: what it cannot carry over becomes a note.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "json/json_type.h"

#include "format/fig/kiwi.h"
#include "format/fig/map/fig_plain_bytes.h"
#include "format/rest/import_core.h"
#include "model/json/kiwi_value.h"

namespace brendosta::format::fig {

struct FigMapResult {
    std::vector<std::string> notes;
    brendosta::json::Json tree;
    rest::VectorNetworkList networks;
    std::uint64_t layers = 0;        // layers the tree holds
    rest::PlainLayerList plain;      // the layers the tree names by index (the direct form only)
    std::uint64_t plain_layers = 0;  // how many of `plain` the tree names
    // Whether a paint names an image. Without one, nothing the import reads views the message.
    bool names_images = false;
};

// The tree's form: whole, or for the import only, which leaves out what the import never reads (the
// source markers of layers not expanded from a main, default constraints) and reads the same document;
// direct is that form with the plain layers of pages handed over as values (`FigMapResult::plain`), the
// tree holding their index where their object would be. Only the import reads a direct tree.
enum class FigTreeForm { whole, for_import, direct };

// Bytes of the inflated message: `size` from `offset` (a message is at most 512 MiB).
struct FigMessagePart {
    std::uint32_t offset = 0, size = 0;
    bool empty() const { return size == 0; }
};
using FigPartDecode = std::function<const model::json::KiwiValue*(FigMessagePart)>;

// What was read of a node change as a plain layer: nothing (it is none), its layer, or that layer
// taken by the tree.
enum class FigPlainRead : std::uint8_t { none, read, taken };

// Reads the plain layers of the node changes (see FigTreeForm::direct) while the decoder builds them,
// and has the decoder keep of each such record only a stand-in with the members the map's index reads
// of it (and of a text what its style runs are read from as it is placed): the rest is read already.
// The map has a stand-in decoded again whole, through `decode`, only where it reads more of the record
// after all (an expansion of a main, a connector's end, a layer placed twice).
class FigPlainReader final : public KiwiItemSink {
  public:
    void source(const Source& source) override;
    void begin(std::size_t items, std::size_t blocks, std::size_t block) override;
    // A plain layer and its stand-in read straight from the record's bytes, where they can be (the
    // source told is only read while the decode runs).
    std::optional<std::size_t> read_bytes(std::size_t block, std::size_t index, std::size_t offset,
                                          model::json::KiwiValue& stand_in,
                                          std::pmr::memory_resource& arena) override;
    bool keep(std::size_t block, std::size_t index, const model::json::KiwiValue& item, std::size_t offset,
              std::size_t size, model::json::KiwiValue& stand_in,
              std::pmr::memory_resource& scratch) override;

    // What a node change's decode told: read as a plain layer or not, and of a stand-in where its
    // bytes are in the message.
    using Read = FigPlainRead;   // none or read
    rest::PlainLayerList plain;  // layer i read from node change i
    std::vector<Read> read;
    // The fills read in each block of the decode, each block's list on a cache line of its own: the
    // blocks are read side by side, and lists sharing a line would pass it between the workers.
    struct alignas(64) BlockSolids {
        std::vector<rest::PlainSolid> list;
    };
    std::vector<BlockSolids> solids;
    std::size_t block = 0;
    std::vector<FigMessagePart> stand_in_bytes;  // empty for a record kept whole
    // The node change of a part of the message decoded again whole; null when it does not decode.
    FigPartDecode decode;
    // Makes the block of `plain` that holds layer `index` when it is not made yet: the blocks are made
    // as the decode's workers first reach them, side by side, not all at once before it starts.
    void make_plain_block(std::size_t index);

  private:
    std::size_t plain_block_size(std::size_t b) const;
    std::size_t items_ = 0;
    std::unique_ptr<std::once_flag[]> made_;
    std::unique_ptr<std::atomic<bool>[]> ready_;
    std::unique_ptr<FigPlainBytesPlan> plan_;
    FigBytes bytes_;
};

// `reader`: of the direct form, the node changes' plain layers read by the decode (and the message's
// node changes are those it was told of).
FigMapResult map_fig_document(const model::json::KiwiValue& message, std::string name,
                              std::uint64_t layer_budget, FigTreeForm form = FigTreeForm::whole,
                              FigPlainReader* reader = nullptr);

}  // namespace brendosta::format::fig
