/*
 * Checks the bytes of an encoded change batch: one leading byte, then the batch as the collab
 * layer writes it, which must decode to an equal batch.
 */
#include "engine/live/change_encoding.h"

#include <gtest/gtest.h>

#include "collab/change_ops.h"

namespace brendosta::engine {
namespace {

TEST(ChangeEncoding, EmptyBatchIsTwoBytesAndOperationsFollowTheWireForm) {
    auto empty = encode_change_batch({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, std::string("\x01\x00", 2));
    collab::ChangeBatch batch = {collab::DeleteOp{300}, collab::SetDocOp{collab::DocProp::name, "x"}};
    auto bytes = encode_change_batch(batch);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(1), collab::encode_batch(batch));
    // 300 takes two bytes, low seven bits first: 44 with the high bit set is AC, and 300 / 128
    // leaves 02.
    EXPECT_EQ(bytes->substr(0, 5), std::string("\x01\x02\x02\xAC\x02", 5));  // count, Delete (index 2), 300
    auto back = collab::decode_batch(bytes->substr(1));
    ASSERT_TRUE(back);
    EXPECT_TRUE(collab::batches_equal(*back, batch));
}

}  // namespace
}  // namespace brendosta::engine
