#include "ui/dialogs/credits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "base/gcc_warnings.h"
#include "base/unicode.h"
#include "ui/i18n/lookup.h"
#include "ui/style/credits_columns.h"
#include "ui/widgets/dialog_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

namespace {

using ui_support::Rect;
using ui_support::WidgetId;

std::string name_key(const ContributorRecord& r, CreditsShow show) {
    const std::string name = shown_name(r, show);
    std::string_view v = name;
    while (!v.empty() && v.front() == '@')
        v.remove_prefix(1);
    return base::to_lower(v);
}

__int128 delta(const ContributorRecord& r) {
    return static_cast<__int128>(r.added) - static_cast<__int128>(r.deleted);
}

int compare_column(const ContributorRecord& a, const ContributorRecord& b, CreditsShow show,
                   std::size_t column) {
    auto cmp = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
        case 0:
            return cmp(name_key(a, show), name_key(b, show));
        case 1:
            return cmp(a.prs, b.prs);
        case 2:
            return cmp(a.commits, b.commits);
        case 3:
            return cmp(a.added, b.added);
        case 4:
            return cmp(a.deleted, b.deleted);
        case 5:
            return cmp(delta(a), delta(b));
        case 6:
            return cmp(a.bin_added, b.bin_added);
        case 7:
            return cmp(a.bin_deleted, b.bin_deleted);
        case 8:
            return cmp(a.first, b.first);
        default:
            return cmp(a.last, b.last);
    }
}

// A label that the pointer can pick; true on a click.
bool selectable_label(ui_support::Ui& ui, WidgetId id, Rect r, std::string_view text, bool selected) {
    const auto& t = ui.tokens();
    const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    if (selected)
        ui.painter().fill_rect(r, t[10], 4);
    else if (resp.hovered)
        ui.painter().fill_rect(r, t[2], 4);
    const auto g = ui.text(text, kUiFontSize);
    ui.painter().galley(g, {r.x0 + 6, (r.y0 + r.y1) / 2 - g->height / 2}, selected ? t[5] : t[6]);
    return resp.clicked;
}

float label_width(ui_support::Ui& ui, std::string_view text) {
    return std::ceil(ui.text_width(text, kUiFontSize) + 12);
}

}  // namespace

std::span<const ContributorRecord> built_in_contributors() {
    return {};
}

CreditsTotals built_in_credit_totals() {
    return {};
}

