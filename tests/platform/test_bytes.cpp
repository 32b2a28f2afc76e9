// Little-endian fields and fixed-width texts against golden bytes, and reads that stop at the end.
#include "platform/winfile.h"

#include "support/scratch.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Compares against bytes written out by hand, so the result does not depend on the byte order of
// the machine running it. For example, -127 in 16 bits is 0xFF81 and must come out as 81 FF.
TEST(ByteWriter, WritesLittleEndianGoldenBytes) {
    struct Case { const char* what; void (*write)(plat::ByteWriter&); Bytes golden; };
    const Case kCases[] = {
        {"i16 1", [](plat::ByteWriter& w) { w.i16(1); }, {0x01, 0x00}},
        {"i16 -127", [](plat::ByteWriter& w) { w.i16(-127); }, {0x81, 0xFF}},
        {"i16 -32768", [](plat::ByteWriter& w) { w.i16(-32768); }, {0x00, 0x80}},
        {"u16 0xBEEF", [](plat::ByteWriter& w) { w.u16(0xBEEF); }, {0xEF, 0xBE}},
        {"i32 0x12345678", [](plat::ByteWriter& w) { w.i32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
        {"i32 -2", [](plat::ByteWriter& w) { w.i32(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"u32 0xDEADBEEF", [](plat::ByteWriter& w) { w.u32(0xDEADBEEFu); }, {0xEF, 0xBE, 0xAD, 0xDE}},
        // IEEE 754 single: 1.0 = 0x3F800000, -127.0 = 0xC2FE0000, 0.1f = 0x3DCCCCCD
        {"f32 1.0", [](plat::ByteWriter& w) { w.f32(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"f32 -127", [](plat::ByteWriter& w) { w.f32(-127.0f); }, {0x00, 0x00, 0xFE, 0xC2}},
        {"f32 0.1", [](plat::ByteWriter& w) { w.f32(0.1f); }, {0xCD, 0xCC, 0xCC, 0x3D}},
        // IEEE 754 double: 1.0 = 0x3FF0000000000000, -127.0 = 0xC05FC00000000000, 0.1 = 0x3FB999999999999A
        {"f64 1.0", [](plat::ByteWriter& w) { w.f64(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"f64 -127", [](plat::ByteWriter& w) { w.f64(-127.0); }, {0, 0, 0, 0, 0, 0xC0, 0x5F, 0xC0}},
        {"f64 0.1", [](plat::ByteWriter& w) { w.f64(0.1); }, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}},
        {"u8 then zeros", [](plat::ByteWriter& w) { w.u8(7); w.zeros(2); }, {0x07, 0x00, 0x00}},
    };
    for (const auto& c : kCases) {
        // A new writer for each case, because data() returns everything written so far.
        plat::ByteWriter w;
        c.write(w);
        EXPECT_EQ(w.data(), c.golden) << c.what;
    }
}

TEST(ByteReader, ReadsGoldenBytesBack) {
    // Fields of 2, 4, 4, 8 and 2 bytes follow each other without padding, 20 in all. The double
    // therefore starts at offset 10, which is not a multiple of 8, so a reader must not count on
    // alignment.
    const Bytes data = {0x81, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0xFE, 0xC2,
                        0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F, 0xEF, 0xBE};
    plat::ByteReader r(data);
    int16_t a = 0;
    int32_t b = 0;
    float c = 0;
    double d = 0;
    uint16_t e = 0;
    // The reads must stay in this order, as each one starts where the last one stopped; && ends
    // the chain at the first failure.
    ASSERT_TRUE(r.i16(a) && r.i32(b) && r.f32(c) && r.f64(d) && r.u16(e));
    EXPECT_EQ(a, -127);
    EXPECT_EQ(b, 0x12345678);
    EXPECT_EQ(c, -127.0f);
    EXPECT_EQ(d, 0.1);
    EXPECT_EQ(e, 0xBEEF);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_FALSE(r.failed());
}

TEST(ByteReader, RoundTripsSpecialValuesBitForBit) {
    // Values for which == is no proof: -0.0 equals 0.0 although their sign bits differ, and a NaN
    // does not even equal itself. That is why the results are compared by memcmp below.
    const double kDoubles[] = {0.0, -0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::max(), std::nan("")};
    for (double v : kDoubles) {
        plat::ByteWriter w;
        w.f64(v);
        w.f32(static_cast<float>(v));
        plat::ByteReader r(w.data());
        // Starts at 1, a value not in the list, so a read that reported success without storing
        // anything would be noticed.
        double d = 1;
        float f = 1;
        ASSERT_TRUE(r.f64(d) && r.f32(f));
        EXPECT_EQ(std::memcmp(&d, &v, 8), 0) << v;
        float vf = static_cast<float>(v);
        EXPECT_EQ(std::memcmp(&f, &vf, 4), 0) << v;
    }
}

// Three bytes: the 16-bit read takes two, and the 32-bit read then needs four where one is left.
// The failure is kept in the reader, so a caller may chain reads and check once at the end.
TEST(ByteReader, AReadPastTheEndFailsAndStaysFailed) {
    const Bytes data = {1, 2, 3};
    plat::ByteReader r(data);
    int16_t a = 0;
    int32_t b = 99;
    ASSERT_TRUE(r.i16(a));
    EXPECT_FALSE(r.i32(b));
    EXPECT_EQ(b, 99);              // nothing taken from a short field
    EXPECT_TRUE(r.failed());
    uint8_t u = 0;
    EXPECT_FALSE(r.u8(u));         // one byte is left, but a damaged record is not read on
    // The failed read did not move the position, which still marks the start of the field that was
    // cut short.
    EXPECT_EQ(r.pos(), 2u);

    plat::ByteReader s(data);
    EXPECT_FALSE(s.skip(4));
    plat::ByteReader t(data);
    EXPECT_FALSE(t.seek(4));
    // The end itself is a valid position with nothing remaining; one further, as in the seek to 4
    // above, is not.
    EXPECT_TRUE(plat::ByteReader(data).seek(3));
    std::string text;
    EXPECT_FALSE(plat::ByteReader(data).fixed_text(text, 3));   // needs 4 bytes
}

// A file on disk read in pieces gives the bytes a reader of the whole file gives, fields that
// straddle the edge of a piece included, and fails where that reader fails.
class FileByteReaderTest : public testing::Test {
protected:
    // Puts the same bytes on disk and in data, so that data can serve as the expected result for
    // any range. At 200003 bytes the file is three times 64 KiB plus 3395, so its last stretch is
    // a partial one.
    void SetUp() override {
        path = (pvn_test::scratch_dir() / "BIG.DAT").string();
        // Bytes no piece size lines up with: a field read from the wrong place shows.
        for (size_t i = 0; i < 200003; ++i) data.push_back(static_cast<uint8_t>((i * 7919u) >> 3));
        plat::File f;
        ASSERT_TRUE(f.open(path, "wb"));
        ASSERT_TRUE(f.write(data.data(), data.size()));
        // Closed before any reader opens the path, so that bytes still buffered in the stream have
        // reached the file.
        ASSERT_TRUE(f.close());
    }
    std::string path;
    Bytes data;
};

TEST_F(FileByteReaderTest, FieldsAnywhereInTheFileReadAsFromMemory) {
    const size_t kPiece = size_t{64} << 10;
    // Each case seeks to an offset and reads one field, then the next field after it.
    struct Case { size_t at; size_t span; };
    // Most offsets sit around multiples of 64 KiB: kPiece - 1 with span 2 has one byte on each
    // side, kPiece - 3 with span 4 has three before and one after. The span of 150000 from 10
    // crosses two such edges, at 65536 and 131072, and 200003 - 6 ends exactly at the end of the
    // file.
    const Case kCases[] = {
        {0, 4}, {kPiece - 1, 2}, {kPiece - 3, 4}, {kPiece - 2, 4}, {kPiece, 4}, {2 * kPiece - 1, 4},
        {kPiece - 100, 300}, {10, 150000}, {200003 - 6, 6}, {123457, 2},
    };
    plat::FileByteReader file;
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(file.size(), data.size());
    for (const auto& c : kCases) {
        plat::ByteReader memory(data);
        ASSERT_TRUE(file.seek(c.at) && memory.seek(c.at)) << c.at;
        if (c.span == 2) {
            int16_t a = 0, b = 0;
            ASSERT_TRUE(file.i16(a) && memory.i16(b)) << c.at;
            EXPECT_EQ(a, b) << c.at;
        } else if (c.span == 4) {
            int32_t a = 0, b = 0;
            ASSERT_TRUE(file.i32(a) && memory.i32(b)) << c.at;
            EXPECT_EQ(a, b) << c.at;
        } else {
            Bytes got(c.span);
            ASSERT_TRUE(file.bytes(got.data(), got.size())) << c.at;
            EXPECT_EQ(got, Bytes(data.begin() + static_cast<long>(c.at), data.begin() + static_cast<long>(c.at + c.span)))
                << c.at;
        }
        EXPECT_EQ(file.pos(), c.at + c.span) << c.at;
        EXPECT_EQ(file.remaining(), data.size() - c.at - c.span) << c.at;
        // A piece read apart from the position leaves it where it was.
        Bytes piece;
        // Offset and length vary with the case yet stay inside the file: for 123457 this reads
        // 1026 bytes from 61728. The place is usually well away from the position, which would
        // show if read_at moved it.
        ASSERT_TRUE(file.read_at(c.at / 2, 1000 + c.at % 77, piece)) << c.at;
        EXPECT_EQ(piece, Bytes(data.begin() + static_cast<long>(c.at / 2),
                               data.begin() + static_cast<long>(c.at / 2 + 1000 + c.at % 77)))
            << c.at;
        EXPECT_EQ(file.pos(), c.at + c.span) << c.at;
        EXPECT_FALSE(file.failed()) << c.at;
    }
}

TEST_F(FileByteReaderTest, ReadsPastTheEndFailAndStayFailed) {
    struct Case { const char* what; bool (*read)(plat::FileByteReader&); };
    // Each case goes past the end by one byte: four bytes asked with three left, ten with nine
    // left, a skip of four with three left, and a seek to 200004 in a file of 200003.
    const Case kCases[] = {
        {"a field across the end", [](plat::FileByteReader& f) { int32_t v; return f.seek(200003 - 3) && f.i32(v); }},
        {"bytes across the end",
         [](plat::FileByteReader& f) { uint8_t b[10]; return f.seek(200003 - 9) && f.bytes(b, sizeof b); }},
        {"a skip past the end", [](plat::FileByteReader& f) { return f.seek(200000) && f.skip(4); }},
        {"a seek past the end", [](plat::FileByteReader& f) { return f.seek(200004); }},
    };
    for (const auto& c : kCases) {
        plat::FileByteReader file;
        ASSERT_TRUE(file.open(path));
        EXPECT_FALSE(c.read(file)) << c.what;
        EXPECT_TRUE(file.failed()) << c.what;
        int16_t v = 0;
        // Even a seek back to a valid place must not clear the failure, or the read after it would
        // give data from a file already known to be damaged.
        EXPECT_FALSE(file.seek(0) && file.i16(v)) << c.what;   // a damaged file is not read on
        // Pieces are read apart: a look past the end for a field that may follow (a network
        // file's trailer) does not keep its embedded files from being read.
        Bytes piece;
        EXPECT_TRUE(file.read_at(5, 3, piece)) << c.what;
        EXPECT_EQ(piece, Bytes(data.begin() + 5, data.begin() + 8)) << c.what;
    }
    // Pieces the file does not have.
    const std::pair<size_t, size_t> kOutside[] = {{199000, 1004}, {300000, 1}, {200003, 1}};
    for (const auto& [at, n] : kOutside) {
        plat::FileByteReader file;
        ASSERT_TRUE(file.open(path));
        // Filled beforehand so that the check for an empty piece proves the failed read cleared
        // it, and a caller cannot take old content for new.
        Bytes piece = {1, 2};
        EXPECT_FALSE(file.read_at(at, n, piece)) << at;
        EXPECT_TRUE(piece.empty()) << at;
    }
    plat::FileByteReader missing;
    EXPECT_FALSE(missing.open(path + ".NONE"));
}

// The file made shorter by someone else after it was opened: what it no longer holds is not
// read, and the reader says so rather than giving stale or missing bytes.
TEST_F(FileByteReaderTest, AFileCutAfterItWasOpenedFailsWhereItEnds) {
    plat::FileByteReader file;
    ASSERT_TRUE(file.open(path));
    int16_t first = 0;
    ASSERT_TRUE(file.i16(first));
    // Cut by path, behind the back of the open reader, which had seen a file of 200003 bytes.
    ASSERT_EQ(::truncate(path.c_str(), 100000), 0);
    Bytes piece;
    // 99000 + 1000 ends exactly at the cut and still succeeds; one byte more fails and must also
    // clear the 1000 bytes this call left in piece.
    EXPECT_TRUE(file.read_at(99000, 1000, piece));
    EXPECT_FALSE(file.read_at(99000, 1001, piece));
    EXPECT_TRUE(piece.empty());
    // A failed piece does not spoil the next one: the range at the start still exists and is read.
    EXPECT_TRUE(file.read_at(0, 10, piece));

    plat::FileByteReader later;
    ASSERT_TRUE(later.open(path));
    ASSERT_EQ(later.size(), 100000u);
    ASSERT_EQ(::truncate(path.c_str(), 70000), 0);
    int32_t v = 0;
    // 69996 + 4 is exactly the new length, so the last whole field before the cut is still good.
    EXPECT_TRUE(later.seek(69996) && later.i32(v));
    // 80000 lies within the 100000 bytes found at opening but past the cut, so comparing with the
    // size known from opening is not enough to catch it.
    EXPECT_FALSE(later.seek(80000) && later.i32(v));
    EXPECT_TRUE(later.failed());
}

TEST(FixedText, WriterPadsWithBlanksAndEndsWithNul) {
    // The size is given apart because the golden bytes contain a NUL, at which a string length
    // would stop. It is always width + 1: the field and its terminator.
    struct Case { const char* text; size_t width; const char* golden; size_t golden_size; };
    const Case kCases[] = {
        {"AIR", 6, "AIR   \0", 7},
        {"", 3, "   \0", 4},
        {"WATER", 5, "WATER\0", 6},
        {"TOO LONG", 3, "TOO\0", 4},      // cut to the field
        {"X", 0, "\0", 1},
    };
    for (const auto& c : kCases) {
        plat::ByteWriter w;
        w.fixed_text(c.text, c.width);
        EXPECT_EQ(w.data(), Bytes(c.golden, c.golden + c.golden_size)) << c.text;
    }
}

TEST(FixedText, ReaderStopsAtNulInsideTheFieldAndTrimsBlanks) {
    struct Case { const char* what; Bytes field; size_t width; const char* text; };
    const Case kCases[] = {
        {"blank padded", {'A', 'I', 'R', ' ', ' ', ' ', 0}, 6, "AIR"},
        {"nul inside", {'A', 'B', 0, 'Z', 'Z', 'Z', 0}, 6, "AB"},
        {"no terminator", {'A', 'B', 'C', 'D', 'E', 'F', 'G'}, 6, "ABCDEF"},   // NUL forced at the end
        {"inner blanks kept", {'A', ' ', 'B', ' ', ' ', 0, 0}, 6, "A B"},
        {"leading blanks kept", {' ', ' ', 'A', ' ', ' ', ' ', 0}, 6, "  A"},
        {"all blanks", {' ', ' ', ' ', 0}, 3, ""},
        {"code page 1252", {'5', 0xB0, 'F', 0}, 3, "5\xB0" "F"},
    };
    for (const auto& c : kCases) {
        Bytes data = c.field;
        // Stands right behind the terminator; a reader that took one byte too many would swallow
        // it and fail the position check.
        data.push_back(0x55);   // the next field
        plat::ByteReader r(data);
        // Not empty, so that the case of all blanks proves the text was replaced by an empty one.
        std::string text = "old";
        ASSERT_TRUE(r.fixed_text(text, c.width)) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        // The whole field is consumed wherever the text ends. In the case with a NUL inside, "AB"
        // stops at the third byte but the position must be 7, or the next field would be read from
        // the leftover Z bytes.
        EXPECT_EQ(r.pos(), c.width + 1) << c.what;
    }
}

TEST(FixedText, StreamHelpersRoundTrip) {
    auto dir = pvn_test::scratch_dir();
    std::string path = (dir / "T.DAT").string();
    {
        plat::File f;
        ASSERT_TRUE(f.open(path, "wb"));
        ASSERT_TRUE(plat::write_fixed_text(f, "B36_10.SPC", 13));
        ASSERT_TRUE(f.close());
    }
    // Ten characters, three blanks up to the width of 13, and the NUL.
    EXPECT_EQ(plat::file_size(path), 14);
    plat::File f;
    ASSERT_TRUE(f.open(path, "rb"));
    std::string text;
    ASSERT_TRUE(plat::read_fixed_text(f, text, 13));
    EXPECT_EQ(text, "B36_10.SPC");
    EXPECT_FALSE(plat::read_fixed_text(f, text, 13));   // end of file
}

TEST(RawLittleEndian, PutAndGetAgree) {
    // One buffer for the whole test, eight bytes long because the double needs that many. The
    // narrower writes reuse its start, so each value is read back before the next is put in.
    uint8_t b[8] = {};
    plat::put_le16(b, 0x1234);
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(plat::get_le16(b), 0x1234);
    plat::put_le32(b, 0x89ABCDEFu);
    EXPECT_EQ(b[0], 0xEF);
    // The highest byte of the 32-bit value comes last, at index 3.
    EXPECT_EQ(b[3], 0x89);
    EXPECT_EQ(plat::get_le32(b), 0x89ABCDEFu);
    plat::put_f64(b, -127.0);
    // Exact comparison is sound, as -127 and 60 have exact binary forms.
    EXPECT_EQ(plat::get_f64(b), -127.0);
    plat::put_f32(b, 60.0f);
    EXPECT_EQ(plat::get_f32(b), 60.0f);
}

}  // namespace
