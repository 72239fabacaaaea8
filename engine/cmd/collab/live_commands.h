#pragma once
// The collab command families and the routines they share with each other and with the editor.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "engine/live/live_link.h"
#include "engine/registry.h"
#include "engine/session.h"

namespace brendosta::engine {

std::vector<CommandRecord> hosting_commands();  // collab.host, collab.share, collab.stop
std::vector<CommandRecord> joining_commands();  // collab.join, collab.leave, collab.peers
std::vector<CommandRecord>
presence_commands();  // collab.follow, collab.cursor, collab.cursorChat, collab.spotlight
std::vector<CommandRecord> server_commands();  // collab.publish, collab.serverInfo, collab.manageFile,
                                               // collab.report, collab.removePerson
// collab.files, collab.openFile, collab.forgetFile, collab.recoverFile, collab.diff
std::vector<CommandRecord> online_file_commands();
std::vector<CommandRecord> invite_link_commands();  // collab.registerLinks

// The record a command's `file` (and `server`) names.
EngineResult<std::size_t> online_file_param(const Session& s, std::string_view command,
                                            const json::Json& params);
// Joins the recorded file as its owner and moves it to the front of the list; the new session's id.
EngineResult<std::uint64_t> open_online_file(Session& s, std::string_view command, std::size_t index,
                                             std::optional<ResumePoint> resume);

// Hosts the active tab's file; the new session's id.
EngineResult<std::uint64_t> start_hosting(Session& s, std::string_view command, const json::Json& params,
                                          BindTarget default_bind, bool shared);
// A code or link as typed, turned into the link the live link joins; or the text saying what is wrong.
tl::expected<std::string, std::string> resolve_join_target(std::string_view server, std::string_view input);
EngineResult<std::uint64_t> start_join(Session& s, std::string_view command, std::string target,
                                       std::optional<PublishedFile> published,
                                       std::optional<FileSharing> share, std::optional<ResumePoint> resume);
// Uploads the open file to the server and syncs the tab through it; the new session's id.
EngineResult<std::uint64_t> publish_to_server(Session& s, std::string_view command, std::string_view server,
                                              const json::Json& params, bool share);
// The core of `collab.leave`: {ended}.
json::Json leave_session(Session& s);

// The chat text cleaned and, when it changed, sent; the stored text.
EngineResult<std::string> set_cursor_chat(Session& s, std::string_view text);
// The first letters of the first two words, upper-cased; "?" for a name without words.
std::string avatar_initials(std::string_view name);
bool can_remove_people(const Session& s);

}  // namespace brendosta::engine
