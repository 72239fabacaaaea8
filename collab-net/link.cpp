#include "collab-net/link.h"

#include <system_error>

#include <fmt/format.h>

#include "base/log.h"
#include "collab-net/guest_messages.h"
#include "collab-net/hub_messages.h"
#include "platform/threads.h"

namespace brendosta::collab_net {

namespace {

tl::unexpected<std::string> fail(std::string text) {
    return tl::unexpected(std::move(text));
}

}  // namespace

Resume wire_resume(const engine::ResumePoint& r) {
    return Resume{r.session, r.client, r.seq};
}

SessionEvents::SessionEvents(std::function<void()> wake, std::size_t capacity)
    : wake_(std::move(wake)), capacity_(capacity) {}

void SessionEvents::push(engine::LiveEvent event) {
    bool dropped = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (const auto* gone = std::get_if<engine::event::PeerRemoved>(&event))
            presences_.erase(gone->client);
        if (queue_.size() >= capacity_) {
            queue_.pop_front();
            dropped = true;
        }
        queue_.push_back(std::move(event));
    }
    if (dropped && base::log_enabled(kEventsLogTarget, base::LogLevel::Warn)) {
        base::log(kEventsLogTarget, base::LogLevel::Warn,
                  fmt::format("live session: {} events not taken; dropping the oldest", capacity_));
    }
    if (wake_) wake_();
}

void SessionEvents::set_presence(std::uint32_t client, engine::Presence presence) {
    {
        std::lock_guard<std::mutex> g(lock_);
        presences_.insert_or_assign(client, std::move(presence));
    }
    if (wake_) wake_();
}

std::vector<engine::LiveEvent> SessionEvents::drain() {
    std::deque<engine::LiveEvent> queue;
    std::map<std::uint32_t, engine::Presence> presences;
    {
        std::lock_guard<std::mutex> g(lock_);
        queue.swap(queue_);
        presences.swap(presences_);
    }
    std::vector<engine::LiveEvent> out;
    out.reserve(queue.size() + presences.size());
    for (engine::LiveEvent& e : queue)
        out.push_back(std::move(e));
    for (auto& [client, p] : presences)
        out.push_back(engine::event::PresenceChanged{client, std::move(p)});
    return out;
}

GuestOutbox SessionEvents::outbox(std::shared_ptr<SessionEvents> self) {
    return GuestOutbox{
        [self](engine::LiveEvent e) { self->push(std::move(e)); },
        [self](std::uint32_t client, const Presence& p) { self->set_presence(client, engine_presence(p)); },
        [self](ServerMessage m) {
            if (auto doc = document_message(m)) self->push(engine::event::ServerChanges{std::move(*doc)});
        }};
}

LiveNetwork::LiveNetwork(std::function<void()> wake, NetSettings settings)
    : settings_(std::move(settings)), wake_(std::move(wake)), own_(std::make_shared<SessionEvents>(wake_)) {}

LiveNetwork::~LiveNetwork() {
    shutdown_live_sessions();
    // Every thread ends by itself within its time-outs once its session was told to leave.
    for (Worker& w : workers_)
        if (w.thread.joinable()) w.thread.join();
}

void LiveNetwork::shutdown_live_sessions() {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, handle] : sessions_)
        ids.push_back(id);
    for (std::uint64_t id : ids) {
        auto it = sessions_.find(id);
        if (it == sessions_.end()) continue;
        Joined handle = std::move(it->second);
        sessions_.erase(it);
        stop_session_handle(handle);
    }
}

void LiveNetwork::stop_session_handle(Joined& handle) {
    // A connection that has ended already misses it.
    (void)handle.commands.send(guest::Leave{});
    handle.commands = GuestSender();
}

GuestConfig LiveNetwork::new_guest_config(const ServerAddress& server, std::string file, std::string token,
                                          std::optional<std::string> code, std::string name,
                                          std::optional<Resume> resume) const {
    GuestConfig c;
    c.initial_resume = resume;
    c.server = server;
    c.file = std::move(file);
    c.token = std::move(token);
    c.display_name = std::move(name);
    c.code = std::move(code);
    c.settings = settings_;
    if (configure_guest) configure_guest(c);
    return c;
}

tl::expected<void, std::string> LiveNetwork::start_worker(std::string_view name, std::function<void()> body) {
    reap_workers();
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread t([name = std::string(name), body = std::move(body), done] {
            platform::set_current_thread_name(name);
            body();
            done->store(true);
        });
        workers_.push_back(Worker{std::move(t), std::move(done)});
    } catch (const std::system_error& e) {
        return fail(e.what());
    }
    return {};
}

void LiveNetwork::reap_workers() {
    std::erase_if(workers_, [](Worker& w) {
        if (!w.done->load()) return false;
        w.thread.join();
        return true;
    });
}

void LiveNetwork::put_session(std::uint64_t id, Joined handle) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) {
        sessions_.emplace(id, std::move(handle));
        return;
    }
    Joined old = std::move(it->second);
    it->second = std::move(handle);
    stop_session_handle(old);
}

bool LiveNetwork::can_host() {
    // Hosting runs the in-app hub, which this network doesn't start yet.
    return false;
}

tl::expected<engine::ConnectionInfo, std::string> LiveNetwork::host(std::uint64_t, engine::HostRequest) {
    return fail("this app can't host live sessions: join one, or publish the file to a server");
}

