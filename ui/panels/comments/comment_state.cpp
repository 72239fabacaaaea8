/*
 * Keeps the comment interface's state consistent as threads and drafts open and close, and turns
 * stored comment data into what the views show. The open thread and the new-comment draft exclude
 * each other: opening either one here drops the other, along with the message edit and the
 * mentions. The other functions map settings to filter and sort choices, ages to short or long
 * texts, names to colours and threads to pin records.
 */
#include "ui/panels/comments/comment_state.h"

#include <algorithm>

#include "base/unicode.h"
#include "base/unix_time.h"
#include "ui/panels/live/person_marks.h"
#include "ui/state/app_state.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

void comment_draft_begin(AppState& app, std::uint64_t thread) {
    CommentUiState& c = app.comments;
    // Must be compared before open_thread is overwritten. With no thread open the comparison is
    // also unequal, so reopening a thread after comment_draft_reset starts with an empty reply.
    if (c.open_thread != thread) c.reply_text.clear();
    c.open_thread = thread;
    app.comment_draft.reset();
    c.edit.reset();
    c.mentions.clear();
}

void comment_draft_reset(AppState& app) {
    CommentUiState& c = app.comments;
    c.open_thread.reset();
    app.comment_draft.reset();
    c.edit.reset();
    c.mentions.clear();
}

void start_comment_draft_at(AppState& app, double x, double y) {
    // Has to come first, since the reset also drops any draft.
    comment_draft_reset(app);
    app.comment_draft = CommentDraft{x, y, {}, true};
}

std::string comment_user_name(const engine::Session& s) {
    const std::string_view name = base::trim_white_space(s.prefs.user_name);
    return name.empty() ? std::string("You") : std::string(name);
}

// The enumerator's value is the row in kCommentFilters, so the table must keep the enum's order,
// counted from 0; a new filter needs its row at the matching place.
std::string_view comment_filter_name(engine::CommentFilter f) {
    return kCommentFilters[static_cast<std::size_t>(f)].name;
}

std::string_view comment_filter_label(engine::CommentFilter f) {
    return kCommentFilters[static_cast<std::size_t>(f)].label;
}

engine::CommentFilter comment_filter_setting(const InterfaceSettings& settings) {
    for (const CommentFilterInfo& f : kCommentFilters)
        if (f.name == settings.comment_filter) return f.filter;
    return engine::CommentFilter::open;
}

bool comment_sort_by_page(const InterfaceSettings& settings) {
    return settings.comment_sort == "page";
}

void set_comment_filter(InterfaceSettings& settings, engine::CommentFilter f) {
    settings.comment_filter = std::string(comment_filter_name(f));
}

void set_comment_sort_by_page(InterfaceSettings& settings, bool by_page) {
    settings.comment_sort = by_page ? "page" : "date";
}

namespace {

struct Age {
    std::uint64_t s = 0;
};

// The subtraction is unsigned, so a time after now is turned away first; it would wrap to a huge
// age. A time equal to now is an age of 0, not a missing one.
std::optional<Age> age_of(std::uint64_t t, std::uint64_t now) {
    if (t == 0 || t > now || now == 0) return std::nullopt;
    return Age{now - t};
}

}  // namespace

// Division rounds down, so 7199 seconds is still "1h". Weeks are the largest unit: a year of
// 31536000 seconds reads "52w".
std::string short_relative_time(std::uint64_t t, std::uint64_t now) {
    const std::optional<Age> a = age_of(t, now);
    if (!a) return {};
    const std::uint64_t s = a->s;
    if (s < 60) return tr_owned("now");
    if (s < 3600) return tr_format("{n}m", {{"n", std::to_string(s / 60)}});
    if (s < 86400) return tr_format("{n}h", {{"n", std::to_string(s / 3600)}});
    if (s < 604800) return tr_format("{n}d", {{"n", std::to_string(s / 86400)}});
    return tr_format("{n}w", {{"n", std::to_string(s / 604800)}});
}

// Units count elapsed seconds, not calendar dates: "Yesterday" is any age from 24 up to 48 hours,
// so the day count starts at 2. A month is 30 days and a year 365, so an age just short of a year
// reads 12 months.
std::string format_relative_time(std::uint64_t t, std::uint64_t now) {
    const std::optional<Age> a = age_of(t, now);
    if (!a) return {};
    const std::uint64_t s = a->s;
    if (s < 60) return tr_owned("Just now");
    if (s < 3600) return tr_plural("{n} minute ago", "{n} minutes ago", s / 60);
    if (s < 86400) return tr_plural("{n} hour ago", "{n} hours ago", s / 3600);
    if (s < 172800) return tr_owned("Yesterday");
    if (s < 604800) return tr_plural("{n} day ago", "{n} days ago", s / 86400);
    if (s < 2592000) return tr_plural("{n} week ago", "{n} weeks ago", s / 604800);
    if (s < 31536000) return tr_plural("{n} month ago", "{n} months ago", s / 2592000);
    return tr_plural("{n} year ago", "{n} years ago", s / 31536000);
}

std::string short_relative_time(std::uint64_t t) {
    return short_relative_time(t, base::unix_seconds());
}

std::string format_relative_time(std::uint64_t t) {
    return format_relative_time(t, base::unix_seconds());
}

// The hash depends only on the name's bytes, and overflow simply wraps. The cast keeps bytes above
// 127 from being sign-extended where char is signed, which would change the colour between
// platforms. For "A" it is 5381 * 33 = 177573, then XOR 65, giving 177636.
ui_support::Colour author_color(std::string_view name) {
    std::uint64_t h = 5381;
    for (const char c : name)
        h = (h * 33) ^ static_cast<unsigned char>(c);
    return palette_color(h);
}

json::Json comment_ref_args(std::uint64_t thread, std::size_t index) {
    json::Json out{{"id", json::json_uint(thread)}};
    // Index 0 is the first message and takes no reply key; index 3 becomes reply 2. The check also
    // keeps the unsigned subtraction from wrapping.
    if (index > 0) out["reply"] = json::json_uint(index - 1);
    return out;
}

ui_support::WidgetId comment_reply_id(std::uint64_t thread) {
    return ui_support::keyed_number("comment_reply", thread);
}

PinInfo comment_pin_record(const model::Comment& thread, std::string_view user, float x, float y) {
    PinInfo p;
    p.author = thread.message.author;
    p.id = thread.id;
    p.x = x;
    p.y = y;
    p.resolved = thread.resolved;
    // A thread without a reader list is never unread, while one with an empty list is unread for
    // everybody. Names are matched exactly, so `user` must be spelled as it is in the stored list.
    p.unread = thread.read_by &&
               std::find(thread.read_by->begin(), thread.read_by->end(), user) == thread.read_by->end();
    p.mine = thread.message.author == user;
    return p;
}

}  // namespace brendosta::ui
