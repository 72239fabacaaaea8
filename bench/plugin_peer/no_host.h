#pragma once
// A plug-in host that answers nothing: what a bare run of a sandboxed instance is measured with.

#include <optional>
#include <string>
#include <string_view>

#include "plugin/sandbox.h"

namespace plugin_bench {

struct NoHost : brendosta::plugin::PluginHost {
    CallReply host_call(std::string_view, std::string_view) override { return {1, {}}; }
    std::string host_selection() override { return "[]"; }
    void host_notify(std::string_view) override {}
    void host_log(std::string_view) override {}
    std::optional<std::string> host_get_setting(std::string_view) override { return std::nullopt; }
    tl::expected<void, std::string> host_put_setting(std::string_view,
                                                     std::optional<std::string_view>) override {
        return {};
    }
};

}  // namespace plugin_bench
