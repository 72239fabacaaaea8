/*
 * Maps each session id to a way of sending commands, either a guest connection's sender or a hub,
 * paired with the inbox its answers come back through. Starting a session does all that can fail
 * first and enters it in the map last, so a failed attempt leaves an earlier session under that id
 * running. The maps and lists here have no lock, so every call must come from one thread. Worker
 * threads never touch them: their bodies capture copies and shared pointers, not the network
 * object.
 */
#include "collab-net/link.h"

#include <system_error>

#include <fmt/format.h>

#include "base/log.h"
#include "collab-net/hub_messages.h"
#include "collab-net/join.h"
#include "platform/threads.h"

namespace brendosta::collab_net {

namespace {

tl::unexpected<std::string> fail(std::string text) {
    return tl::unexpected(std::move(text));
}

}  // namespace

// Each callback holds its own reference to the inbox, so a worker that is still winding down can
// report after its session has left the map. Those late events go to an inbox that is no longer
// polled.
GuestOutbox guest_outbox(std::shared_ptr<Inbox> inbox) {
    return GuestOutbox{
        [inbox](engine::LiveEvent e) { inbox->push(std::move(e)); },
        [inbox](std::uint32_t client, const Presence& p) { inbox->set_presence(client, engine_presence(p)); },
        [inbox](ServerMessage m) {
            // Messages for which session_answer gives nothing are not queued.
            if (auto doc = session_answer(std::move(m)))
                inbox->push(engine::event::ServerChanges{std::move(*doc)});
        }};
}

LiveNetwork::LiveNetwork(LiveOptions options) : options_(std::move(options)) {
    // The waker is filled in first because the default inbox is built from it. An inbox or flag
    // supplied in the options is kept.
    if (!options_.waker) options_.waker = std::make_shared<const Waker>([] {});
    if (!options_.inbox) options_.inbox = new_inbox(options_.waker);
    if (!options_.fetching) options_.fetching = std::make_shared<std::atomic<bool>>(false);
}

LiveNetwork::LiveNetwork(Waker wake) : LiveNetwork(new_live_options(std::move(wake))) {}

LiveNetwork::~LiveNetwork() {
    // Sessions are told to leave before any join below; the other way round, a join could wait on
    // a connection that nobody had asked to end. The joins themselves are needed because
    // destroying a joinable std::thread terminates the process.
    shutdown_live_sessions();
    // Every thread ends by itself within its time-outs once its session was told to leave.
    for (Worker& w : workers_)
        if (w.thread.joinable()) w.thread.join();
}

void LiveNetwork::shutdown_live_sessions() {
    // The ids are copied because the loop below erases from the map it would otherwise be walking.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, handle] : sessions_)
        ids.push_back(id);
    for (std::uint64_t id : ids) {
        auto it = sessions_.find(id);
        if (it == sessions_.end()) continue;
        SessionHandle handle = std::move(it->second);
        // The entry goes before the session is stopped, so the map never holds a half-stopped one.
        sessions_.erase(it);
        stop_session_handle(handle);
    }
}

// A guest connection is only asked to leave, and its thread ends later and is joined by reaping or
// by the destructor. A hub is stopped and destroyed here, on the calling thread. The inbox is
// untouched and goes when its last holder does.
void LiveNetwork::stop_session_handle(SessionHandle& handle) {
    if (auto* joined = std::get_if<Joined>(&handle.kind)) {
        // A connection that has ended already misses it.
        (void)joined->commands.send(guest::Leave{});
        joined->commands = GuestSender();
    } else if (auto* hosted = std::get_if<Hosted>(&handle.kind)) {
        if (hosted->hub) stop_hub(*hosted->hub);
        hosted->hub.reset();
    }
}

tl::expected<void, std::string> LiveNetwork::start_worker(std::string_view name, std::function<void()> body) {
    reap_workers();
    // Shared between the thread and its Worker entry, since the entry can move within the vector
    // while the thread is running.
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        // The name is copied because the view may not outlive this call. Only a failure to start
        // is caught below; an exception leaving the body would end the process.
        std::thread t([name = std::string(name), body = std::move(body), done] {
            platform::set_current_thread_name(name);
            body();
            // Set last, so a reaper that sees it has only the thread's final exit to wait for.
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
        // Joined before the entry is erased, as a joinable thread must not be destroyed. Workers
        // still running are skipped, so this does not wait on network work.
        w.thread.join();
        return true;
    });
}

void LiveNetwork::put_session(std::uint64_t id, SessionHandle handle) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) {
        sessions_.emplace(id, std::move(handle));
        return;
    }
    // The new session takes the id before the old one is stopped. Events the old inbox still held
    // are never polled.
    SessionHandle old = std::move(it->second);
    it->second = std::move(handle);
    stop_session_handle(old);
}

