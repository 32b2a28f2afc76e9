// Help (module HLP): the user manual, a PDF document in the installation folder.
#pragma once

namespace plat {
class Window;
}

// Opens "PVUSERMAN.pdf" in the installation folder with the desktop's viewer, when the program
// lies in a folder named KDUTILS under it; otherwise nothing happens.
void show_pdf_hlp(plat::Window* window);
