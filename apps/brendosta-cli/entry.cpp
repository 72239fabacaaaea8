/*
 * Runs one console command from its arguments to an exit code. run_cli_main sets up signals,
 * streams and the descriptor used for standard output; run_cli then strips the font switch, may
 * start a font indexing thread, and hands the first remaining argument to dispatch. The function
 * for each subcommand parses its options, checks the command line and starts the work, with the
 * one-shot file commands running under the access guard. Each returns an exit code or an error,
 * and run_cli alone turns an error into text on standard error and a status.
 */
#include "apps/brendosta-cli/entry.h"

#include <algorithm>
#include <csignal>
#include <exception>
#include <filesystem>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "apps/brendosta-cli/catalogue_listing.h"
#include "apps/brendosta-cli/confinement.h"
#include "apps/brendosta-cli/files.h"
#include "apps/brendosta-cli/info.h"
#include "apps/brendosta-cli/mcp_front.h"
#include "apps/brendosta-cli/outputs.h"
#include "apps/brendosta-cli/perf.h"
#include "apps/brendosta-cli/plugin_publish.h"
#include "apps/brendosta-cli/run_script.h"
#include "base/ascii.h"
#include "platform/std_streams.h"
#include "platform/termination_cleanup.h"
#include "platform/threads.h"
#include "text/font_queries.h"

