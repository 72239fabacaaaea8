/*
 * Folds a list of operands from left to right through a boolean engine and remembers the outline
 * after each step. A call digests every prefix of its operands, probes the cache from the longest
 * prefix down, and resumes the fold from a hit whose stored operands match bit for bit. The cache
 * mutex is held just while probing and inserting, so the comparison and the engine calls run
 * unlocked. Results are inserted after the whole fold has succeeded.
 */
#include "render/boolean_cache.h"

#include <cstring>
#include <type_traits>

#include "base/hash.h"
#include "pathops/boolean.h"

namespace brendosta::render {

namespace {

// The element's kind goes in before its coordinates, so a move and a line to the same point give
// different digests. A close adds its kind alone.
void hash_path(base::SipHasher13& h, const geom::Path& p) {
    for (const auto& el : p.els) {
        h.write_u8(std::uint8_t(el.index()));
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, geom::MoveTo> || std::is_same_v<T, geom::LineTo>) {
                    h.write_f64(e.p.x);
                    h.write_f64(e.p.y);
                } else if constexpr (std::is_same_v<T, geom::QuadTo>) {
                    for (const auto& q : {e.c, e.p}) {
                        h.write_f64(q.x);
                        h.write_f64(q.y);
                    }
                } else if constexpr (std::is_same_v<T, geom::CubicTo>) {
                    for (const auto& q : {e.c1, e.c2, e.p}) {
                        h.write_f64(q.x);
                        h.write_f64(q.y);
                    }
                }
            },
            el);
    }
}

std::size_t operands_bytes(const BooleanOperands& ops) {
    std::size_t n = 0;
    for (const auto& o : ops)
        n += path_bytes(o.path) + sizeof(BooleanOperand);
    return n;
}

std::optional<geom::Path> default_engine(const geom::Path& a, const geom::Path& b, std::uint8_t op) {
    static constexpr pathops::PathOp kOps[4] = {pathops::PathOp::union_, pathops::PathOp::difference,
                                                pathops::PathOp::intersection,
                                                pathops::PathOp::symmetric_difference};
    // The mask keeps the index inside the table for any code: 5 is taken as 1, a difference.
    return pathops::path_boolean(a, b, kOps[op & 3]);
}

}  // namespace

// Stricter than comparing numbers: 0.0 and -0.0 count as different, while a NaN equals another
// with the same bits. A cached outline is therefore reused for exactly the input that made it.
bool same_path_bits(const geom::Path& a, const geom::Path& b) {
    if (a.els.size() != b.els.size()) return false;
    for (std::size_t i = 0; i < a.els.size(); ++i) {
        if (a.els[i].index() != b.els[i].index()) return false;
        // Every alternative is a run of doubles; compare their bit patterns.
        const bool same = std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // A close holds no value: its one byte is padding, never written.
                if constexpr (std::is_empty_v<T>) {
                    return true;
                } else {
                    const auto& y = std::get<T>(b.els[i]);
                    return std::memcmp(&x, &y, sizeof(T)) == 0;
                }
            },
            a.els[i]);
        if (!same) return false;
    }
    return true;
}

std::size_t path_bytes(const geom::Path& p) {
    return p.els.size() * sizeof(geom::PathEl) + sizeof(geom::Path);
}

std::vector<std::uint64_t> boolean_prefix_digests(const BooleanOperands& operands) {
    std::vector<std::uint64_t> out;
    out.reserve(operands.size());
    base::SipHasher13 h;
    for (std::size_t i = 0; i < operands.size(); ++i) {
        // The first operand's op has no effect on the result, so it stays out of the digest;
        // matches_prefix skips it too.
        if (i > 0) h.write_u8(operands[i].op);
        hash_path(h, operands[i].path);
        h.write_u8(0xFE);  // separator after every operand
        // The same hasher runs on after each digest is taken, so one pass over the operands yields
        // the digests of all prefixes.
        out.push_back(h.finish());
    }
    return out;
}

BooleanCache& boolean_result_cache() {
    static BooleanCache cache;
    return cache;
}

geom::Path combine_boolean_operands_with(const BooleanOperands& operands, BooleanCache& cache,
                                         const BooleanEngine& engine) {
    if (operands.empty()) return {};
    // A single operand is united with an empty path, so it still goes through the engine. This
    // case neither reads nor fills the cache.
    if (operands.size() == 1) return engine(operands[0].path, geom::Path{}, 0).value_or(geom::Path{});
    const auto digests = boolean_prefix_digests(operands);
    const std::size_t n = operands.size();
    // A hit must hold exactly these leading operands.
    auto matches_prefix = [&](std::size_t k) {
        return [&, k](const BooleanOperands& src, std::size_t part) {
            // All entries made by one call share its full operand list, so src may hold more than
            // k operands; part tells how many of them the entry's path covers.
            if (part != k || src.size() < k) return false;
            for (std::size_t i = 0; i < k; ++i) {
                if ((i > 0 && src[i].op != operands[i].op) || !same_path_bits(src[i].path, operands[i].path))
                    return false;
            }
            return true;
        };
    };
    // Without a usable hit the fold starts from the first operand's own path, with one operand
    // covered.
    std::size_t covered = 1;
    SharedPath start;
    std::vector<std::optional<BooleanCache::Entry>> found(n);
    {
        std::lock_guard lock(cache.mutex());
        for (std::size_t k = n; k >= 1; --k) {
            found[k - 1] = cache.probe_locked(digests[k - 1]);
            // Probing ends at the first hit, so at most one slot of found is filled.
            if (found[k - 1]) break;
        }
    }
    // The longest probed prefix whose entry really holds these operands.
    for (std::size_t k = n; k >= 1; --k) {
        const auto& e = found[k - 1];
        if (e && e->source && matches_prefix(k)(*e->source, e->source_part)) {
            covered = k;
            start = e->path;
            break;
        }
    }
    if (start && covered == n) return *start;
    geom::Path result = start ? *start : operands[0].path;
    std::vector<std::pair<std::size_t, SharedPath>> made;
    // With five operands and the first three cached, covered is 3, the engine runs for i = 3 and
    // 4, and the new paths are stored as parts 4 and 5.
    for (std::size_t i = covered; i < n; ++i) {
        auto next = engine(result, operands[i].path, operands[i].op);
        if (!next) return {};  // nothing of this call is cached
        result = std::move(*next);
        made.emplace_back(i, std::make_shared<const geom::Path>(result));
    }
    auto source = std::make_shared<const BooleanOperands>(operands);
    // The new entries share one copy of the operands, so its size is split among them: 3000 bytes
    // over three entries charge 1000 each.
    const std::size_t source_bytes = operands_bytes(operands) / std::max<std::size_t>(made.size(), 1);
    {
        std::lock_guard lock(cache.mutex());
        for (auto& [i, path] : made)
            cache.insert_locked(digests[i], std::move(path), source, i + 1, source_bytes);
    }
    return result;
}

geom::Path combine_boolean_operands(const BooleanOperands& operands) {
    return combine_boolean_operands_with(operands, boolean_result_cache(), default_engine);
}

}  // namespace brendosta::render