bool LiveNetwork::can_host() {
    return true;
}

tl::expected<engine::ConnectionInfo, std::string> LiveNetwork::host(std::uint64_t session,
                                                                    engine::HostRequest request) {
    if (!request.document) return fail("there is no document to share");
    std::optional<std::string> lan;
    // The local address is looked up only when it is asked for. An empty lan_address function
    // counts as having none, which listen_host turns into an error.
    if (request.bind.kind == engine::BindTarget::Kind::lan) {
        if (auto ip = lan_address ? lan_address() : std::nullopt) lan = platform::ip_address_text(*ip);
    }
    auto host = listen_host(request.bind, lan);
    if (!host) return fail(std::move(host.error()));
    // Catches a host name or a mistyped address before identity, epoch and hub are made.
    const auto ip = platform::parse_ip_address(*host);
    if (!ip) return fail(fmt::format("can't listen on {}: not an IP address", *host));
    auto identity = hosted_identity(request.shared);
    if (!identity) return fail(std::move(identity.error()));
    auto epoch = random_session_epoch();
    if (!epoch) return fail(std::move(epoch.error()));

    HubConfig config;
    config.document = *request.document;  // the hub's session owns its copy; nodes are shared
    config.session_id = identity->file;
    config.session_token = identity->token;
    config.host_name = request.display_name;
    config.limits = options_.limits;
    config.address = platform::IpSocketAddress{*ip, listen_port(request.port, default_port)};
    config.session_limits = collab::HostLimits{};
    config.session_epoch = *epoch;
    // Without a port asked for, a taken default gives way to one the system picks.
    config.free_port_fallback = !request.port.has_value();
    config.log = hub_log;
    auto inbox = new_inbox(options_.waker);
    auto hub = start_hub(std::move(config), inbox);
    if (!hub) {
        // Nothing is bound at this point, so the message names the requested port. Going through
        // hosted_address gives IPv6 its brackets.
        const ServerAddress where =
            hosted_address(HubStarted{*host, listen_port(request.port, default_port), 0, {}, {}, {}});
        return fail(fmt::format("can't listen on {}: {}", where.host_port, hub.error()));
    }
    const HostIdentity& me = (*hub)->host();
    // The port is read back from the hub because the fallback may have chosen another than the one
    // configured, and the invite must carry the real one.
    HubStarted started{*host, (*hub)->bound_address().port, me.client, me.name, me.color, me.welcome_bytes};
    engine::ConnectionInfo info = hosted_connection_info(started, *identity, *request.document);
    // The reference me stays valid here: moving the unique_ptr hands over ownership but leaves the
    // Hub object where it is.
    put_session(session, SessionHandle{Hosted{std::move(*hub), me.client}, std::move(inbox)});
    return info;
}

// Success means only that the target parsed and the thread started. How the connection fares
// arrives later through the session's inbox.
engine::LinkResult LiveNetwork::join(std::uint64_t session, std::string target, std::string name,
                                     std::optional<engine::ResumePoint> resume) {
    auto invite = parse_invite(target);
    if (!invite) return fail(std::move(invite.error()));
    GuestConfig config = new_guest_config(options_, invite->server, invite->file, invite->token, invite->code,
                                          std::move(name), resume);
    config.stated_size = invite->size;
    auto inbox = new_inbox(options_.waker);
    // The thread body is kept in a std::function, which must be copyable; through the shared
    // pointer all copies use the same receiver.
    auto receiver = std::make_shared<GuestReceiver>();
    GuestSender sender = receiver->sender();
    // The resolver is copied into the body, so changing resolve later does not affect a join under
    // way.
    auto started = start_worker("live-guest", [config = std::move(config), inbox, receiver, r = resolve]() {
        GuestOutbox outbox = guest_outbox(inbox);
        join_worker(config, outbox, *receiver, real_guest_clock(), r);
    });
    if (!started) return fail(fmt::format("can't start the connection: {}", started.error()));
    put_session(session, SessionHandle{Joined{std::move(sender)}, std::move(inbox)});
    return {};
}