namespace brendosta::cli {

constexpr std::string_view kVersion = "brendosta-cli 1.6.14";
// subcommand_usage reads this text line by line, so its layout matters: an entry starts with two
// spaces and `brendosta-cli `, and the lines that continue it need at least three leading spaces.
constexpr std::string_view kUsage = R"usage(Pelto-cli — Pelto without a window

USAGE:
  brendosta-cli info <file> [--json]
  brendosta-cli export <file> -o <out> [--format png|jpg|svg|webp|pdf|fig] [--scale N] [--page NAME] [--node ID|NAME]
                          [--bleed LENGTH] [--crop-marks] [--bleed-marks] [--cmyk]
  brendosta-cli convert <in> <out>
  brendosta-cli render <file> -o <out.png> [--scale N] [--page NAME]
  brendosta-cli run <script.json|script.jsonl> [--in <file>] [--out <file>]
  (info, export, convert, render and run also take --automation-read-root DIR / --automation-write-root DIR)
  brendosta-cli commands [--json] [--filter TEXT]
  brendosta-cli mcp [--attach PORT] [--automation-read-root DIR]... [--automation-write-root DIR]...
  brendosta-cli plugin publish <folder> --server ws://host:port/[?key=KEY]
  brendosta-cli perf [--layers N[,N...]] [--instances N[,N...]]
  brendosta-cli help | --help | --version

Every subcommand takes --no-system-fonts (or set BRENDOSTA_NO_SYSTEM_FONTS=1): text uses only the
fonts built into Pelto, for renders that match on every machine. Otherwise installed fonts are
indexed the first time text is laid out, as in the app.

Files: .pelto (native), .json (Pelto or REST API file JSON), .fig (best effort; `info` lists what
wasn't imported), .svg, .png/.jpg/.webp/.gif/.bmp (open as an image layer). `export` writes one file
per top-level frame into the <out> directory, or one file when <out> has an image extension (with
--node and another <out>, the folder holds that one layer's file; `fig`, or an <out> ending in .fig:
the whole file as .fig, experimental; other apps may not open every file); PDFs take print options (a bleed like 3mm or 0.125in,
crop and bleed marks, CMYK colour). `run` executes a JSON array (or JSON lines) of
{"command": id, "params": {...}} in a headless session and prints one JSON result line per step.
`plugin publish` sends a plugin folder (brendosta-plugin.json, its module, an optional assets/ folder)
to a brendosta-server's plugin directory as a new version; the server's key comes from the address or
the BRENDOSTA_SERVER_KEY environment variable (which keeps it out of the shell history).
`--automation-read-root DIR` / `--automation-write-root DIR` (each may be repeated; the folders
must exist) confine the files a subcommand touches: reads only inside a read or write root, writes
only inside a write root, everything else refused -- so giving no write root denies writing
altogether. They are taken by `mcp`, to confine the agent's commands, and by `info`, `export`,
`convert`, `render` and `run`, to confine that one run; without them a subcommand reads and writes
as the user who started it, as before. A running app confines itself: start it with
`brendosta --control PORT` and the same flags (`--attach` refuses them).
See docs/cli.md and docs/mcp.md.)usage";
const std::string_view kVersionText = kVersion;
const std::string_view kUsageText = kUsage;

namespace {

constexpr std::string_view kNoSystemFonts = "--no-system-fonts";
constexpr std::uint64_t kDefaultLayerCounts[] = {1000, 10000};
constexpr std::uint64_t kDefaultInstanceCounts[] = {2000};
constexpr std::uint64_t kMinPerfLayers = 10;
constexpr std::uint64_t kMaxPerfLayers = 2'000'000;
constexpr std::uint64_t kMaxPerfInstances = 100'000;

// A text result of the file subcommands as the entry reports it.
ExitResult from_text(TextResult<void> r) {
    // Error texts of the file work become Failed errors, which end the run with 1 and without the
    // usage text.
    if (!r) return failed_error(std::move(r.error()));
    return 0;
}

// Reads the roots and runs the body under them (unconfined without roots).
template <class Body>
ExitResult confined(const ParsedOptions& p, Body&& body) {
    // A bad root ends the run here, before the body has read or written a file.
    auto guard = parse_automation_roots(p);
    if (!guard) return tl::unexpected(std::move(guard.error()));
    return with_access_guard(*guard, std::forward<Body>(body));
}

ExitResult run_info(std::span<const std::string> rest, CliContext& ctx) {
    auto p = parse_cli_options(rest, *option_table_for("info"));
    if (!p) return tl::unexpected(p.error());
    auto file = expect_one_positional(*p, "info <file>");
    if (!file) return tl::unexpected(file.error());
    bool json = has_flag(*p, "json");
    // The lambda captures locals by reference, which holds because the guard call runs it before
    // this function returns.
    return confined(*p, [&] { return from_text(print_info(ctx.io, *file, json)); });
}

ExitResult run_export_cmd(std::span<const std::string> rest, CliContext& ctx) {
    auto p = parse_cli_options(rest, *option_table_for("export"));
    if (!p) return tl::unexpected(p.error());
    auto file = expect_one_positional(*p, "export <file> -o <out>");
    if (!file) return tl::unexpected(file.error());
    auto out = output_path_option(*p);
    if (!out) return usage_error("export needs -o <out>");
    // Format, scale and print options are checked before the roots are, so a mistake among them is
    // reported first.
    ExportOptions options;
    options.format = option_value(*p, "format");
    if (options.format) {
        // An unknown format, or one an output's image name contradicts, is a mistake in the command line.
        const std::string format = base::ascii_lowered(*options.format);
        const auto image = image_format_from_extension(format);
        if (!image && format != "fig")
            return usage_error(
                fmt::format("unknown --format `{}` (png|jpg|svg|webp|pdf|fig)", *options.format));
        const std::string ext = output_extension(*out);
        const auto named = image_format_from_extension(ext);
        // Only a known extension on the output can contradict the format: `-o a.png --format svg`
        // is refused, while `-o frames --format svg` passes because the name has no such
        // extension. The parsed formats are compared, not the texts, so two spellings that map to
        // one format agree.
        if ((named || ext == "fig") && (named != image || (ext == "fig") != (format == "fig")))
            return usage_error(
                fmt::format("-o `{}` names a .{} file, but --format is {}", *out, ext, format));
    }
    auto scale = parse_scale(*p);
    if (!scale) return tl::unexpected(scale.error());
    options.page = option_value(*p, "page");
    options.node = option_value(*p, "node");
    auto print = parse_bleed_length(*p);
    if (!print) return tl::unexpected(print.error());
    options.print = *print;
    options.scale = *scale;
    return confined(*p, [&] { return from_text(run_export(ctx.io, *file, *out, options)); });
}

ExitResult run_convert_cmd(std::span<const std::string> rest, CliContext& ctx) {
    auto p = parse_cli_options(rest, *option_table_for("convert"));
    if (!p) return tl::unexpected(p.error());
    // Both paths are positional, so anything but exactly two is a usage error, which also catches
    // a forgotten output.
    if (p->positional.size() != 2) return usage_error("convert <in> <out>");
    return confined(*p, [&] { return from_text(run_convert(ctx.io, p->positional[0], p->positional[1])); });
}

ExitResult run_render_cmd(std::span<const std::string> rest, CliContext& ctx) {
    auto p = parse_cli_options(rest, *option_table_for("render"));
    if (!p) return tl::unexpected(p.error());
    auto file = expect_one_positional(*p, "render <file> -o <out.png>");
    if (!file) return tl::unexpected(file.error());
    auto out = output_path_option(*p);
    if (!out) return usage_error("render needs -o <out.png>");
    return confined(*p, [&]() -> ExitResult {
        // The scale is parsed inside the body, so a bad root is reported before a bad scale;
        // export checks them in the other order.
        auto scale = parse_scale(*p);
        if (!scale) return tl::unexpected(scale.error());
        return from_text(run_render(ctx.io, *file, *out, *scale, option_value(*p, "page")));
    });
}

ExitResult run_run_cmd(std::span<const std::string> rest, CliContext& ctx) {
    auto p = parse_cli_options(rest, *option_table_for("run"));
    if (!p) return tl::unexpected(p.error());
    auto script = expect_one_positional(*p, "run <script.json|.jsonl>");
    if (!script) return tl::unexpected(script.error());
    return confined(*p, [&]() -> ExitResult {
        auto status =
            run_script(ctx.io, *script, option_value(*p, "in"), option_value(*p, "out"), ctx.registry);
        if (!status) return failed_error(std::move(status.error()));
        // The script's status is passed on as the exit code, so a run may end nonzero without an
        // error line from run_cli.
        return *status;
    });
}

ExitResult run_commands_cmd(std::span<const std::string> rest, CliContext& ctx) {
    auto p = parse_cli_options(rest, *option_table_for("commands"));
    if (!p) return tl::unexpected(p.error());
    if (!p->positional.empty()) return usage_error("commands takes no positional arguments");
    print_command_catalogue(ctx.io.out, has_flag(*p, "json"), option_value(*p, "filter"), ctx.registry);
    return 0;
}

ExitResult run_mcp_cmd(std::span<const std::string> rest, CliContext& ctx) {
    auto p = parse_cli_options(rest, *option_table_for("mcp"));
    if (!p) return tl::unexpected(p.error());
    if (!p->positional.empty()) return usage_error("mcp takes no positional arguments");
    auto attach = option_value(*p, "attach");
    constexpr std::string_view kRootNames[] = {"automation-read-root", "automation-write-root"};
    if (attach && any_option_given(*p, kRootNames))
        return usage_error(
            "--attach can't take automation roots: start the app with them instead (`brendosta --control "
            "PORT --automation-read-root DIR ...`)");
    auto guard = parse_automation_roots(*p);
    if (!guard) return tl::unexpected(guard.error());
    // The guard is not installed here as confined would do; it goes to the MCP front as an
    // argument, null when no roots were given.
    return run_mcp_command(ctx.io, attach, *guard);
}

ExitResult run_plugin_cmd(std::span<const std::string> rest, CliContext& ctx) {
    auto p = parse_cli_options(rest, *option_table_for("plugin"));
    if (!p) return tl::unexpected(p.error());
    // `publish` arrives as the first positional, so two are expected: the word itself and the
    // folder.
    if (p->positional.size() != 2 || p->positional[0] != "publish")
        return usage_error("expected: plugin publish <folder> --server ws://host:port/");
    auto server = option_value(*p, "server");
    if (!server) return usage_error("plugin publish needs --server ws://host:port/");
    return publish_plugin(ctx.io, p->positional[1], *server, server_key_from_environment(), ctx.registry);
}

ExitResult run_perf_cmd(std::span<const std::string> rest, CliContext& ctx) {
    auto p = parse_cli_options(rest, *option_table_for("perf"));
    if (!p) return tl::unexpected(p.error());
    if (!p->positional.empty()) return usage_error("perf takes no positional arguments");
    auto counts = perf_counts(*p);
    if (!counts) return tl::unexpected(counts.error());
    // System fonts count for the measurement only if this run manages the font store and was not
    // given --no-system-fonts.
    if (auto r = run_perf(ctx.io, counts->layers, counts->instances, ctx.manage_fonts && ctx.system_fonts,
                          ctx.registry);
        !r)
        return failed_error(std::move(r.error()));
    return 0;
}

// The usage lines of one subcommand (a line and the lines that continue it), or none for a name that
// is not one.
std::optional<std::string> subcommand_usage(std::string_view name) {
    const std::string head = fmt::format("  brendosta-cli {}", name);
    std::string out;
    bool in = false;
    std::string_view text = kUsage;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        const std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        // A new entry, or a line with fewer than three leading spaces, closes the open entry
        // before the next test may open one. `export` thus collects its own line and the indented
        // one with --bleed, and stops at `convert`.
        if (line.starts_with("  brendosta-cli ") || !line.starts_with("   ")) in = false;
        // The name must end at a space or at the end of the line; otherwise `in` would match the
        // `info` entry.
        if (line.starts_with(head) && (line.size() == head.size() || line[head.size()] == ' ')) in = true;
        if (in) out += fmt::format("{}\n", line);
    }
    if (out.empty()) return std::nullopt;
    return fmt::format("USAGE:\n{}\nSee docs/cli.md.\n", out);
}

ExitResult dispatch(std::string_view first, std::span<const std::string> rest, CliContext& ctx) {
    // Handled before the search for --help, so `help export` and `help --help` both print the full
    // text.
    if (first == "help" || first == "--help" || first == "-h") {
        ctx.io.out.write(kUsage);
        ctx.io.out.write("\n");
        return 0;
    }
    // `<subcommand> --help` asks for that subcommand's usage, wherever it stands among the arguments.
    if (std::find_if(rest.begin(), rest.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; }) != rest.end())
        if (auto usage = subcommand_usage(first)) {
            ctx.io.out.write(*usage);
            return 0;
        }
    // A name without a usage entry falls through the --help search to the normal choice: `version
    // --help` prints the version, and an unknown name still ends in the usage error.
    if (first == "version" || first == "--version" || first == "-V") {
        ctx.io.out.write(kVersion);
        ctx.io.out.write("\n");
        return 0;
    }
    if (first == "info") return run_info(rest, ctx);
    if (first == "export") return run_export_cmd(rest, ctx);
    if (first == "convert") return run_convert_cmd(rest, ctx);
    if (first == "render") return run_render_cmd(rest, ctx);
    if (first == "run") return run_run_cmd(rest, ctx);
    if (first == "commands") return run_commands_cmd(rest, ctx);
    if (first == "mcp") return run_mcp_cmd(rest, ctx);
    if (first == "plugin") return run_plugin_cmd(rest, ctx);
    if (first == "perf") return run_perf_cmd(rest, ctx);
    return usage_error(fmt::format("unknown subcommand `{}`", first));
}

