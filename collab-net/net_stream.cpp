/*
 * Splits a socket into two halves, moves bytes through them with or without TLS, and charges what
 * is read to shared counters. `net_read_shed` passes the size of each successful read to
 * `account_read` when the half has an account, and that may refuse the read or disconnect other
 * connections. The counters are atomics shared between accounts and the connection table; the
 * table's lock guards its entries. Bytes stay charged until `message_done`, the account's release
 * or a shed gives them back.
 */
#include "collab-net/net_stream.h"

#include <fmt/format.h>

#include "base/log.h"

namespace brendosta::collab_net {

namespace {

constexpr std::string_view kLogTarget = "brendosta_collab_net::net";

// Stops at the maximum instead of wrapping: with `a` one below it and `b` 5, the result is the
// maximum. A limit of `kNoReadLimit` can therefore never be exceeded.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > kNoReadLimit - b ? kNoReadLimit : a + b;
}

tl::unexpected<IoError> busy() {
    return tl::unexpected(IoError{IoError::Kind::other, 0, std::string(kBusyText)});
}

// Takes a connection's unfinished bytes off its group and the total.
void give_back(std::atomic<std::uint64_t>& pending, std::atomic<std::uint64_t>& group,
               std::atomic<std::uint64_t>& total) {
    // The exchange makes the return happen once even if the owner and a shedding thread both get
    // here: with 300 pending, one takes 300 and the other 0.
    const std::uint64_t old = pending.exchange(0);
    group.fetch_sub(old);
    total.fetch_sub(old);
}

}  // namespace

ReadAccount& ReadAccount::operator=(ReadAccount&& other) noexcept {
    if (this != &other) {
        // What this account had charged must be returned before its counters are replaced. The
        // moved-from account is left with a null `pending_`, so its own release does nothing.
        release();
        pending_ = std::move(other.pending_);
        shed_ = std::move(other.shed_);
        group_ = std::move(other.group_);
        total_ = std::move(other.total_);
        table_ = std::move(other.table_);
        id_ = other.id_;
        group_limit_ = other.group_limit_;
        total_limit_ = other.total_limit_;
    }
    return *this;
}

void ReadAccount::message_done() {
    if (pending_) give_back(*pending_, *group_, *total_);
}

// A null `pending_` marks an account that is empty or already released, which makes a second call
// harmless. The entry is erased under the lock because `account_read` walks the table under it.
void ReadAccount::release() {
    if (!pending_) return;
    give_back(*pending_, *group_, *total_);
    if (table_) {
        std::lock_guard lock(table_->lock);
        table_->entries.erase(id_);
    }
    pending_.reset();
    table_.reset();
}

ReadAccount register_read_account(std::uint64_t id, const platform::TcpStream& socket,
                                  std::shared_ptr<ConnTable> table, Counter group, Counter total,
                                  std::uint64_t group_limit, std::uint64_t total_limit) {
    ReadAccount a;
    a.pending_ = new_counter();
    a.shed_ = std::make_shared<std::atomic<bool>>(false);
    // The entry shares the pending counter and the shed flag with the account, so another reader
    // can see and shed this connection. It is filled before `group` and `table` are moved away
    // below.
    if (auto dup = socket.duplicate()) {
        std::lock_guard lock(table->lock);
        table->entries.insert_or_assign(id, ConnEntry{a.pending_, group, a.shed_, std::move(*dup)});
    }
    a.group_ = std::move(group);
    a.total_ = std::move(total);
    a.table_ = std::move(table);
    a.id_ = id;
    a.group_limit_ = group_limit;
    a.total_limit_ = total_limit;
    return a;
}

