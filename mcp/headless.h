#pragma once
// The headless back end: one engine session owned for the whole run, answering the control methods of
// the editor's control server in-process. No window, no canvas on screen, no network.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/session.h"
#include "mcp/backend.h"
#include "mcp/headless_services.h"
#include "mcp/png_size.h"

namespace brendosta::mcp {

inline constexpr std::string_view kHeadlessDescription = "headless (in-process engine session; no window)";

// A session with one new document "Untitled" (one page) in one tab.
engine::Session new_headless_session();

class HeadlessBackend final : public ControlBackend {
  public:
    HeadlessBackend();
    explicit HeadlessBackend(engine::Session session,
                             HeadlessServices services = default_headless_services());

    Outcome<Json> call(std::string_view method, const Json& params) override;
    // `node.get` writes its report as text.
    Outcome<std::string> call_text(std::string_view method, const Json& params) override;
    bool can_capture_window() const override { return false; }
    std::string describe() const override { return std::string(kHeadlessDescription); }
    Outcome<std::string> render_layers(std::span<const std::uint64_t> ids, double scale) override;
    // No window exists: the current page with a margin.
    Outcome<std::string> capture_front_window() override;
    // The engine hands the file over as bytes, never as Base64 text.
    Outcome<ExportedFile> export_file(const Json& params) override;

    engine::Session& session() { return session_; }
    HeadlessServices& services() { return services_; }

    // One engine command with the passes around it: background work taken in first, the live-session
    // pass after, and every UI request the command posted dropped (there is no interface to show it).
    Outcome<Json> run_engine_command(std::string_view id, const Json& params);

  private:
    struct AskedLayer {
        const model::Document* doc;
        model::NodeId id;
        std::uint32_t depth;
    };
    Outcome<AskedLayer> asked_layer(const Json& params);
    Outcome<Json> node_get(const Json& params);
    Outcome<Json> document_inspect(const Json& params);
    Outcome<Json> ui_inspect();
    Outcome<Json> ui_render(const Json& params, bool screenshot);
    Json command_catalogue() const;
    Outcome<Json> ui_key(const Json& params);
    Outcome<Json> ui_type(const Json& params);
    Outcome<Json> ui_pointer(const Json& params);
    bool text_editing() const;

    engine::Session session_;
    HeadlessServices services_;
};

}  // namespace brendosta::mcp