// Joined when the run ends: a detached thread would still be reading the process's font store while
// the exit destroys it.
std::thread start_font_thread() {
    // std::thread throws when the system can't start one. The handler covers that alone, not what
    // the indexing throws, since that runs on the other thread. The empty thread it returns is not
    // joinable, so run_cli skips the join.
    try {
        return std::thread([] {
            platform::set_current_thread_name("brendosta-fonts");
            text::global_font_store().ensure_system_fonts_indexed();
        });
    } catch (const std::exception&) {
        // Without the thread the indexing happens on the first use of the font database.
        return {};
    }
}

}  // namespace

FontSwitchSplit split_font_switch(std::span<const std::string> args) {
    FontSwitchSplit out;
    out.args.reserve(args.size());
    for (const auto& a : args) {
        // The switch is taken out wherever it stands, even ahead of the subcommand:
        // `--no-system-fonts info a.pelto` leaves `info a.pelto`, so the first remaining argument
        // is the subcommand.
        if (a == kNoSystemFonts) {
            out.no_system_fonts = true;
        } else {
            out.args.push_back(a);
        }
    }
    return out;
}

// `info` looks fonts up only for text layers: a file without any never needs the index. `export`,
// `render` and `convert` decide by their input (indexes_beside_reading).
bool starts_font_thread(std::string_view first) {
    constexpr std::string_view kQuiet[] = {"-h",       "-V",     "--help", "--version", "help",   "version",
                                           "commands", "plugin", "info",   "export",    "render", "convert"};
    // The list names the exceptions, so a name missing from it answers true: run, mcp and perf,
    // and also an unknown one.
    return std::find(std::begin(kQuiet), std::end(kQuiet), first) == std::end(kQuiet);
}

