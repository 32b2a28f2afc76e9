// A drawing window's paint: the part marked invalid and its erase flag reach the paint handler,
// and a paint the handler refuses keeps the picture and leaves the window invalid.
#include "platform/app.h"
#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "platform/winui_window.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(PaintRegion, TheInvalidPartAndTheEraseFlagReachThePaint) {
    DrawWindow w(nullptr, 0, Rect{0, 0, 120, 80});
    w.set_background(rgb(255, 255, 255));
    Rect painted;
    long erase = -1;
    Color fill = rgb(255, 0, 0);
    w.set_handler([&](Window& win, const Event& e) {
        if (e.kind != EventKind::Paint) return false;
        painted = e.rect;
        erase = e.a;
        DC dc(win.buffer());
        dc.fill_rect(Rect{0, 0, 40, 40}, solid_brush(fill));
        return true;
    });
    w.update();   // the first paint covers the whole client, erased
    EXPECT_EQ(painted, (Rect{0, 0, 120, 80}));
    EXPECT_EQ(erase, 1);
    // Something drawn outside the paint stays where a later part is painted without erasing.
    {
        DC dc(w.buffer());
        dc.fill_rect(Rect{60, 0, 120, 80}, solid_brush(rgb(0, 0, 255)));
    }
    fill = rgb(0, 255, 0);
    w.invalidate_rect(Rect{0, 0, 50, 50}, false);
    EXPECT_TRUE(w.is_invalid());
    w.update();
    EXPECT_EQ(painted, (Rect{0, 0, 50, 50}));
    EXPECT_EQ(erase, 0);
    EXPECT_EQ(w.buffer().pixel(10, 10), rgb(0, 255, 0));
    EXPECT_EQ(w.buffer().pixel(100, 10), rgb(0, 0, 255));
    EXPECT_FALSE(w.is_invalid());
    // With erasing, only the part is set to the background before the paint.
    w.invalidate_rect(Rect{50, 50, 70, 70}, true);
    w.update();
    EXPECT_EQ(w.buffer().pixel(55, 55), rgb(255, 255, 255));
    EXPECT_EQ(w.buffer().pixel(100, 10), rgb(0, 0, 255));
}

TEST(PaintRegion, ARefusedPaintKeepsThePictureAndTheWindowInvalid) {
    DrawWindow w(nullptr, 0, Rect{0, 0, 60, 40});
    bool refuse = false;
    int paints = 0;
    w.set_handler([&](Window& win, const Event& e) {
        if (e.kind != EventKind::Paint) return false;
        ++paints;
        if (refuse) {
            if (e.answer) *e.answer = 1;
            return true;
        }
        DC dc(win.buffer());
        dc.fill_rect(Rect{0, 0, 60, 40}, solid_brush(rgb(200, 0, 0)));
        return true;
    });
    w.update();
    ASSERT_EQ(w.buffer().pixel(5, 5), rgb(200, 0, 0));
    refuse = true;
    w.invalidate();   // erasing: the refusal must put the picture back
    w.update();
    EXPECT_EQ(w.buffer().pixel(5, 5), rgb(200, 0, 0));
    EXPECT_TRUE(w.is_invalid());
    refuse = false;
    w.update();   // painted once the handler takes it
    EXPECT_FALSE(w.is_invalid());
    EXPECT_EQ(paints, 3);
}
