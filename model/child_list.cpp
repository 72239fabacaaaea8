/*
 * Reads and writes a sequence of ids held in copy-on-write chunks. Reads bisect the spine's
 * running totals to find a chunk and subtract the total before it to get the offset. Single-id
 * writes call own_spine, then own_chunk if they change ids inside a chunk, so lists sharing either
 * part keep their ids; each write must leave `ends` in step with the chunks. An iterator holds a
 * raw spine pointer and a write may replace the spine, so insert and erase return iterators built
 * afresh.
 */
#include "model/child_list.h"

#include <stdexcept>

#include "base/sole_owner.h"

namespace brendosta::model {

// With ends {512, 700}, position 512 gives chunk 1, offset 0. Position 700 is clamped to chunk 1,
// offset 188, one past its last id, so that `--` can step back from the end.
void ChildList::const_iterator::seek(std::size_t pos) {
    pos_ = pos;
    if (!spine_ || spine_->chunks.empty()) {
        chunk_ = 0;
        first_ = last_ = cur_ = nullptr;
        return;
    }
    const auto& ends = spine_->ends;
    auto k = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), pos) - ends.begin());
    if (k == ends.size()) k = ends.size() - 1;  // the end, or past it
    load(k, pos - (k == 0 ? 0 : ends[k - 1]));
}

std::size_t ChildList::chunk_of(std::size_t pos) const {
    const auto& ends = spine_->ends;
    auto k = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), pos) - ends.begin());
    return k == ends.size() ? ends.size() - 1 : k;
}

// Unchecked: i must be below size(), since an empty list has no spine to read.
const NodeId& ChildList::operator[](std::size_t i) const {
    const std::size_t k = chunk_of(i);
    return (*spine_->chunks[k])[i - (k == 0 ? 0 : spine_->ends[k - 1])];
}

const NodeId& ChildList::at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("ChildList::at");
    return (*this)[i];
}

ChildList::Spine& ChildList::own_spine() {
    if (!spine_)
        spine_ = std::make_shared<Spine>();
    else if (!base::is_sole_owner(spine_))
        spine_ = std::make_shared<Spine>(*spine_);
    return const_cast<Spine&>(*spine_);
}

// Needs a spine from own_spine: copying a spine adds an owner to its chunks, which is how a chunk
// still used by another list shows up as shared here.
ChildList::Chunk& ChildList::own_chunk(Spine& spine, std::size_t k) {
    auto& chunk = spine.chunks[k];
    if (!base::is_sole_owner(chunk)) chunk = std::make_shared<const Chunk>(*chunk);
    return const_cast<Chunk&>(*chunk);
}

void ChildList::insert_at(std::size_t pos, NodeId id) {
    Spine& s = own_spine();
    // A list that was empty has a fresh spine without chunks, and chunk_of needs at least one.
    if (s.chunks.empty()) {
        s.chunks.push_back(std::make_shared<const Chunk>(Chunk{id}));
        s.ends.push_back(1);
        return;
    }
    const std::size_t k = chunk_of(pos);
    const std::size_t start = k == 0 ? 0 : s.ends[k - 1];
    Chunk& c = own_chunk(s, k);
    c.insert(c.begin() + static_cast<std::ptrdiff_t>(pos - start), id);
    for (std::size_t j = k; j < s.ends.size(); ++j)
        ++s.ends[j];
    if (c.size() <= kChunk) return;
    // Split a full chunk in halves, so appends and inserts in the middle alike stay within kChunk.
    const auto half = static_cast<std::ptrdiff_t>(c.size() / 2);
    auto right = std::make_shared<const Chunk>(c.begin() + half, c.end());
    c.erase(c.begin() + half, c.end());
    c.shrink_to_fit();
    const auto at = static_cast<std::ptrdiff_t>(k + 1);
    s.chunks.insert(s.chunks.begin() + at, std::move(right));
    // The right half takes the old end, then the left end drops. A chunk of 513 ids turns ends
    // {513} into {513, 513} and then {256, 513}.
    s.ends.insert(s.ends.begin() + at, s.ends[k]);
    s.ends[k] = start + c.size();
}