bool indexes_beside_reading(std::string_view first, std::span<const std::string> rest) {
    // Looks only at the first argument after the subcommand. If an option such as `-o` stands
    // there, the size lookup normally fails and the index is left to the first use of the fonts.
    if ((first != "export" && first != "render" && first != "convert") || rest.empty()) return false;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(rest.front(), error);
    // On failure file_size returns the largest uintmax_t, which would pass the size test, so the
    // error is checked first.
    return !error && size >= kIndexBesideReadingBytes;
}

CliResult<PerfCounts> perf_counts(const ParsedOptions& p) {
    auto layers = parse_count_list(p, "layers", kDefaultLayerCounts);
    if (!layers) return tl::unexpected(layers.error());
    auto instances = parse_count_list(p, "instances", kDefaultInstanceCounts);
    if (!instances) return tl::unexpected(instances.error());
    PerfCounts out;
    // Layer counts are pulled into the range 10 to 2,000,000: 5 becomes 10, and 3,000,000 becomes
    // 2,000,000.
    for (std::uint64_t n : *layers)
        out.layers.push_back(std::clamp(n, kMinPerfLayers, kMaxPerfLayers));
    // Zero is dropped rather than raised, so a list of zeros leaves no instance counts to measure;
    // 250,000 becomes 100,000.
    for (std::uint64_t n : *instances)
        if (n != 0) out.instances.push_back(std::min(n, kMaxPerfInstances));
    return out;
}