engine::LinkResult LiveNetwork::join(std::uint64_t session, std::string target, std::string name,
                                     std::optional<engine::ResumePoint> resume) {
    auto invite = parse_invite(target);
    if (!invite) return fail(std::move(invite.error()));
    std::optional<Resume> from;
    if (resume) from = wire_resume(*resume);
    GuestConfig config =
        new_guest_config(invite->server, invite->file, invite->token, invite->code, std::move(name), from);
    auto events = std::make_shared<SessionEvents>(wake_);
    auto receiver = std::make_shared<GuestReceiver>();
    GuestSender sender = receiver->sender();
    auto started = start_worker("live-guest", [config = std::move(config), events, receiver, r = resolve]() {
        GuestOutbox outbox = events->outbox(events);
        join_worker(config, outbox, *receiver, real_guest_clock(), r);
    });
    if (!started) return fail(fmt::format("can't start the connection: {}", started.error()));
    put_session(session, Joined{std::move(sender), std::move(events)});
    return {};
}

engine::LinkResult LiveNetwork::publish(std::uint64_t session, engine::PublishRequest request) {
    auto parsed = parse_server_address(request.server);
    if (!parsed) return fail(std::move(parsed.error()));
    std::optional<std::string> key = request.key;
    if (key && blank(*key)) key.reset();
    if (!key) key = usable_key(parsed->query);
    PublishJob job;
    job.server = parsed->address;
    job.server_text = request.server;
    job.key = std::move(key);
    job.file_name = std::move(request.file_name);
    job.document = std::move(request.document);
    job.share = request.share;
    job.guest = new_guest_config(parsed->address, {}, {}, std::nullopt, std::move(request.display_name),
                                 std::nullopt);
    if (!job.document) return fail("there is no document to publish");
    auto events = std::make_shared<SessionEvents>(wake_);
    auto receiver = std::make_shared<GuestReceiver>();
    GuestSender sender = receiver->sender();
    auto started = start_worker("live-publish", [job = std::move(job), events, receiver]() mutable {
        GuestOutbox outbox = events->outbox(events);
        publish_worker(std::move(job), outbox, *receiver);
    });
    if (!started) return fail(fmt::format("can't start the connection: {}", started.error()));
    put_session(session, Joined{std::move(sender), std::move(events)});
    return {};
}

engine::LinkResult LiveNetwork::fetch_team_libraries(std::vector<engine::LibraryFetchItem> items) {
    if (items.empty()) return {};
    if (fetching_->exchange(true)) return {};
    auto started = start_worker(
        "library-fetch", [items = std::move(items), settings = settings_, own = own_, flag = fetching_]() {
            library_worker(
                items, settings, [&](engine::LiveEvent e) { own->push(std::move(e)); }, *flag);
        });
    if (!started) {
        if (base::log_enabled(kLinkLogTarget, base::LogLevel::Warn)) {
            base::log(kLinkLogTarget, base::LogLevel::Warn,
                      fmt::format("team libraries: can't start a thread: {}", started.error()));
        }
        fetching_->store(false);
    }
    return {};
}

engine::ServerAnswer LiveNetwork::run_request(engine::ServerRequest request) {
    return collab_net::run_request(request, settings_);
}

bool LiveNetwork::start_request(std::uint64_t tag, engine::ServerRequest request) {
    auto shared = std::make_shared<engine::ServerRequest>(std::move(request));
    auto started = start_worker("server-request", [shared, tag, settings = settings_, own = own_]() {
        own->push(engine::event::RequestFinished{tag, collab_net::run_request(*shared, settings)});
    });
    if (!started) {
        own_->push(engine::event::RequestFinished{
            tag, failed_answer(*shared,
                               fmt::format("can't start a thread for the request: {}", started.error()))});
    }
    return true;
}

engine::LinkResult LiveNetwork::remove_person(std::uint64_t session, std::uint32_t) {
    if (!sessions_.contains(session)) return fail("this session is over");
    return fail("only the person hosting can remove people from this session");
}

void LiveNetwork::end_session(std::uint64_t session) {
    auto it = sessions_.find(session);
    if (it == sessions_.end()) return;
    Joined handle = std::move(it->second);
    sessions_.erase(it);
    stop_session_handle(handle);
}

void LiveNetwork::send_presence(std::uint64_t session, const engine::Presence& presence) {
    auto it = sessions_.find(session);
    if (it == sessions_.end()) return;
    (void)it->second.commands.send(guest::UpdatePresence{wire_presence(presence)});
}

void LiveNetwork::send_to_session(std::uint64_t session, collab::ClientMessage message) {
    auto it = sessions_.find(session);
    if (it == sessions_.end()) return;
    if (auto wire = wire_client_message(message))
        (void)it->second.commands.send(guest::Send{std::move(*wire)});
}

std::vector<engine::KeyedLiveEvent> LiveNetwork::poll_live_events() {
    reap_workers();
    std::vector<engine::KeyedLiveEvent> out;
    for (engine::LiveEvent& e : own_->drain())
        out.push_back({0, std::move(e)});
    for (auto& [id, handle] : sessions_)
        for (engine::LiveEvent& e : handle.events->drain())
            out.push_back({id, std::move(e)});
    return out;
}

}  // namespace brendosta::collab_net
