// Icon and cursor files: what is written reads back picture for picture with its transparency
// and hot spot, and a file that is not one gives no pictures instead of reading past its end.
#include "platform/icon_file.h"
#include "platform/winfile.h"

#include "support/scratch.h"

#include <gtest/gtest.h>
#include <filesystem>

namespace {

plat::IconImage checkered(int w, int h, int hot_x, int hot_y) {
    plat::IconImage p;
    p.width = w;
    p.height = h;
    p.hot_x = hot_x;
    p.hot_y = hot_y;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.argb.push_back((x + y) % 3 == 0 ? 0u : 0xFF000000u | static_cast<uint32_t>(x * 7 << 16 | y * 5 << 8 | 0x40));
    return p;
}

TEST(IconFile, PicturesReadBackWithTheirTransparencyAndHotSpot) {
    const std::string cur = (pvn_test::scratch_dir() / "ONE.CUR").string();
    // 17 pixels wide: the mask rows are padded to whole 32-bit words.
    const plat::IconImage a = checkered(17, 9, 4, 6);
    ASSERT_TRUE(plat::save_icon_file(cur, {a}, true));
    const auto back = plat::read_icon_file(cur);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].width, 17);
    EXPECT_EQ(back[0].height, 9);
    EXPECT_EQ(back[0].hot_x, 4);
    EXPECT_EQ(back[0].hot_y, 6);
    EXPECT_EQ(back[0].argb, a.argb);

    // An icon of two sizes keeps both and has no hot spot.
    const std::string ico = (pvn_test::scratch_dir() / "TWO.ICO").string();
    ASSERT_TRUE(plat::save_icon_file(ico, {checkered(32, 32, 9, 9), checkered(16, 16, 0, 0)}, false));
    const auto icon = plat::read_icon_file(ico);
    ASSERT_EQ(icon.size(), 2u);
    EXPECT_EQ(icon[0].width, 32);
    EXPECT_EQ(icon[1].width, 16);
    EXPECT_EQ(icon[0].hot_x, 0);
    EXPECT_EQ(icon[0].argb, checkered(32, 32, 0, 0).argb);
}

TEST(IconFile, WhatIsNotAnIconGivesNothing) {
    const auto dir = pvn_test::scratch_dir();
    const std::string good = (dir / "GOOD.CUR").string();
    ASSERT_TRUE(plat::save_icon_file(good, {checkered(32, 32, 1, 1)}, true));
    std::vector<uint8_t> bytes = *plat::read_whole_file(good);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
    std::vector<uint8_t> far = bytes;
    far[18] = 0xFF;   // the picture said to lie far past the end of the file
    far[19] = 0xFF;
    std::vector<uint8_t> huge = bytes;
    huge[22 + 4] = 0;   // a picture 65536 pixels wide
    huge[22 + 6] = 1;
    const Case kCases[] = {
        {"empty", {}},
        {"a text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"cut in half", cut},
        {"an entry past the end", far},
        {"a picture too wide", huge},
    };
    for (const Case& c : kCases) {
        const std::string path = (dir / "BAD.CUR").string();
        ASSERT_TRUE(plat::save_file_atomically(path, c.bytes)) << c.what;
        EXPECT_TRUE(plat::read_icon_file(path).empty()) << c.what;
    }
    EXPECT_TRUE(plat::read_icon_file((dir / "MISSING.CUR").string()).empty());
    // Pictures that no file can hold are refused.
    EXPECT_FALSE(plat::save_icon_file((dir / "X.ICO").string(), {}, false));
    EXPECT_FALSE(plat::save_icon_file((dir / "X.ICO").string(), {checkered(300, 4, 0, 0)}, false));
}

}  // namespace
