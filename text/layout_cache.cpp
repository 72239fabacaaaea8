#include "text/layout_cache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/hash.h"
#include "text/font_queries.h"
#include "text/layout_cache_hook.h"
#include "text/layout_driver.h"
#include "text/paragraph_layout.h"

namespace brendosta::text {
namespace {

struct Entry {
    model::TextData text;
    std::optional<double> width;
    std::optional<double> height;
    SharedTextLayout layout;
    std::size_t bytes = 0;
    std::uint64_t owner = 0;  // the layer it was laid out for; 0: none
};

// A layout being made on some thread, for others asking for the same text meanwhile to wait for.
struct InFlight {
    const model::TextData* text = nullptr;  // the maker's own, alive until it is done
    std::optional<double> width;
    std::optional<double> height;
    bool done = false;
    SharedTextLayout layout;  // none when the maker gave up
    std::condition_variable finished;
};

struct LayoutCache {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, std::deque<Entry>> buckets;
    // The buckets holding each layer's entries.
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> owners;
    std::unordered_multimap<std::uint64_t, std::shared_ptr<InFlight>> in_flight;
    std::size_t entries = 0;
    std::size_t bytes = 0;
    // Counts the clears that fonts changing asked for: a layout shaped across one is not kept.
    std::uint64_t font_clears = 0;