// `fetch_add` returns the old value, hence the second addition of `n`. Bytes refused for the
// group's limit remain charged until they are given back.
IoResult<std::size_t> account_read(ReadAccount& a, std::size_t n) {
    if (a.shed_->load()) return busy();
    a.pending_->fetch_add(n);
    const std::uint64_t g = saturating_add(a.group_->fetch_add(n), n);
    const std::uint64_t t = saturating_add(a.total_->fetch_add(n), n);
    if (g > a.group_limit_) return busy();
    if (t <= a.total_limit_) return n;
    // Each round sheds one connection and checks the total again. With a limit of 256, others
    // holding 100 and 90 and this one 80, the total of 270 drops to 170 after the first is shed,
    // and the read succeeds.
    for (;;) {
        {
            std::lock_guard lock(a.table_->lock);
            ConnEntry* victim = nullptr;
            std::uint64_t victim_id = 0;
            std::uint64_t most = 0;
            for (auto& [id, entry] : a.table_->entries) {
                if (entry.shed->load()) continue;
                const std::uint64_t p = entry.pending->load();
                if (victim == nullptr || p >= most) {
                    victim = &entry;
                    victim_id = id;
                    most = p;
                }
            }
            // A connection that holds the most is refused rather than shedding others for itself.
            if (victim == nullptr || victim_id == a.id_ || most == 0) return busy();
            write_log(a.table_->log, base::LogLevel::Info, kLogTarget,
                      fmt::format("event=shed conn={} reason=reading_bytes", victim_id));
            victim->shed->store(true);
            give_back(*victim->pending, *victim->group, *a.total_);
            victim->socket.shutdown();  // its reader wakes, and its next read fails as shed
        }
        if (a.total_->load() <= a.total_limit_) return n;
    }
}

tl::expected<std::pair<NetStream, NetStream>, platform::OsError> split_connection(
    platform::TcpStream socket, std::shared_ptr<TlsSession> tls) {
    auto reading = socket.duplicate();
    if (!reading) return tl::unexpected(reading.error());
    // Each half gets its own handle and the original goes to the shared writer, so three handles
    // refer to one connection.
    auto writing = socket.duplicate();
    if (!writing) return tl::unexpected(writing.error());
    auto writer = std::make_shared<SharedWriter>();
    writer->socket = std::move(socket);
    NetStream r{std::move(*reading), writer, tls, std::nullopt};
    NetStream w{std::move(*writing), std::move(writer), std::move(tls), std::nullopt};
    return std::pair{std::move(r), std::move(w)};
}

IoResult<std::size_t> net_read_shed(NetStream& s, char* buffer, std::size_t size) {
    IoResult<std::size_t> got = std::size_t{0};
    if (s.tls) {
        got = tls_read(*s.tls, s.socket, *s.writer, buffer, size);
    } else {
        auto r = s.socket.receive(buffer, size);
        if (!r) return tl::unexpected(io_error(r.error()));
        got = *r;
    }
    // A read of zero bytes is accounted too, so a shed connection whose socket was shut down
    // reports busy instead of a plain end.
    if (!got || !s.account) return got;
    return account_read(*s.account, *got);
}

IoResult<std::size_t> net_write(NetStream& s, std::string_view bytes) {
    return net_write(s, bytes, {});
}

IoResult<std::size_t> net_write(NetStream& s, std::string_view first, std::string_view second) {
    const std::size_t total = first.size() + second.size();
    if (total == 0) return std::size_t{0};
    if (s.tls) {
        // `tls_write` takes one piece, so two parts are copied together; a single part is passed
        // on without a copy.
        const std::string joined = second.empty() ? std::string() : std::string(first) + std::string(second);
        if (auto w = tls_write(*s.tls, *s.writer, second.empty() ? first : joined); !w)
            return tl::unexpected(w.error());
        return total;
    }
    std::lock_guard lock(s.writer->lock);
    if (auto sent = s.writer->socket.send_all(first, second); !sent) {
        // The match is on the exact message text, so it must stay the same as the one the socket
        // layer produces.
        if (sent.error().message == "failed to write whole buffer")
            return tl::unexpected(IoError{IoError::Kind::write_zero, 0, sent.error().message});
        return tl::unexpected(io_error(sent.error()));
    }
    return total;
}

}  // namespace brendosta::collab_net
