// The Getting Started pane at the right of the network window: numbered pages of text and
// pictures read from DEMO under the installation folder, turned by the pane's buttons or by the
// event a page waits for.
#pragma once
#include "platform/gdi.h"

#include <string>
#include <string_view>
#include <vector>

class TR537;

// One item of a page: position on a 600 by 830 page, kind (1 text block, 2 centred line, 3 to 6
// picture, -1 end), colour (1: the second drawing colour), a spare number, text size, event.
struct TourItem {
    int x = 0, y = 0, kind = -1, colour = 0, spare = 0, size = 0, event = 0;
    std::string text;
};

// The pane's width for a client area of width by height.
int tour_pane_width(int client_width, int client_height);
// The client area less the pane (the two overlap by 5 pixels); the whole client without the pane.
plat::Rect drawing_rect(const plat::Rect& client);
// The pane's part of the client area.
plat::Rect tour_pane_rect(const plat::Rect& client);

// "<installation folder>DEMO\page007.txt" for page 7.
std::string tour_page_file(int page);
// The items of one page file, ended by an item of kind -1; only the end item when it cannot be read.
std::vector<TourItem> read_tour_items(std::string_view win_path);
// Reads the current page into the pane's item table.
void read_tour_page();
const std::vector<TourItem>& tour_page_items();
// The event the current page waits for (0: none).
int tour_page_event();

// Draws the text into the width from (x, y), breaking at blanks; the y below the text.
int wrap_tour_text(plat::DC& dc, int width, int x, int y, int line_height, std::string text);
// Paints the pane into the network window's picture (only while it is shown).
void paint_tour_page(plat::DC& dc, const plat::Rect& client);

bool tour_pane_shown();
void CmTourToggle();
void CmTourStart();
void CmTourNext();
void CmTourPrevious();
void CmTourClose();
void CmTourAddPage();
void CmTourRemovePage();
void CmTourEditPage();
void CmTourJumpToPage();
// A command reports an event: the pane turns to the next page when its page waits for it.
void tour_event(int event);

// The network window was resized: a shown pane is laid out again.
void tour_pane_resized();
// The program became the active one again: the page is read again and everything repainted.
void tour_pane_app_activated();

// The pane's commands on the network window and its seams for the commands and the painting.
void install_tour_pane(TR537& window);
void install_tour_seams();
// Forgets the pane (tests).
void reset_tour_pane();