engine::LinkResult LiveNetwork::publish(std::uint64_t session, engine::PublishRequest request) {
    auto parsed = parse_server_address(request.server);
    if (!parsed) return fail(std::move(parsed.error()));
    std::optional<std::string> key = request.key;
    // A blank key counts as none, and the one in the server address's query is then tried. A key
    // given explicitly wins over the query's.
    if (key && blank(*key)) key.reset();
    if (!key) key = usable_key(parsed->query);
    PublishJob job;
    job.server = parsed->address;
    job.server_text = request.server;
    job.key = std::move(key);
    job.file_name = std::move(request.file_name);
    job.document = std::move(request.document);
    job.share = request.share;
    // Built without file, token or code, since publishing starts from a server address and not
    // from an invite.
    job.guest = new_guest_config(options_, parsed->address, {}, {}, std::nullopt,
                                 std::move(request.display_name), std::nullopt);
    // Tested on the job because the document has been moved there; request.document no longer
    // holds it.
    if (!job.document) return fail("there is no document to publish");
    auto inbox = new_inbox(options_.waker);
    auto receiver = std::make_shared<GuestReceiver>();
    GuestSender sender = receiver->sender();
    // Mutable because the job is moved out to the worker, which is sound as the body runs once.
    auto started = start_worker("live-publish", [job = std::move(job), inbox, receiver]() mutable {
        GuestOutbox outbox = guest_outbox(inbox);
        publish_worker(std::move(job), outbox, *receiver);
    });
    if (!started) return fail(fmt::format("can't start the connection: {}", started.error()));
    put_session(session, SessionHandle{Joined{std::move(sender)}, std::move(inbox)});
    return {};
}

engine::LinkResult LiveNetwork::fetch_team_libraries(std::vector<engine::LibraryFetchItem> items) {
    if (items.empty()) return {};
    // The exchange sets the flag and reads its old value in one step, so a call made while a fetch
    // is under way succeeds without starting another. The empty-list return comes first so that it
    // can't leave the flag set.
    if (options_.fetching->exchange(true)) return {};
    auto started = start_worker("library-fetch", [items = std::move(items), settings = options_.limits,
                                                  own = options_.inbox, flag = options_.fetching]() {
        library_worker(
            items, settings, [&](engine::LiveEvent e) { own->push(std::move(e)); }, *flag);
    });
    if (!started) {
        if (base::log_enabled(kLinkLogTarget, base::LogLevel::Warn)) {
            base::log(kLinkLogTarget, base::LogLevel::Warn,
                      fmt::format("team libraries: can't start a thread: {}", started.error()));
        }
        // No worker exists to clear the flag, and left set it would turn every later fetch into a
        // no-op. The caller still gets success; the log line carries the reason.
        options_.fetching->store(false);
    }
    return {};
}

engine::ServerAnswer LiveNetwork::run_request(engine::ServerRequest request) {
    // Runs on the calling thread and returns when the answer is there. The qualifier is needed, as
    // the bare name would find this member.
    return collab_net::run_request(request, options_.limits);
}

bool LiveNetwork::start_request(std::uint64_t tag, engine::ServerRequest request) {
    if (!background_requests) return false;
    // start_worker takes the body with its captures and loses them when the thread can't start.
    // The second reference keeps the request for the failed answer below.
    auto shared = std::make_shared<engine::ServerRequest>(std::move(request));
    auto started =
        start_worker("server-request", [shared, tag, settings = options_.limits, own = options_.inbox]() {
            own->push(engine::event::RequestFinished{tag, collab_net::run_request(*shared, settings)});
        });
    if (!started) {
        // True promises the caller an event with this tag, so a failed start has to deliver one as
        // well.
        options_.inbox->push(engine::event::RequestFinished{
            tag, failed_answer(*shared,
                               fmt::format("can't start a thread for the request: {}", started.error()))});
    }
    return true;
}

