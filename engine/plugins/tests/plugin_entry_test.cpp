// The JSON of plug-in directory entries: lists as arrays, sizes as integers.

#include "engine/plugins/plugin_entry.h"

#include <gtest/gtest.h>

#include "json/print.h"

namespace brendosta::engine {
namespace {

// Comparing the compact text makes key order and number format part of the test.
std::string text(const json::Json& v) {
    return json::json_to_compact_text(v);
}

TEST(PluginEntries, ListsAreArraysAndSizesStayIntegers) {
    // Author, description, digest and commands stay unset, to show that empty members are still
    // written.
    PluginEntry e;
    e.id = "com.example.grid";
    e.name = "Grid";
    e.version = "1.2.0";
    e.api = 1;
    e.access = "read";
    e.bytes = 5'000'000'000;
    // This is 2^32, which would become 0 in 32 bits; the byte count above is beyond that range as
    // well.
    e.published = 4'294'967'296;
    e.versions = {"1.0.0", "1.2.0"};
    EXPECT_EQ(text(plugin_entry_to_value(e)),
              R"({"access":"read","api":1,"author":"","bytes":5000000000,"commands":[],"description":"",)"
              R"("id":"com.example.grid","name":"Grid","published":4294967296,"sha256":"","version":"1.2.0",)"
              R"("versions":["1.0.0","1.2.0"],"widget":false})");
}

}  // namespace
}  // namespace brendosta::engine
