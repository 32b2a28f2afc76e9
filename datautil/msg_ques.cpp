// The "Continue?" question.
#include "msg_ques.h"

#include "dbasedom.h"

#include "platform/rcscript.h"
#include "platform/winui_dialog.h"

#include <optional>

namespace rc_scripts {
const char* msg_ques();
}

namespace {

constexpr int kDialog = 10325;
constexpr int kButtons[] = {10326, 10327, 10328};

std::vector<std::string> g_button_texts;
// The button pressed during the question being asked: the stored answer of an earlier question
// must never stand in for a dialog closed without a button.
std::optional<int> g_pressed;

void register_dialog() {
    if (!plat::resources().dialog(kDialog)) plat::register_resource_script(rc_scripts::msg_ques(), "msg_ques.rc");
}

bool dlg_continue_eh(plat::Window& w, const plat::Event& e) {
    auto& d = static_cast<plat::Dialog&>(w);
    if (e.kind == plat::EventKind::Init) {
        for (size_t i = 0; i < 3 && i < g_button_texts.size(); ++i) d.set_item_text(kButtons[i], g_button_texts[i]);
        return false;
    }
    if (e.kind == plat::EventKind::Command) {
        for (int i = 0; i < 3; ++i)
            if (e.id == kButtons[i]) {
                auto& answers = dbasedom::store().msg_resp;
                answers.clear();
                answers.add({i});
                g_pressed = i;
                d.end(plat::IDOK);
                return true;
            }
    }
    return false;
}

}  // namespace

namespace msg_ques {

bool get_button_list(const std::string& key, std::vector<std::string>& texts) {
    static const struct {
        const char* key;
        const char* first;
    } kKeys[] = {
        {"Fedit_cont", "Edit More Fluid Files"},          {"Cedit_cont", "Edit More Component Files"},
        {"Pedit_cont", "Edit More Pipe Spec Files"},      {"Sedit_cont", "Edit More Size Dependent Files"},
        {"Tedit_cont", "Edit More Parameter Dependent Files"}, {"Wedit_cont", "Edit More Flow Dependent Files"},
    };
    for (const auto& k : kKeys)
        if (key == k.key) {
            texts = {k.first, "Edit Or Create Other Types Of Files", "Return To Flow Problem"};
            return true;
        }
    return false;
}

const std::vector<std::string>& button_text_list() { return g_button_texts; }

}  // namespace msg_ques

void dlg_continue_Create(plat::Window* parent) {
    register_dialog();
    plat::Dialog dlg(kDialog, parent, dlg_continue_eh);
    dlg.run_modal();
}

int ask_question(plat::Window* parent, const std::string& key) {
    g_button_texts.clear();
    std::vector<std::string> texts;
    if (!msg_ques::get_button_list(key, texts)) return 99;
    g_button_texts = texts;
    g_pressed.reset();
    dlg_continue_Create(parent);
    int answer = 99;
    if (g_pressed && !dbasedom::store().msg_resp.empty()) answer = dbasedom::store().msg_resp.items().front().answer;
    g_button_texts.clear();
    return answer;
}
