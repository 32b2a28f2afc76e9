// The "Continue?" question (module MSG_QUES): three buttons whose texts depend on a key, and an
// answer number: 0, 1 or 2 for the button pressed, 99 when there is no answer.
#pragma once
#include <string>
#include <vector>

namespace plat {
class Window;
}

// Asks the question of the key with the dialog owned by parent; a key without button texts
// shows nothing and answers 99, as does a dialog closed without a button.
int ask_question(plat::Window* parent, const std::string& key);
// Runs the modal dialog 10325 owned by parent with the stored button texts.
void dlg_continue_Create(plat::Window* parent);

namespace msg_ques {
// The three button texts of a key ("Fedit_cont" ...); fails for any other key.
bool get_button_list(const std::string& key, std::vector<std::string>& texts);
// The button texts of the question being asked; empty between questions.
const std::vector<std::string>& button_text_list();
}  // namespace msg_ques
