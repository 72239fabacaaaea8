/*
 * Tests how thread references, listing filters and sort words are read. The thread parameter is
 * checked against a document with threads 7 and 9, while the filter checks use a session without a
 * document, which shows which options need an open tab. Errors are compared by their full text, so
 * rewording a message breaks them.
 */
#include <gtest/gtest.h>

#include "engine/cmd/comment/comment_refs.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(CommentRefs, Ids) {
    for (const char* ok : {"42", " 42 ", "+42", "pelto://comment/42", "pelto://comment/42/"})
        EXPECT_EQ(comment_ref_id(ok), 42u) << ok;
    // Covers a bare prefix, a sign, an inner space, foreign prefixes, empty text, a lone plus, and
    // a number too large for 64 bits.
    for (const char* bad :
         {"pelto://comment/", "-42", "4 2", "comment/42", "abc/42", "", "+", "99999999999999999999"})
        EXPECT_EQ(comment_ref_id(bad), std::nullopt) << bad;
}

TEST(CommentRefs, ThreadParameter) {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    for (std::uint64_t id : {7, 9}) {
        model::Comment c;
        c.id = id;
        c.page = page;
        doc.comments.push_back(c);
    }
    Session s = session_with_document(doc);
    using json::Json;
    // Both threads exist, so the result 7 shows that `link` wins.
    EXPECT_EQ(comment_id_param("comment.open", Json{{"link", "pelto://comment/7"}, {"id", 9}}, s), 7u);
    // A `link` that is no text is skipped.
    EXPECT_EQ(comment_id_param("comment.open", Json{{"link", true}, {"id", 9}}, s), 9u);
    // 8 is well formed, so this reaches the lookup in the document.
    EXPECT_EQ(comment_id_param("comment.open", Json{{"id", 8}}, s).error().text(),
              "invalid parameters for `comment.open`: no comment 8");
    EXPECT_EQ(comment_id_param("comment.open", Json{{"link", "x"}}, s).error().text(),
              "invalid parameters for `comment.open`: not a comment link: x");
    EXPECT_EQ(comment_id_param("comment.open", Json::object(), s).error().text(),
              "invalid parameters for `comment.open`: `id` must be a comment id");
}

TEST(CommentRefs, ListFilter) {
    using json::Json;
    // "all" as the page spares the current tab, so these calls succeed without a document.
    Session none;
    auto all = comment_list_filter("comment.list", none, Json{{"page", "all"}, {"filter", " UNREAD "}});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->page, std::nullopt);
    EXPECT_EQ(all->filter, CommentFilter::unread);
    // In capitals the word is no longer special; the current page is wanted, and there is no tab
    // to give it.
    EXPECT_EQ(comment_list_filter("comment.list", none, Json{{"page", "ALL"}}).error().text(),
              "no open document");
    auto open = comment_list_filter("comment.list", none, Json{{"page", "all"}, {"resolved", false}});
    EXPECT_EQ(open->filter, CommentFilter::open);
    EXPECT_EQ(
        comment_list_filter("comment.list", none, Json{{"page", "all"}, {"filter", "new"}}).error().text(),
        "invalid parameters for `comment.list`: `filter` must be all, open, resolved, mine or unread");
    EXPECT_EQ(comment_list_filter("comment.list", none, Json{{"page", "all"}, {"sort", "x"}}).error().text(),
              "invalid parameters for `comment.list`: `sort` must be date or page");
}

// The whole word must match: "dates" and "dat" fail, and an accented letter is not folded to its
// plain form.
TEST(CommentRefs, SortWords) {
    const std::pair<std::string_view, std::optional<CommentSort>> cases[] = {
        {" Date ", CommentSort::date},   {"DATE", CommentSort::date},
        {"date", CommentSort::date},     {"PAGE", CommentSort::page},
        {"\tpage\n", CommentSort::page}, {"dates", std::nullopt},
        {"pages", std::nullopt},         {"", std::nullopt},
        {"dat", std::nullopt},           {"d\u00e1te", std::nullopt},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(comment_sort_from_text(text), want) << text;
}

}  // namespace
}  // namespace brendosta::engine
