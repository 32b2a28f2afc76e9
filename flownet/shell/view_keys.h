// The view commands of the shell that change what part of the drawing is shown (zoom, page and
// step scrolling, text size), the text annotation of the insert command, and the stop request
// that Esc and closing the program raise while a calculation runs.
#pragma once
#include <string>

// Zoom out (two thirds) or in (three halves) about the centre of the drawing area.
void zoom_view(bool zoom_in);
void CmZoomOut();
void CmZoomIn();

// Pages: 1 up, 2 down, 3 left, 4 right.
void page_view(int direction);
void CmPageUp();
void CmPageDown();
void CmPageLeft();
void CmPageRight();
// Steps of one grid cell: 24311 left, 24312 right, 24313 up, 24314 down.
void step_view(int command);

// The text scale in percent, 1 to 500; false (nothing changed) for anything else.
bool set_text_scale_percent(const std::string& text);
void CmTextScale();

// The pending annotation of a text item: the text itself in black (palette code 122), else
// "~|" + the colour's palette code as one character + the text.
std::string text_annotation(const std::string& text, char palette_code);

// Asks a running calculation to stop at its next check.
void request_stop();
bool calculation_running();
// Esc in the network window: stops a running calculation, else leaves every pending mode.
void escape_key();

// A character typed in the network window (letters in either case; control characters or a
// letter with ctrl for the Ctrl keys): runs its command and says whether the key was one. Commands
// of other windows' owners are posted to the frame as their command numbers.
bool network_key(int ch, bool ctrl);
// The command a key stands for; 0 for none (Esc and the zoom keys act directly).
int network_key_command(int ch, bool ctrl);

// Puts the commands into the network window's seams and the frame's command table.
void install_view_keys();
