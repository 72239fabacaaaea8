#include "format/fig/read_fig_file.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "base/thread_pool.h"
#include "format/fig/fig_file.h"
#include "format/fig/map/fig_map.h"
#include "format/zip.h"
#include "model/json/import_support.h"
#include "platform/memory.h"

namespace brendosta::format::fig {

namespace {

bool is_hex_ref(std::string_view ref) {
    if (ref.empty() || ref.size() > 128) return false;
    for (char c : ref)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// Frees decoded messages on a thread of its own: a large message takes a while to free, and the
// document need not wait for it. Joined when the process ends, so nothing is left half freed.
class Releaser {
  public:
    static void release(std::unique_ptr<FigFile> file) {
        static Releaser releaser;
        {
            std::lock_guard lock(releaser.mutex_);
            releaser.queue_.push_back(std::move(file));
        }
        releaser.wake_.notify_one();
    }
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;

  private:
    Releaser() : worker_([this] { run(); }) {}
    ~Releaser() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        worker_.join();
    }
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            std::unique_ptr<FigFile> file = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            file->drop_decoded_message();
            // The message's arena is mapped apart from the heap and goes back to the system as it ends:
            // a purge of the heap would also drop the pages the import is reusing.
            file.reset();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<FigFile>> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

// Messages from canvas data of at least this size are freed by the releaser.
constexpr std::uint64_t kReleaseAsideBytes = std::uint64_t{1} << 20;

// The import builds the document on the opening thread, a layer at a time. Room for it is taken from
// that thread's heap before the map runs, and a worker commits its pages while the map runs; given
// back just before the import, those pages serve the layers instead of being faulted in one by one.
class ImportRoom {
  public:
    explicit ImportRoom(std::size_t records) {
        // About what a layer takes. Past a few megabytes the room adds more to the open's peak memory
        // than it takes off its time.
        constexpr std::size_t kPerRecord = 512, kFrom = 4096, kMost = std::size_t{8} << 20;
        if (records < kFrom) return;
        bytes_ = std::min(records * kPerRecord, kMost);
        room_ = std::malloc(bytes_);
        if (room_ == nullptr) return;
        state_ = std::make_shared<State>();
        if (!fig_workers().post([room = room_, bytes = bytes_, state = state_] {
                platform::prefault_memory(room, bytes);
                std::lock_guard lock(state->mutex);
                state->done = true;
                state->wake.notify_all();
            }))
            state_->done = true;
    }
    ImportRoom(const ImportRoom&) = delete;
    ImportRoom& operator=(const ImportRoom&) = delete;
    ~ImportRoom() { give_back(); }
    void give_back() {
        if (room_ == nullptr) return;
        {
            std::unique_lock lock(state_->mutex);
            state_->wake.wait(lock, [&] { return state_->done; });
        }
        std::free(room_);
        room_ = nullptr;
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        bool done = false;
    };
    void* room_ = nullptr;
    std::size_t bytes_ = 0;
    std::shared_ptr<State> state_;
};

}  // namespace

namespace {

using ImageTable = std::function<const FigImages&()>;

rest::ImageSource image_lookup(const ZipReader* archive, ImageTable images) {
    // Entries read once and kept for the import: the core holds the views it is given.
    auto read = std::make_shared<std::map<std::string, std::optional<std::string>, std::less<>>>();
    return [archive, images = std::move(images),
            read](std::string_view ref) -> std::optional<std::span<const std::uint8_t>> {
        if (archive != nullptr && is_hex_ref(ref)) {
            auto it = read->find(ref);
            if (it == read->end()) {
                std::optional<std::string> bytes;
                const std::string name = "images/" + std::string(ref);
                if (archive->find(name) != nullptr)
                    if (auto entry = read_image_entry(*archive, name, kMaxFigImageBytes))
                        bytes = std::move(*entry);
                it = read->emplace(std::string(ref), std::move(bytes)).first;
            }
            if (it->second)
                return std::span<const std::uint8_t>(
                    reinterpret_cast<const std::uint8_t*>(it->second->data()), it->second->size());
        }
        const FigImages& table = images();
        auto it = table.find(std::string(ref));
        if (it == table.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace

rest::ImageSource fig_image_lookup(const ZipReader* archive,
                                   const std::map<std::string, std::span<const std::uint8_t>>& table) {
    return image_lookup(archive, [&table]() -> const FigImages& { return table; });
}

rest::ImageSource fig_image_lookup(const ZipReader* archive, const FigFile& file) {
    return image_lookup(archive, [&file]() -> const FigImages& { return file.images(); });
}

LoadResult<rest::ImportResult> read_fig_file(std::string_view data, std::string_view name) {
    // The plain layers are read as the node changes are decoded, and of most of them only a stand-in
    // is kept: the whole records would take many times the document.
    FigPlainReader reader;
    auto file = decode_fig_file(data, FigDecode::for_import, &reader);
    if (!file) return tl::unexpected(file.error());
    // A stand-in read whole after all is decoded again from the message, inflated again when first
    // needed: most files need none, and the message's bytes are not kept for them.
    const FigFile& decoded = *file;
    std::optional<std::vector<std::uint8_t>> inflated;
    reader.decode = [&decoded, &inflated, data](FigMessagePart part) -> const KiwiValue* {
        if (!inflated) {
            auto bytes = inflate_fig_message(data);
            inflated.emplace(bytes ? std::move(*bytes) : std::vector<std::uint8_t>());
        }
        if (part.offset > inflated->size() || part.size > inflated->size() - part.offset) return nullptr;
        return decoded.decode_node_change(
            std::span<const std::uint8_t>(*inflated).subspan(part.offset, part.size));
    };
    const std::string doc_name = file->meta_file_name ? *file->meta_file_name : std::string(name);
    ImportRoom room(reader.read.size());
    FigMapResult mapped =
        map_fig_document(file->message, doc_name, file->layer_budget, FigTreeForm::direct, &reader);
    inflated.reset();
    room.give_back();
    const std::uint64_t layer_budget = file->layer_budget;
    const bool release_aside = file->size >= kReleaseAsideBytes;
    bool released = false;
    std::optional<ZipReader> archive;
    rest::ImageSource source;
    if (mapped.names_images) {
        if (data.substr(0, 4) != "fig-")
            if (auto zip = ZipReader::open(data)) archive = std::move(*zip);
        source = fig_image_lookup(archive ? &*archive : nullptr, *file);
    } else {
        // Nothing the import reads views the message: it is freed while the document is built, so the
        // two are never held at once (a small file's message is many times its size).
        Releaser::release(std::make_unique<FigFile>(std::move(*file)));
        released = true;
    }
    auto imported = rest::import_rest_file_releasing(std::move(mapped.tree), nullptr, std::move(source),
                                                     std::move(mapped.networks), layer_budget, true,
                                                     mapped.layers, std::move(mapped.plain));
    if (!imported) return tl::unexpected(imported.error());
    std::vector<std::string> notes = std::move(mapped.notes);
    for (std::string& n : imported->notes)
        // Both stages stop at the same layer budget: one note says so.
        if (auto adapted = rest::adapt_note_for_fig(std::move(n)))
            model::json::push_unique_warning(notes, std::move(*adapted));
    imported->notes = std::move(notes);
    // The image source and the archive view the message; both end before it is handed over.
    source = nullptr;
    archive.reset();
    if (release_aside && !released) Releaser::release(std::make_unique<FigFile>(std::move(*file)));
    return imported;
}

std::optional<LoadResult<rest::ImportResult>> try_read_fig_file(std::string_view data,
                                                                std::string_view name) {
    if (!looks_like_fig_file(data)) return std::nullopt;
    return read_fig_file(data, name);
}

}  // namespace brendosta::format::fig