std::string format_thousands(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
std::string format_signed_thousands(std::int64_t n) {
    if (n >= 0) return "+" + format_thousands(static_cast<std::uint64_t>(n));
    const std::uint64_t magnitude = static_cast<std::uint64_t>(-(n + 1)) + 1;
    return "\u2212" + format_thousands(magnitude);
}
PELTO_GCC12_END

std::string credits_date(std::string_view date) {
    if (date.empty()) return "\u2014";
    if (date.size() > 10 && (static_cast<unsigned char>(date[10]) & 0xC0) != 0x80)
        return std::string(date.substr(0, 10));
    return std::string(date);
}

std::string shown_name(const ContributorRecord& r, CreditsShow show) {
    if (show == CreditsShow::display_name && r.display_name) return *r.display_name;
    if (show == CreditsShow::real_name && r.real_name) return *r.real_name;
    return "@" + r.login;
}

std::string credits_cell_text(std::size_t column, const ContributorRecord& r, CreditsShow show) {
    switch (column) {
        case 0:
            return shown_name(r, show);
        case 1:
            return format_thousands(r.prs);
        case 2:
            return format_thousands(r.commits);
        case 3:
            return format_thousands(r.added);
        case 4:
            return format_thousands(r.deleted);
        case 5: {
            const __int128 d = delta(r);
            const __int128 lo = std::numeric_limits<std::int64_t>::min(),
                           hi = std::numeric_limits<std::int64_t>::max();
            return format_signed_thousands(static_cast<std::int64_t>(std::clamp(d, lo, hi)));
        }
        case 6:
            return format_thousands(r.bin_added);
        case 7:
            return format_thousands(r.bin_deleted);
        case 8:
            return credits_date(r.first);
        default:
            return credits_date(r.last);
    }
}

std::string contributor_line(const ContributorRecord& r) {
    return i18n::tr_format(
        "@{login}: {prs} PRs, {commits} commits, +{added} / \u2212{deleted} lines (\u0394 {delta}), "
        "+{bin_added} / "
        "\u2212{bin_deleted} binary assets, {first} \u2013 {last}",
        {{"login", r.login},
         {"prs", format_thousands(r.prs)},
         {"commits", format_thousands(r.commits)},
         {"added", format_thousands(r.added)},
         {"deleted", format_thousands(r.deleted)},
         {"delta", credits_cell_text(5, r, CreditsShow::username)},
         {"bin_added", format_thousands(r.bin_added)},
         {"bin_deleted", format_thousands(r.bin_deleted)},
         {"first", credits_date(r.first)},
         {"last", credits_date(r.last)}});
}

bool credits_default_ascending(std::size_t column) {
    return column == 0 || column == 8 || column == 9;
}

std::vector<const ContributorRecord*> sort_contributors(std::span<const ContributorRecord> records,
                                                        CreditsShow show, std::size_t column,
                                                        bool ascending) {
    std::vector<const ContributorRecord*> out;
    for (const ContributorRecord& r : records)
        out.push_back(&r);
    std::stable_sort(out.begin(), out.end(), [&](const ContributorRecord* a, const ContributorRecord* b) {
        const int c = compare_column(*a, *b, show, column);
        if (c != 0) return ascending ? c < 0 : c > 0;
        const int by_name = compare_column(*a, *b, show, 0);
        if (by_name != 0) return by_name < 0;
        return a->login < b->login;
    });
    return out;
}

void credits_view(ui_support::Ui& ui, std::span<const ContributorRecord> records, CreditsTotals totals,
                  float width) {
    const auto& t = ui.tokens();
    const WidgetId id = ui_support::key_id("credits_view");
    CreditsViewState s = ui.memory().get<CreditsViewState>(id).value_or(CreditsViewState{});
    // The options row.
    const Rect row = ui.allocate(width, kControlHeight);
    float x = row.x0;
    auto place = [&](float w) {
        const Rect r{x, row.y0, x + w, row.y1};
        x += w + 4;
        return r;
    };
    auto caption = [&](std::string_view text) {
        const auto g = ui.text(text, kUiFontSize);
        const Rect r = place(g->width + 4);
        ui.painter().galley(g, {r.x0, (r.y0 + r.y1) / 2 - g->height / 2}, t[6]);
    };
    auto separator = [&] {
        const Rect r = place(9);
        ui.painter().line({r.x0 + 4, r.y0 + 4}, {r.x0 + 4, r.y1 - 4}, t[3], 1);
    };
    caption(i18n::tr_or_key("Show"));
    const std::string_view shows[] = {i18n::tr_or_key("Username"), i18n::tr_or_key("Display name"),
                                      i18n::tr_or_key("Real name")};
    for (std::size_t i = 0; i < 3; ++i)
        if (selectable_label(ui, ui_support::child_id(id, shows[i]), place(label_width(ui, shows[i])),
                             shows[i], static_cast<std::size_t>(s.show) == i))
            s.show = static_cast<CreditsShow>(i);
    separator();
    caption(i18n::tr_or_key("Sort"));
    std::vector<std::string> columns;
    std::vector<bool> checked;
    for (std::size_t c = 0; c < 10; ++c) {
        columns.push_back(credits_column_labels(c).long_label);
        checked.push_back(c == s.sort_column);
    }
    const DropdownPick pick = dialog_dropdown(ui, ui_support::key_id("credits_sort"), columns[s.sort_column],
                                              place(140), columns, checked, i18n::tr_or_key("Sort"));
    if (pick.chosen) {
        s.sort_column = static_cast<std::uint8_t>(*pick.chosen);
        s.ascending = credits_default_ascending(*pick.chosen);
    }
    {
        const std::string_view arrow = s.ascending ? "\u23f6" : "\u23f7";
        const Rect r = place(24);
        const WidgetId rid = ui_support::child_id(id, "reverse");
        if (selectable_label(ui, rid, r, arrow, false)) s.ascending = !s.ascending;
        if (r.contains(ui.input().pointer_x && ui.input().pointer_y
                           ? ui_support::Point{*ui.input().pointer_x, *ui.input().pointer_y}
                           : ui_support::Point{-1e9f, -1e9f}))
            ui.set_tooltip(rid, i18n::tr_or_key("Reverse the order"));
    }
    separator();
    const std::string_view bag = i18n::tr_or_key("Grab bag"), table = i18n::tr_or_key("Table");
    if (selectable_label(ui, ui_support::child_id(id, "bag"), place(label_width(ui, bag)), bag, !s.table))
        s.table = false;
    if (selectable_label(ui, ui_support::child_id(id, "table"), place(label_width(ui, table)), table,
                         s.table))
        s.table = true;
    dialog_space(ui, width, 4);
    dialog_note(ui,
                i18n::tr_format("Contributors: {people} \u00b7 Commits: {commits}",
                                {{"people", format_thousands(totals.people)},
                                 {"commits", format_thousands(totals.commits)}}),
                width, t[6]);
    {
        const Rect r = ui.allocate(width, 9);
        ui.painter().line({r.x0, r.y0 + 4}, {r.x1, r.y0 + 4}, t[3], 1);
    }
    if (records.empty()) {
        dialog_note(ui, i18n::tr_or_key("No contributor data was built into this copy."), width, t[6]);
    } else {
        const auto sorted = sort_contributors(records, s.show, s.sort_column, s.ascending);
        if (!s.table) {
            std::vector<ui_support::Point> sizes;
            std::vector<std::string> names;
            for (const ContributorRecord* r : sorted) {
                names.push_back(shown_name(*r, s.show));
                const auto g = ui.text(names.back(), kUiFontSize);
                sizes.push_back({g->width, g->height});
            }
            const Rect probe = ui.allocate(width, 0);
            const auto at =
                credits_bag_positions({probe.x0, probe.y0, probe.x0 + width, probe.y0 + 1e6f}, sizes);
            float bottom = probe.y0;
            for (const Rect& r : at)
                bottom = std::max(bottom, r.y1);
            const float height = std::min(bottom - probe.y0, 320.0f);
            ui.allocate(width, height);
            ui.painter().push_clip({probe.x0, probe.y0, probe.x0 + width, probe.y0 + height});
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                const WidgetId lid = ui_support::child_id(id, sorted[i]->login);
                const ui_support::Response resp = ui.interact(lid, at[i], ui_support::Sense::click);
                ui.painter().galley(ui.text(names[i], kUiFontSize), {at[i].x0, at[i].y0}, t[14]);
                name_by_tooltip(ui, lid, resp, contributor_line(*sorted[i]));
            }
            ui.painter().pop_clip();
        } else {
            // Columns 1-9 as wide as their widest text; the name takes the rest.
            std::vector<std::optional<float>> own(10);
            float used = 0;
            for (std::size_t c = 1; c < 10; ++c) {
                float w = ui.text_width(credits_column_labels(c).short_label, kUiFontSize,
                                        ui_support::FontFamily::semibold) +
                          12;
                for (const ContributorRecord* r : sorted)
                    w = std::max(w, ui.text_width(credits_cell_text(c, *r, s.show), kUiFontSize));
                own[c] = std::ceil(w + 12);
                used += *own[c];
            }
            const std::vector<float> widths = credits_column_widths(width, used + 12, 110, own);
            const Rect head = ui.allocate(width, kCreditsHeaderHeight);
            float cx = head.x0;
            for (std::size_t c = 0; c < 10; ++c) {
                const Rect cell{cx, head.y0, cx + widths[c], head.y1};
                const WidgetId hid = ui_support::keyed_number("credits_header", c);
                const ui_support::Response resp = ui.interact(hid, cell, ui_support::Sense::click);
                const bool right = c >= 1 && c <= 7;
                const auto g = ui.text(credits_column_labels(c).short_label, kUiFontSize,
                                       ui_support::FontFamily::semibold);
                const float gx = right ? cell.x1 - 6 - g->width : cell.x0 + 6;
                ui.painter().galley(g, {gx, (cell.y0 + cell.y1) / 2 - g->height / 2},
                                    c == s.sort_column || resp.hovered ? t[5] : t[6]);
                if (c == s.sort_column) {
                    const float mid = right ? gx - 6 : gx + g->width + 6, cy = (cell.y0 + cell.y1) / 2;
                    const std::vector<ui_support::Point> tri =
                        s.ascending ? std::vector<ui_support::Point>{{mid - 3, cy + 1.8f},
                                                                     {mid + 3, cy + 1.8f},
                                                                     {mid, cy - 2.7f}}
                                    : std::vector<ui_support::Point>{
                                          {mid - 3, cy - 1.8f}, {mid + 3, cy - 1.8f}, {mid, cy + 2.7f}};
                    ui.painter().fill_convex(tri, t[14]);
                }
                ui.painter().fill_rect({cell.x0, cell.y1 - 1, cell.x1, cell.y1}, t[3], 0);
                name_by_tooltip(ui, hid, resp, credits_column_labels(c).long_label);
                if (resp.clicked) {
                    if (c == s.sort_column)
                        s.ascending = !s.ascending;
                    else {
                        s.sort_column = static_cast<std::uint8_t>(c);
                        s.ascending = credits_default_ascending(c);
                    }
                }
                cx += widths[c];
            }
            for (const ContributorRecord* r : sorted) {
                const Rect line = ui.allocate(width, 22);
                float lx = line.x0;
                for (std::size_t c = 0; c < 10; ++c) {
                    const std::string text = credits_cell_text(c, *r, s.show);
                    const auto g =
                        ui.text(elide_text_to_width(ui, text, kUiFontSize, widths[c] - 12), kUiFontSize);
                    const bool right = c >= 1 && c <= 7;
                    const float gx = right ? lx + widths[c] - 6 - g->width : lx + 6;
                    ui.painter().galley(g, {gx, (line.y0 + line.y1) / 2 - g->height / 2},
                                        c == 0 ? t[14] : t[5]);
                    lx += widths[c];
                }
            }
        }
    }
    if (pick.paint) pick.paint();
    ui.memory().set(id, s);
}

void model_credits_line(ui_support::Ui& ui, float width) {
    dialog_note(ui, i18n::tr_or_key("No model credits were built into this copy."), width, ui.tokens()[6]);
}

}  // namespace brendosta::ui
