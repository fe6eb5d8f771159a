/*
 * Tests Data, an owner of a malloc-style byte buffer with a size. Copying gives each object its
 * own buffer, moving and takeBuffer pass the same pointer on and leave the source null, and
 * fastSet adopts a pointer without copying. The destructor frees whatever is held at the end, so
 * the tests keep track of who owns the buffer at each step.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "ember/base/Data.h"

using namespace ember;

namespace {

const unsigned char kBytes[] = {1, 2, 3, 4, 5};

} // namespace

TEST(Data, StartsEmpty)
{
    Data data;
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(data.getBytes(), nullptr);
    EXPECT_EQ(data.getSize(), 0);
    EXPECT_TRUE(Data::Null.isNull());
}

TEST(Data, CopyIsDeep)
{
    Data data;
    data.copy(kBytes, 5);
    ASSERT_FALSE(data.isNull());
    EXPECT_NE(data.getBytes(), kBytes);
    EXPECT_EQ(std::memcmp(data.getBytes(), kBytes, 5), 0);

    Data copied(data);
    EXPECT_NE(copied.getBytes(), data.getBytes());
    EXPECT_EQ(copied.getSize(), 5);
    EXPECT_EQ(std::memcmp(copied.getBytes(), kBytes, 5), 0);

    Data assigned;
    assigned = data;
    EXPECT_EQ(std::memcmp(assigned.getBytes(), kBytes, 5), 0);
}

TEST(Data, CopyOfNothingLeavesNullPointer)
{
    Data data;
    data.copy(kBytes, 5);
    // A size of 0 or less does not keep the old contents: the object becomes null again.
    data.copy(kBytes, 0);
    EXPECT_EQ(data.getBytes(), nullptr);
    EXPECT_EQ(data.getSize(), 0);
    data.copy(kBytes, -3);
    EXPECT_TRUE(data.isNull());
}

TEST(Data, CopyFromOwnBytesIsSafe)
{
    Data data;
    data.copy(kBytes, 5);
    // The source lies inside the buffer that is being replaced, so the new copy must be made
    // before the old one is freed. Starting at offset 1, three bytes give 2, 3, 4.
    data.copy(data.getBytes() + 1, 3);
    ASSERT_EQ(data.getSize(), 3);
    EXPECT_EQ(data.getBytes()[0], 2);
    EXPECT_EQ(data.getBytes()[2], 4);
}

TEST(Data, MoveLeavesSourceEmpty)
{
    Data source;
    source.copy(kBytes, 5);
    // Kept to show that the move passes on the same buffer instead of copying it.
    unsigned char* bytes = source.getBytes();

    Data target;
    target.copy(kBytes, 2);
    target = std::move(source);
    EXPECT_EQ(target.getBytes(), bytes);
    EXPECT_EQ(target.getSize(), 5);
    EXPECT_TRUE(source.isNull());

    Data constructed(std::move(target));
    EXPECT_EQ(constructed.getBytes(), bytes);
    EXPECT_TRUE(target.isNull());
}

TEST(Data, TakeBufferHandsOverOwnership)
{
    Data data;
    data.copy(kBytes, 5);
    std::int64_t size = 0;
    // From here the caller has to call free; the object forgets the buffer and will not release
    // it.
    unsigned char* bytes = data.takeBuffer(&size);
    EXPECT_EQ(size, 5);
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(data.getBytes(), nullptr);
    std::free(bytes);

    data.copy(kBytes, 1);
    // The size pointer is optional.
    std::free(data.takeBuffer());
    EXPECT_TRUE(data.isNull());
}

TEST(Data, FastSetAdoptsWithoutFreeing)
{
    // Stack memory, which must never reach the destructor's free.
    unsigned char lent[3] = {9, 8, 7};
    Data data;
    data.fastSet(lent, 3);
    EXPECT_EQ(data.getBytes(), lent);
    EXPECT_EQ(data.getSize(), 3);
    data.fastSet(nullptr, 0); // given back before destruction; nothing is freed

    // Allocated with malloc to match the free in the destructor.
    auto* owned = static_cast<unsigned char*>(std::malloc(4));
    data.fastSet(owned, 4);
    EXPECT_EQ(data.getBytes(), owned); // freed by the destructor
}