    void clear_locked() {
        buckets = {};
        owners = {};
        entries = 0;
        bytes = 0;
    }
    // A layer's text changed (typing, a rename of its characters): the layouts of its older texts are
    // dropped, as no snapshot on show asks for them again; those of other layers and of this text stay.
    void drop_superseded_locked(std::uint64_t owner, const model::TextData& text) {
        auto found = owners.find(owner);
        if (found == owners.end()) return;
        std::vector<std::uint64_t>& keys = found->second;
        std::vector<std::uint64_t> kept;
        for (std::uint64_t key : keys) {
            auto bucket = buckets.find(key);
            if (bucket == buckets.end()) continue;
            std::deque<Entry>& list = bucket->second;
            bool stays = false;
            for (auto it = list.begin(); it != list.end();) {
                if (it->owner != owner) {
                    ++it;
                } else if (it->text == text) {
                    stays = true;
                    ++it;
                } else {
                    bytes -= it->bytes;
                    --entries;
                    it = list.erase(it);
                }
            }
            if (list.empty()) buckets.erase(bucket);
            if (stays && std::find(kept.begin(), kept.end(), key) == kept.end()) kept.push_back(key);
        }
        if (kept.empty()) {
            owners.erase(found);
        } else {
            keys = std::move(kept);
        }
    }
};

LayoutCache& cache() {
    static LayoutCache* c = [] {
        auto* made = new LayoutCache;  // lives for the process; never destroyed under late callers
        set_layout_cache_clearer([made] {
            std::lock_guard lock(made->mutex);
            made->clear_locked();
            ++made->font_clears;
        });
        return made;
    }();
    return *c;
}

// Constraints match by bit pattern, so 0.0 and -0.0 stay apart; a NaN never matches.
bool same_constraint(const std::optional<double>& a, const std::optional<double>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (std::isnan(*a) || std::isnan(*b)) return false;
    return std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

bool matches(const Entry& e, const model::TextData& text, const std::optional<double>& width,
             const std::optional<double>& height) {
    // TextData's equality compares floats by value: a NaN setting never matches.
    return same_constraint(e.width, width) && same_constraint(e.height, height) && e.text == text;
}

std::size_t entry_bytes(const model::TextData& text, const TextLayout& layout) {
    return sizeof(Entry) + sizeof(TextLayout) + text.characters.size() +
           text.runs.size() * sizeof(model::StyleRun) + text.paragraphs.size() * sizeof(model::ParaList) +
           layout.glyphs.size() * sizeof(LayoutGlyph) +
           layout.glyph_transforms.size() * sizeof(geom::Affine) +
           layout.fonts.size() * (sizeof(GlyphFont) + sizeof(std::shared_ptr<const GlyphFont>)) +
           layout.lines.size() * sizeof(LayoutLine) + layout.decorations.size() * sizeof(LayoutDecoration) +
           layout.styles.size() * sizeof(model::TextStyle) + (text.path ? text.path->d.size() : 0) +
           (layout.path ? layout.path->points.size() * sizeof(geom::Point) +
                              layout.path->lengths.size() * sizeof(double)
                        : 0);
}

// Texts this long are laid out from their kept paragraphs, so an edit reshapes only what it touched; short
// ones are shaped whole, which is as quick and keeps nothing beside the layout.
constexpr std::size_t kParagraphwiseBytes = 2048;

TextLayout lay_out(const model::TextData& text, std::optional<double> width, std::optional<double> height,
                   std::uint64_t owner) {
    if (text.characters.size() >= kParagraphwiseBytes)
        if (auto joined = layout_by_paragraphs(text, width.has_value(), width.value_or(0), height.has_value(),
                                               height.value_or(0), global_font_store(), owner))
            return std::move(*joined);
    return shape_and_break_lines(text, width.has_value(), width.value_or(0), height.has_value(),
                                 height.value_or(0));
}

// The layout's width and height, from the kept paragraphs for a long text.
SharedTextLayout layout_owned_text(const model::TextData& text, std::optional<double> width,
                                   std::optional<double> height, std::uint64_t owner);

std::pair<double, double> laid_out_size(const model::TextData& text, std::optional<double> width,
                                        std::uint64_t owner) {
    if (text.characters.size() >= kParagraphwiseBytes)
        if (auto m = measure_by_paragraphs(text, width)) return {m->width, m->height};
    const SharedTextLayout l = layout_owned_text(text, width, std::nullopt, owner);
    return {l->width, l->height};
}

}  // namespace

namespace {

// The bytes layout_key_hash feeds, gathered into `out` (room for at least kKeyBytesFixed besides the
// three texts).
constexpr std::size_t kKeyBytesFixed = 3 + 8 + 8 + 2 * 16;

std::size_t key_bytes(char* out, const model::TextData& text, std::optional<double> width,
                      std::optional<double> height) {
    std::size_t n = 0;
    auto put = [&](std::string_view s) {
        std::memcpy(out + n, s.data(), s.size());
        n += s.size();
    };
    auto put_u64 = [&](std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
            out[n++] = static_cast<char>(v >> (8 * i));
    };
    put(text.characters);
    out[n++] = static_cast<char>(0xFF);
    put(text.style.font_family);
    out[n++] = static_cast<char>(0xFF);
    put(text.style.font_style);
    out[n++] = static_cast<char>(0xFF);
    put_u64(std::bit_cast<std::uint64_t>(text.style.font_size));
    put_u64(text.runs.size());
    for (const auto& c : {width, height}) {
        put_u64(c ? 1 : 0);
        if (c) put_u64(std::bit_cast<std::uint64_t>(*c));
    }
    return n;
}

}  // namespace

std::uint64_t layout_key_hash(const model::TextData& text, std::optional<double> width,
                              std::optional<double> height) {
    // The bytes are gathered and hashed in one write, by words; most keys fit a small buffer.
    const std::size_t size = text.characters.size() + text.style.font_family.size() +
                             text.style.font_style.size() + kKeyBytesFixed;
    constexpr std::size_t kBuffer = 256;
    if (size <= kBuffer) {
        char buffer[kBuffer];
        return base::siphash13(std::string_view(buffer, key_bytes(buffer, text, width, height)));
    }
    std::string long_key(size, '\0');
    return base::siphash13(
        std::string_view(long_key.data(), key_bytes(long_key.data(), text, width, height)));
}

namespace {

SharedTextLayout layout_owned_text(const model::TextData& text, std::optional<double> width,
                                   std::optional<double> height, std::uint64_t owner) {
    LayoutCache& c = cache();
    const std::uint64_t key = layout_key_hash(text, width, height);
    // The installed fonts indexed before anything is laid out: their first indexing empties the cache, and
    // a layout made across it would not be kept (the next ask for it would lay the text out again).
    (void)global_font_store().database();
    std::uint64_t clears_seen = 0;
    std::shared_ptr<InFlight> mine;
    {
        std::unique_lock lock(c.mutex);
        if (auto it = c.buckets.find(key); it != c.buckets.end())
            for (const Entry& e : it->second)
                if (matches(e, text, width, height)) return e.layout;
        // The same text being laid out on another thread (the bands of one render ask at once): its
        // layout is waited for rather than made again beside it, which for a long text would hold its
        // glyphs once per thread.
        auto [from, to] = c.in_flight.equal_range(key);
        for (auto it = from; it != to; ++it) {
            std::shared_ptr<InFlight> other = it->second;
            if (!same_constraint(other->width, width) || !same_constraint(other->height, height) ||
                !(*other->text == text))
                continue;
            other->finished.wait(lock, [&] { return other->done; });
            if (other->layout) return other->layout;
            break;
        }
        clears_seen = c.font_clears;
        mine = std::make_shared<InFlight>();
        mine->text = &text;
        mine->width = width;
        mine->height = height;
        c.in_flight.emplace(key, mine);
    }
    // Whatever way this call ends, the threads waiting for it go on (making their own when it gave none).
    struct Publish {
        LayoutCache& c;
        std::uint64_t key;
        const std::shared_ptr<InFlight>& mine;
        ~Publish() {
            std::lock_guard lock(c.mutex);
            auto [from, to] = c.in_flight.equal_range(key);
            for (auto it = from; it != to; ++it)
                if (it->second == mine) {
                    c.in_flight.erase(it);
                    break;
                }
            mine->done = true;
            mine->text = nullptr;
            mine->finished.notify_all();
        }
    } publish{c, key, mine};
    // Shaped without the lock.
    auto layout = std::make_shared<const TextLayout>(lay_out(text, width, height, owner));
    {
        std::lock_guard lock(c.mutex);
        mine->layout = layout;
    }
    const std::size_t bytes = entry_bytes(text, *layout);
    if (bytes > kLayoutCacheBytes / 4) {  // too big to keep beside others
        std::lock_guard lock(c.mutex);
        if (owner != 0) c.drop_superseded_locked(owner, text);
        return layout;
    }

    std::lock_guard lock(c.mutex);
    // The fonts changed while this was shaped: it may hold the old ones, so it serves this call only.
    if (c.font_clears != clears_seen) return layout;
    if (owner != 0) c.drop_superseded_locked(owner, text);
    if (c.entries >= kLayoutCacheEntries || c.bytes + bytes > kLayoutCacheBytes) c.clear_locked();
    std::deque<Entry>& bucket = c.buckets[key];
    for (const Entry& e : bucket)
        if (matches(e, text, width, height)) return layout;
    if (bucket.size() >= kLayoutBucketEntries) {
        c.bytes -= bucket.front().bytes;
        bucket.pop_front();
    } else {
        ++c.entries;
    }
    bucket.push_back({text, width, height, layout, bytes, owner});
    c.bytes += bytes;
    if (owner != 0) {
        std::vector<std::uint64_t>& keys = c.owners[owner];
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    return layout;
}

}  // namespace

SharedTextLayout layout_text(const model::TextData& text, std::optional<double> width,
                             std::optional<double> height) {
    return layout_owned_text(text, width, height, 0);
}

std::optional<NodeTextLayout> layout_node_text(const model::Node& node) {
    const auto* text = std::get_if<model::Text>(&node.kind);
    if (!text) return std::nullopt;
    const model::TextData& data = **text;
    if (data.path) return NodeTextLayout{layout_owned_text(data, std::nullopt, std::nullopt, node.id), 0};
    NodeTextLayout out{layout_owned_text(data, node.width, node.height, node.id), 0};
    if (data.auto_resize == model::TextAutoResize::none ||
        data.auto_resize == model::TextAutoResize::truncate) {
        if (data.align_v == model::TextAlignV::middle)
            out.offset_y = (node.height - out.layout->height) * 0.5;
        else if (data.align_v == model::TextAlignV::bottom)
            out.offset_y = node.height - out.layout->height;
    }
    return out;
}

namespace {

// The first `chars` characters of the text with their runs and paragraph settings.
model::TextData text_prefix(const model::TextData& text, std::uint64_t chars) {
    model::TextData head = text;
    head.characters.resize(model::byte_at(text.characters, chars));
    std::erase_if(head.runs, [&](const model::StyleRun& r) { return r.start >= chars; });
    for (model::StyleRun& r : head.runs)
        r.end = std::min(r.end, chars);
    const auto paragraphs = static_cast<std::size_t>(model::paragraph_index_at(text, chars) + 1);
    if (head.paragraphs.size() > paragraphs) head.paragraphs.resize(paragraphs);
    return head;
}

// Prefixes of a layer's text supersede each other, never its whole text's layout.
constexpr std::uint64_t kPrefixOwner = std::uint64_t{1} << 63;

}  // namespace

std::optional<NodeTextLayout> layout_node_text_down_to(const model::Node& node, double bottom) {
    const auto* text = std::get_if<model::Text>(&node.kind);
    if (!text) return std::nullopt;
    const model::TextData& data = **text;
    const bool partial = !data.path && data.align_v == model::TextAlignV::top && data.max_lines == 0 &&
                         (data.auto_resize == model::TextAutoResize::height ||
                          data.auto_resize == model::TextAutoResize::none) &&
                         std::isfinite(bottom) && node.height > 0 &&
                         data.characters.size() > kPartialLayoutChars && bottom < node.height / 2;
    if (!partial) return layout_node_text(node);
    const std::uint64_t total = model::text_char_count(data);
    // A first guess from the share of the box that is drawn, doubled until two lines pass `bottom`.
    std::uint64_t chars = std::max<std::uint64_t>(
        kPartialLayoutChars,
        static_cast<std::uint64_t>(double(total) * std::max(bottom, 0.0) / node.height * 1.5));
    while (chars < total) {
        const SharedTextLayout l =
            layout_owned_text(text_prefix(data, chars), node.width, node.height, node.id ^ kPrefixOwner);
        // The prefix's last line may break otherwise than the whole text's: the two before it do not.
        if (l->lines.size() >= 3 && l->lines[l->lines.size() - 3].top > bottom) return NodeTextLayout{l, 0};
        if (chars > total / 2) break;
        chars *= 2;
    }
    return layout_node_text(node);
}

std::optional<NaturalSize> measure_text_node(const model::Node& node) {
    const auto* text = std::get_if<model::Text>(&node.kind);
    if (!text) return std::nullopt;
    const model::TextData& data = **text;
    if (data.path) return std::nullopt;
    switch (data.auto_resize) {
        case model::TextAutoResize::widthAndHeight: {
            const auto [width, height] = laid_out_size(data, std::nullopt, node.id);
            return NaturalSize{std::max(std::ceil(width), 1.0), std::max(height, 1.0)};
        }
        case model::TextAutoResize::height:
            return NaturalSize{node.width, std::max(laid_out_size(data, node.width, node.id).second, 1.0)};
        default:
            return std::nullopt;
    }
}

LayoutCacheStats layout_cache_stats() {
    LayoutCache& c = cache();
    std::lock_guard lock(c.mutex);
    return {c.entries, c.bytes};
}

}  // namespace brendosta::text
