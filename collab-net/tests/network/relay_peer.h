#pragma once
// The scripted relay server or session host (peer/relay_peer.py) for the network tests, and the script
// pieces: what it does on each connection as soon as it is upgraded and after each message it receives.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "collab-net/address.h"
#include "collab-net/tests/network/peer_process.h"
#include "collab-net/wire.h"

namespace brendosta::collab_net::testing {

inline std::string hex(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes)
        out += fmt::format("{:02x}", c);
    return out;
}

inline std::string json_text(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// One action of the script.
inline std::string send(const ServerMessage& m) {
    return fmt::format(R"({{"send":"{}"}})", hex(*encode_server_message(m)));
}
inline std::string close_with(int code, std::string_view reason) {
    return fmt::format(R"({{"close":[{},{}]}})", code, json_text(reason));
}
inline std::string text_message(std::string_view text) {
    return fmt::format(R"({{"text":{}}})", json_text(text));
}
inline std::string big(std::size_t n) {
    return fmt::format(R"({{"big":{}}})", n);
}
inline std::string drop() {
    return R"({"drop":true})";
}
inline std::string pause(double seconds) {
    return fmt::format(R"({{"sleep":{}}})", seconds);
}

// Steps of one connection: step 0 on the upgrade, step i after the i-th message.
using Step = std::vector<std::string>;
using Connection = std::vector<Step>;

inline std::string script_text(const std::vector<Connection>& script) {
    std::vector<std::string> conns;
    for (const Connection& c : script) {
        std::vector<std::string> steps;
        for (const Step& s : c)
            steps.push_back(fmt::format("[{}]", fmt::join(s, ",")));
        conns.push_back(fmt::format("[{}]", fmt::join(steps, ",")));
    }
    return fmt::format("[{}]", fmt::join(conns, ","));
}

// What the peer received: one line per binary message.
struct Received {
    int connection = 0;
    std::string name;
    std::string hex;
};

class RelayPeer {
  public:
    explicit RelayPeer(const std::vector<Connection>& script)
        : process_({kPython, std::string(PELTO_TEST_PEERS) + "/relay_peer.py", script_text(script)}) {
        port_ = process_.read_line();
    }
    // Over TLS with the certificate and key files.
    RelayPeer(const std::vector<Connection>& script, const std::string& cert, const std::string& key)
        : process_({kPython, std::string(PELTO_TEST_PEERS) + "/relay_peer.py", "--tls", cert, key,
                    script_text(script)}),
          secure_(true) {
        port_ = process_.read_line();
    }
    bool started() const { return !port_.empty(); }
    ServerAddress address() const { return ServerAddress{"127.0.0.1:" + port_, "/", secure_}; }
    std::string url() const { return (secure_ ? "wss://127.0.0.1:" : "ws://127.0.0.1:") + port_ + "/"; }

    // The next received message, waiting at most `timeout`; an empty name when none came. Closes seen
    // on the way are kept for `next_close`.
    Received next(std::chrono::milliseconds timeout = std::chrono::seconds(5), bool stop_at_close = false) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            const std::string line = process_.read_line(left);
            if (line.empty()) return {};
            Received r;
            int code = 0;
            if (std::sscanf(line.c_str(), "closed %d %d", &r.connection, &code) == 2) {
                closes_.emplace_back(r.connection, code);
                if (stop_at_close) return {};
                continue;
            }
            std::vector<char> name(128), bytes(line.size() + 1);
            if (std::sscanf(line.c_str(), "got %d %127s %s", &r.connection, name.data(), bytes.data()) >= 2) {
                r.name = name.data();
                r.hex = bytes.data();
            }
            return r;
        }
    }
    // The next connection the client closed: (connection, close code), or (-1, 0) after `timeout`.
    std::pair<int, int> next_close(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (closes_.empty() && std::chrono::steady_clock::now() < until)
            (void)next(std::chrono::duration_cast<std::chrono::milliseconds>(
                           until - std::chrono::steady_clock::now()),
                       true);
        if (closes_.empty()) return {-1, 0};
        auto c = closes_.front();
        closes_.erase(closes_.begin());
        return c;
    }

  private:
    PeerProcess process_;
    std::string port_;
    std::vector<std::pair<int, int>> closes_;
    bool secure_ = false;
};

}  // namespace brendosta::collab_net::testing
