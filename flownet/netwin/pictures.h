// Drawing with pictures and free texts: a branch in the P&ID display as a row of component
// pictures on its pipe line, the text and picture items the user places on the drawing, the
// measuring of an item, the title block of a printed page and the pages of branch schematics.
#pragma once
#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/gdi.h"

struct BRANCH;
struct NetworkElement;

// The box of a branch's pictures in its cell; returns the number of picture slots (4).
int symbol_box(const NetworkElement* e, int x, int y, int w, int h, int& ox, int& oy, int& ow, int& oh);
// A branch in the P&ID display inside the box (x1, y1)-(x2, y2).
void draw_component_bitmap(plat::DC& dc, int slots, int x1, int y1, int x2, int y2, int kind, int reversed,
                           int32_t branch);
// 1 when the component's picture is drawn mirrored along the branch.
int bitmap_orientation(int element_kind, int reversed, const BRANCH* c, int on_screen);
// Flips a picture of a vertical branch across the branch when required.
void bitmap_placement(const BRANCH* c, int reversed, int& position, int& size, int on_screen, int element_kind);
// The offset that puts a picture on the pipe's centre line.
void bitmap_offset(int& dx, int& dy, int centre, int x, int y, int w, int h, int element_kind);

// Reads a picture file; a missing or damaged file gives an empty bitmap.
plat::Bitmap read_picture(const std::string& win_path);

// Items: "~^" picture items, "~|" and "~&" coloured texts, "~~" screen-only texts.
bool is_picture_item(const char* text);
// The part of an item text that is shown (links and prefixes cut off).
std::string shown_item_text(const char* text);
// The picture file of a picture item's name: the name itself, the name with ".BMP", and for a
// bare name the installation folder and its BITMAPS folder, else NOTHERE.BMP; "" when none exists.
std::string item_picture_file(const std::string& name);
// Measures an item (nothing drawn).
void measure_item_text(int& width, int& height, plat::DC& dc, const char* text, int size);
// The kind-15 part of draw_element at screen (x, y).
void draw_item(NetworkElement* e, int pass, plat::DC& dc, int x, int y);

// The frame and title lines of a printed page (form 1 schematic pages, 0 the drawing).
void draw_title_block(int form, int flag, plat::DC& dc);
// The pages of branch schematics, one branch below another.
void print_branch_schematics(plat::DC& dc);