std::uint32_t run_cli(std::span<const std::string> args, CliContext& ctx) {
    FontSwitchSplit split = split_font_switch(args);
    ctx.system_fonts = !split.no_system_fonts;
    std::thread fonts;
    if (ctx.manage_fonts && ctx.system_fonts) {
        // Comes before the thread and before dispatch, since both may ask the store for system
        // fonts.
        text::global_font_store().allow_system_fonts();
        if (!split.args.empty() &&
            (starts_font_thread(split.args.front()) ||
             indexes_beside_reading(split.args.front(), std::span(split.args).subspan(1))))
            fonts = start_font_thread();
    }
    // Joins on each way out of this function, exceptions included; destroying a std::thread that
    // is still joinable would terminate the process. It is declared after the thread, so it is
    // destroyed first and its reference stays valid.
    struct JoinAtEnd {
        std::thread& thread;
        ~JoinAtEnd() {
            if (thread.joinable()) thread.join();
        }
    } join_fonts{fonts};

    ExitResult outcome = split.args.empty()
                             ? usage_error("missing subcommand")
                             : dispatch(split.args.front(), std::span(split.args).subspan(1), ctx);
    // Output smaller than the stream's buffer may not have been written yet, so its failure shows
    // only after this flush; reader_gone and failed are asked afterwards.
    ctx.io.out.flush();
    // A reader that went away (`| head`) wanted no more: stop quietly, as the tools of a pipeline do,
    // unless the run failed for a reason of its own.
    if (ctx.io.out.reader_gone() && (outcome || (outcome.error().kind == CliErrorKind::Failed &&
                                                 outcome.error().message.ends_with(*ctx.io.out.error())))) {
        // A failed run is put down to the closed pipe only when its message ends with the stream's
        // own error text, `Broken pipe` for instance. That text is present whenever reader_gone is
        // true, because write_through notes the closed pipe just before it returns the error.
        // Standard error is flushed now because run_cli_main may end the process without running
        // destructors.
        ctx.io.err.flush();
        return kReaderGoneExit;
    }
    std::uint32_t code = 0;
    if (outcome) {
        code = static_cast<std::uint32_t>(*outcome);
    } else if (outcome.error().kind == CliErrorKind::Usage) {
        ctx.io.err.write(fmt::format("error: {}\n\n{}\n", outcome.error().message, kUsage));
        code = 2;
    } else {
        ctx.io.err.write(fmt::format("error: {}\n", outcome.error().message));
        code = 1;
    }
    // Any other failure to write the results fails the run, reported where it can still be.
    if (ctx.io.out.failed() && code == 0 && !split.args.empty() && split.args.front() != "commands") {
        // A nonzero code from the run itself is kept. `commands` is exempt, so its listing ends
        // with 0 even when standard output can't be written, except for a closed pipe, which has
        // returned above.
        ctx.io.err.write(fmt::format("error: standard output: {}\n", *ctx.io.out.error()));
        code = 1;
    }
    ctx.io.err.flush();
    return code;
}

std::uint32_t run_cli_main(int argc, char** argv) {
    // A closed pipe shows as EPIPE on the write, so a staging write is never cut short by the signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Ctrl-C or a kill during a write removes the staging file; the target stays as it was.
    platform::install_termination_cleanup();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    // The MCP server's standard output carries its replies alone: whatever else the process prints
    // goes to standard error, set up before anything can log.
    int out_fd = 1;
    // Declared before the output stream so that it is destroyed after it: the stream flushes in
    // its destructor and needs the descriptor open until then.
    platform::Fd protocol_out;
    if (runs_mcp(argc, argv)) {
        // If diverting fails, out_fd stays 1 and the server still runs on the ordinary standard
        // output.
        if (auto kept = platform::divert_stdout_to_stderr()) {
            protocol_out = std::move(*kept);
            out_fd = protocol_out.get();
        }
    }
    FdOutStream out(out_fd);
    FdOutStream err(2);
    FdLineSource in(0);
    CliContext ctx{Console{out, err, &in}};
    const std::uint32_t code = run_cli(args, ctx);
    if (code == kReaderGoneExit) {
        // End the way a tool killed by the closed pipe ends, so a shell sees the same status.
        std::signal(SIGPIPE, SIG_DFL);
        // With the default action restored this normally ends the process at once, without
        // destructors; run_cli has already flushed both streams. For this code the return below
        // matters only if the signal does not kill, for instance because it is blocked.
        std::raise(SIGPIPE);
    }
    return code;
}

}  // namespace brendosta::cli
