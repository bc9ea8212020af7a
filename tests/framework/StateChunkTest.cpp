/*
 * StateChunk round trips. Put calls append fields and Get calls read them back from a position,
 * returning the next one. A failed read returns -1, and a later Get passes -1 on, so a chain of
 * reads needs one check at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "framework/StateChunk.h"

TEST(StateChunk, RoundTripsLittleEndianFields)
{
    StateChunk c;
    c.PutChunkHeader();
    c.PutInt32(-2);
    c.PutByte(7);
    c.PutDouble(0.25);
    c.PutString("abc");
    // The bytes PutChunkHeader writes, then -2 with its least significant byte first. Only these
    // 12 leading bytes are compared.
    const unsigned char expectHead[] = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00, 0xFE, 0xFF, 0xFF, 0xFF};
    ASSERT_GE(c.Size(), 12);
    EXPECT_EQ(0, std::memcmp(c.GetBytes(), expectHead, sizeof(expectHead)));

    int pos = 0;
    EXPECT_EQ(c.GetChunkHeaderVersion(&pos), 0x10000);
    // Reading the header moves the position past its eight bytes.
    EXPECT_EQ(pos, 8);
    std::int32_t i = 0;
    std::uint8_t b = 0;
    double d = 0;
    std::string s;
    pos = c.GetInt32(&i, pos);
    pos = c.GetByte(&b, pos);
    pos = c.GetDouble(&d, pos);
    pos = c.GetString(&s, pos);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(d, 0.25);
    EXPECT_EQ(s, "abc");
    // Ending exactly at Size shows that no padding lies between the fields.
    EXPECT_EQ(pos, c.Size());
}

TEST(StateChunk, FailedReadMakesPositionMinusOneAndItStays)
{
    StateChunk c;
    c.PutInt32(5);
    std::int32_t i = 0;
    double d = 0;
    // A double needs eight bytes, but the chunk holds only the four of the Int32, so the read
    // fails.
    int pos = c.GetDouble(&d, 0);
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(c.GetInt32(&i, pos), -1);
    std::string s;
    // A string whose length runs past the end is refused.
    StateChunk bad;
    bad.PutInt32(1000);
    bad.PutBytes("ab", 2);
    EXPECT_EQ(bad.GetString(&s, 0), -1);
    // A negative length gives an empty string.
    StateChunk neg;
    neg.PutInt32(-4);
    s = "x";
    // The position lands just past the four-byte length field, so reading goes on after the empty
    // string.
    EXPECT_EQ(neg.GetString(&s, 0), 4);
    EXPECT_EQ(s, "");
    // No header: version 0 and the position stays.
    int p = 0;
    EXPECT_EQ(c.GetChunkHeaderVersion(&p), 0);
    EXPECT_EQ(p, 0);
    // The chunk holds only four bytes, so skipping five fails, and so does a negative count.
    EXPECT_EQ(c.Skip(5, 0), -1);
    EXPECT_EQ(c.Skip(-1, 0), -1);
}