void ChildList::erase_at(std::size_t pos) {
    Spine& s = own_spine();
    const std::size_t k = chunk_of(pos);
    const std::size_t start = k == 0 ? 0 : s.ends[k - 1];
    for (std::size_t j = k; j < s.ends.size(); ++j)
        --s.ends[j];
    // A chunk's last id takes the whole chunk with it, as the spine may hold no empty one; with no
    // chunk left the spine goes too, because size() reads ends.back().
    if (s.chunks[k]->size() == 1) {
        s.chunks.erase(s.chunks.begin() + static_cast<std::ptrdiff_t>(k));
        s.ends.erase(s.ends.begin() + static_cast<std::ptrdiff_t>(k));
        if (s.chunks.empty()) spine_.reset();
        return;
    }
    Chunk& c = own_chunk(s, k);
    c.erase(c.begin() + static_cast<std::ptrdiff_t>(pos - start));
    // Join a small chunk with its right neighbour, so removals do not leave a spine of slivers.
    if (c.size() < kChunk / 4 && k + 1 < s.chunks.size() && c.size() + s.chunks[k + 1]->size() <= kChunk) {
        const Chunk& next = *s.chunks[k + 1];
        c.insert(c.end(), next.begin(), next.end());
        s.ends[k] = s.ends[k + 1];
        s.chunks.erase(s.chunks.begin() + static_cast<std::ptrdiff_t>(k + 1));
        s.ends.erase(s.ends.begin() + static_cast<std::ptrdiff_t>(k + 1));
    }
}

ChildList::const_iterator ChildList::insert(const_iterator pos, NodeId id) {
    const std::size_t at = pos.pos_;
    insert_at(at, id);
    return const_iterator(spine_.get(), at);
}

ChildList::const_iterator ChildList::erase(const_iterator pos) {
    const std::size_t at = pos.pos_;
    erase_at(at);
    return spine_ ? const_iterator(spine_.get(), at) : const_iterator();
}

// A longer range rebuilds the list into new chunks, which ends its sharing with copies; an empty
// range changes nothing.
ChildList::const_iterator ChildList::erase(const_iterator first, const_iterator last) {
    const std::size_t from = first.pos_;
    const std::size_t to = last.pos_;
    if (to == from + 1) return erase(first);
    if (to > from) {
        std::vector<NodeId> ids = to_vector();
        ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(from),
                  ids.begin() + static_cast<std::ptrdiff_t>(to));
        rebuild(std::move(ids));
    }
    return spine_ ? const_iterator(spine_.get(), from) : const_iterator();
}

void ChildList::set(std::size_t i, NodeId id) {
    // Storing the id already there returns before anything is copied, so sharing survives.
    if ((*this)[i] == id) return;
    Spine& s = own_spine();
    const std::size_t k = chunk_of(i);
    own_chunk(s, k)[i - (k == 0 ? 0 : s.ends[k - 1])] = id;
}

bool ChildList::operator==(const ChildList& other) const {
    if (spine_ == other.spine_) return true;
    if (size() != other.size()) return false;
    // Both spines exist here: two empty lists matched as null pointers, and an empty one differs
    // in size from a filled one.
    if (spine_->ends == other.spine_->ends) {
        // Same layout: chunks both share are equal unread.
        for (std::size_t k = 0; k < spine_->chunks.size(); ++k)
            if (spine_->chunks[k] != other.spine_->chunks[k] &&
                *spine_->chunks[k] != *other.spine_->chunks[k])
                return false;
        return true;
    }
    // Equal ids can be cut differently: 513 ids assigned at once end at {512, 513}, but 512
    // assigned and one appended end at {256, 513}.
    return std::equal(begin(), end(), other.begin());
}

}  // namespace brendosta::model
