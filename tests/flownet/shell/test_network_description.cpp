// Description with no branch highlighted edits the network's own description: what the user types
// is saved with the network and is there when the file is opened again.
#include "commands_fixture.h"

#include "dialogs/item_dialogs.h"
#include "shell/branch_commands.h"
#include "shell/file_commands.h"
#include "shell/startup.h"

#include "platform/common_dialogs.h"
#include "platform/winui_dialog.h"

#include <cstring>

using namespace shell_test;

namespace {

class NetworkDescriptionTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        install_shell_services();
    }
    static void open(const std::string& path) {
        reset_view(1);
        plat::CommonDialogScript dialog;
        dialog.add_file(path);
        load_or_merge_file(0);
    }
    // The six texts of the network's block, as the file holds them.
    static BranchDescriptionTexts block() {
        BranchDescriptionTexts t{};
        if (Network.first.texts[1]) std::memcpy(&t, Network.first.texts[1], sizeof t);
        return t;
    }
};

}  // namespace

TEST_F(NetworkDescriptionTest, ADescriptionTypedSavedAndReopenedSurvives) {
    save_two_branch_network("C:\\NETS\\DESC.NET");
    open("C:\\NETS\\DESC.NET");
    ASSERT_EQ(Network.ElementCount, 2);
    set_highlighted_branch(0);
    plat::DialogScript script;
    script.add(kDescriptionResource, [](plat::Dialog& d) {
        d.set_item_text(11106, "Cooling water loop");
        d.set_item_text(11102, "J. Ames");
        d.press(plat::IDOK);
    });
    main_frame()->send_command(1019);
    EXPECT_STREQ(block().branch_name, "Cooling water loop");
    {
        plat::CommonDialogScript save;
        save.add_file("C:\\NETS\\DESC2.NET");
        ASSERT_TRUE(shell_seams().save_document_as());
    }
    open("C:\\NETS\\DESC2.NET");
    EXPECT_STREQ(block().branch_name, "Cooling water loop");
    EXPECT_STREQ(block().created_by, "J. Ames");
    // The dialog opens on what the file holds; Cancel leaves it.
    script.add(kDescriptionResource, [](plat::Dialog& d) {
        EXPECT_EQ(d.item_text(11106), "Cooling water loop");
        d.set_item_text(11106, "Not kept");
        d.press(plat::IDCANCEL);
    });
    set_highlighted_branch(0);
    main_frame()->send_command(1019);
    EXPECT_STREQ(block().branch_name, "Cooling water loop");
}
