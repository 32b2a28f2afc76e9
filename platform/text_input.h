// A one-line text input box: a caption, a prompt, the text to start with and the most characters
// the line takes. Tests answer it through the DialogScript like any dialog.
#pragma once
#include <optional>
#include <string>

namespace plat {

class Window;

// The name of the box's dialog template (for scripts that wait for it).
extern const char* const kTextInputTemplate;
constexpr int kTextInputPrompt = 101, kTextInputEdit = 102;

// The entered text, or nothing when the box was cancelled.
std::optional<std::string> input_text(Window* owner, const std::string& caption, const std::string& prompt,
                                      const std::string& initial, int max_chars);

}  // namespace plat
