// The utility's three boxes: the error box (caption "Error", stop icon, OK), the note box
// (caption "Note" unless another is named, information icon, OK), and the question box with two
// or three named buttons, which answers with the 0-based index of the pressed button; Escape or
// its close box answer its last button.
#pragma once
#include <string>
#include <vector>

namespace plat {
class Window;
}

void error_box(const std::string& text);
void note_box(const std::string& text, const std::string& caption = "Note");
int ask_box(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
            plat::Window* owner = nullptr);

// The resource id of the question box's dialog and the ids of its text and buttons (tests).
constexpr int kAskBoxDialog = 10590;
constexpr int kAskBoxText = 10591;
constexpr int kAskBoxFirstButton = 10592;
