#pragma once
// A page with a frame holding a group and a button, a second page, and runners for the comment commands.

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "model/comments.h"

namespace brendosta::engine::testing {

struct CommentDoc : DocBuilder {
    NodeId frame = DocBuilder::frame("Card", 100, 100, 400, 300);
    NodeId group = add(model::Group{}, "Group", 10, 10, 200, 100, frame);
    NodeId button = rect("Button", 20, 20, 50, 20, group);
    NodeId second = model::add_page(doc, "Page 2");
};

inline const model::Comment& thread(const Session& s, std::uint64_t id) {
    const model::Comment* c = doc_of(s).comments.find(id);
    EXPECT_NE(c, nullptr) << "no thread " << id;
    static const model::Comment none;
    return c ? *c : none;
}

inline std::uint64_t add_comment(Session& s, double x, double y, std::string text, std::string author = "Ann",
                                 Json extra = Json::object()) {
    extra["x"] = x;
    extra["y"] = y;
    extra["text"] = std::move(text);
    extra["author"] = std::move(author);
    return run(s, "comment.add", extra)["id"].get<std::uint64_t>();
}

}  // namespace brendosta::engine::testing
