// The one-line text input box as the user sees it: caption, prompt, the starting text, the
// character limit, OK and Cancel.
#include "platform/text_input.h"

#include "platform/bitmap.h"
#include "platform/rcscript.h"
#include "platform/winui_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(TextInput, AnswersAndLimits) {
    struct Case {
        const char* what;
        std::string initial;
        int limit;
        std::optional<std::string> typed;   // nothing: Cancel
        std::optional<std::string> result;
    };
    const Case kCases[] = {
        {"Cancel gives nothing", "12.5", 40, std::nullopt, std::nullopt},
        {"typed and OK", "", 40, std::string("1,250.5"), std::string("1,250.5")},
        {"more than the limit is cut", "", 4, std::string("123456"), std::string("1234")},
        {"an empty line", "x", 10, std::string(""), std::string("")},
    };
    for (const Case& c : kCases) {
        plat::DialogScript script;
        std::string caption, prompt, shown;
        script.add([&](plat::Dialog& d) {
            caption = d.text();
            prompt = d.item_text(plat::kTextInputPrompt);
            shown = d.item_text(plat::kTextInputEdit);
            if (c.typed) {
                d.set_item_text(plat::kTextInputEdit, *c.typed);
                d.press(plat::IDOK);
            } else {
                d.press(plat::IDCANCEL);
            }
        });
        const auto answer = plat::input_text(nullptr, "Parameter Value", "Enter Pressure", c.initial, c.limit);
        EXPECT_EQ(answer, c.result) << c.what;
        EXPECT_EQ(caption, "Parameter Value") << c.what;
        EXPECT_EQ(prompt, "Enter Pressure") << c.what;
        EXPECT_EQ(shown, c.initial) << c.what;
    }
}

TEST(TextInput, LooksLikeAnInputBox) {
    plat::DialogScript script;
    bool grabbed = false;
    script.add([&](plat::Dialog& d) {
        const std::filesystem::path shots = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(shots);
        d.set_item_text(plat::kTextInputEdit, "2.5");
        grabbed = d.grab_to_png((shots / "text_input.png").string());
        d.press(plat::IDOK);
    });
    EXPECT_EQ(plat::input_text(nullptr, "Parameter Value", "Enter Molecular Weight", "", 40), std::string("2.5"));
    EXPECT_TRUE(grabbed);
}

}  // namespace