engine::LinkResult LiveNetwork::remove_person(std::uint64_t session, std::uint32_t client) {
    auto it = sessions_.find(session);
    if (it == sessions_.end()) return fail("this session is over");
    auto* hosted = std::get_if<Hosted>(&it->second.kind);
    if (hosted == nullptr) return fail("only the person hosting can remove people from this session");
    // Without this test the host's own client id would go to the hub as a person to remove.
    if (client == hosted->host_client) return fail("you can't remove yourself: stop the session instead");
    // The result of the send is dropped, so success means the request was handed on, not that the
    // person has left.
    if (hosted->hub) (void)hosted->hub->send(hub_event::RemovePerson{client});
    return {};
}

void LiveNetwork::end_session(std::uint64_t session) {
    auto it = sessions_.find(session);
    // An unknown or already ended id is ignored, so ending a session twice is harmless. Events not
    // yet polled are lost with the handle.
    if (it == sessions_.end()) return;
    SessionHandle handle = std::move(it->second);
    sessions_.erase(it);
    stop_session_handle(handle);
}

void LiveNetwork::send_presence(std::uint64_t session, const engine::Presence& presence) {
    auto it = sessions_.find(session);
    if (it == sessions_.end()) return;
    // The second branch reads hosted->hub without a null test, which holds only because the
    // variant has two alternatives. A third one would need the check.
    if (auto* joined = std::get_if<Joined>(&it->second.kind)) {
        (void)joined->commands.send(guest::UpdatePresence{wire_presence(presence)});
    } else if (auto* hosted = std::get_if<Hosted>(&it->second.kind); hosted->hub) {
        (void)hosted->hub->send(hub_event::HostPresence{wire_presence(presence)});
    }
}

void LiveNetwork::send_to_session(std::uint64_t session, collab::ClientMessage message) {
    auto it = sessions_.find(session);
    if (it == sessions_.end()) return;
    // Messages that don't belong in a session are dropped here, before either route, without
    // telling the caller.
    if (!travels_in_session(message)) return;
    if (auto* joined = std::get_if<Joined>(&it->second.kind)) {
        (void)joined->commands.send(guest::Send{std::move(message)});
    } else if (auto* hosted = std::get_if<Hosted>(&it->second.kind); hosted->hub) {
        (void)hosted->hub->send(hub_event::HostMessage{std::move(message)});
    }
}

std::vector<engine::KeyedLiveEvent> take_live_events(
    Inbox& own, const std::vector<std::pair<std::uint64_t, Inbox*>>& sessions) {
    std::vector<engine::KeyedLiveEvent> out;
    // Tags each event with its inbox's id. Two events of the network's own and one from session 3
    // come out keyed 0, 0, 3, so a session numbered 0 could not be told from the network itself.
    auto add = [&](std::uint64_t id, std::vector<engine::LiveEvent> events) {
        for (engine::LiveEvent& e : events)
            out.push_back({id, std::move(e)});
    };
    add(0, own.take_all());
    for (const auto& [id, inbox] : sessions)
        add(id, inbox->take_all());
    return out;
}

std::vector<engine::KeyedLiveEvent> LiveNetwork::poll_live_events() {
    // Polling joins finished workers too, so they don't pile up when no new one is started.
    reap_workers();
    polled_.clear();  // kept between frames, so a poll allocates nothing for its list of inboxes
    // The raw pointers are good for this call only, since the handles own the inboxes; the list is
    // therefore rebuilt on each poll. Walking the map gives ascending ids.
    for (auto& [id, handle] : sessions_)
        polled_.emplace_back(id, handle.inbox.get());
    return take_live_events(*options_.inbox, polled_);
}

}  // namespace brendosta::collab_net
