#pragma once
// Who made the program: the contributors' statistics built into this copy, as a grab bag of names or a
// table of ten sortable columns, and the model-credits line. This copy is built with both tables empty.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui-support/ui.h"

namespace brendosta::ui {

struct ContributorRecord {
    std::string login;
    std::string first, last;  // dates or timestamps; the first 10 characters are the date
    std::optional<std::string> display_name, real_name;
    std::uint64_t prs = 0, commits = 0, added = 0, deleted = 0, bin_added = 0, bin_deleted = 0;
};

struct CreditsTotals {
    std::uint64_t people = 0, commits = 0;
};

// The table built into this copy (empty) and its totals.
std::span<const ContributorRecord> built_in_contributors();
CreditsTotals built_in_credit_totals();

enum class CreditsShow : std::uint8_t { username, display_name, real_name };

struct CreditsViewState {
    bool ascending = true;
    bool table = false;
    CreditsShow show = CreditsShow::username;
    std::uint8_t sort_column = 8;
    bool operator==(const CreditsViewState&) const = default;
};

// 1234567 → "1,234,567".
std::string format_thousands(std::uint64_t n);
// "+0", "+1,500", "−1,500" (U+2212).
std::string format_signed_thousands(std::int64_t n);
// A date text's first 10 bytes when byte 10 starts a character; "—" for an empty one.
std::string credits_date(std::string_view date);
// The display or real name when chosen and present, else "@" and the login.
std::string shown_name(const ContributorRecord& r, CreditsShow show);
std::string credits_cell_text(std::size_t column, const ContributorRecord& r, CreditsShow show);
std::string contributor_line(const ContributorRecord& r);
// Whether column 0-9 sorts from the smallest value when chosen.
bool credits_default_ascending(std::size_t column);
// Stable: the column in the direction, then the name ascending, then the login's bytes ascending.
std::vector<const ContributorRecord*> sort_contributors(std::span<const ContributorRecord> records,
                                                        CreditsShow show, std::size_t column, bool ascending);

// The whole view, with its state under the id "credits_view".
void credits_view(ui_support::Ui& ui, std::span<const ContributorRecord> records, CreditsTotals totals,
                  float width);
void model_credits_line(ui_support::Ui& ui, float width);

}  // namespace brendosta::ui
