// Finds the picture file of a component: the library dialog's picture, the component strip's
// icon and the network drawing's picture along a horizontal or a vertical pipe, with the generic
// and "NO" pictures of the folder as fallbacks.
#pragma once
#include <cstdint>
#include <string>

// Picture types.
constexpr int kPictureDialog = 0;        // "PICT"
constexpr int kPictureIcon = 1;          // "ICON"
constexpr int kPictureDrawing = 2;       // "DRAW"
constexpr int kPictureLeftArrow = 3;     // ICONLEFT.BMP
constexpr int kPictureRightArrow = 4;    // ICONRITE.BMP
constexpr int kPictureBlank = 5;         // ICONBLNK.BMP
constexpr int kPictureTurnedDrawing = 6; // "RDRAW"

// The offset the drawing code adds to device coordinates: 0 on the screen and while a branch
// schematic is painted, the page margin on a printed page. A drawing turns into the turned
// drawing by it and the orientation.
extern int32_t DrawingOffset;

// The Windows path of the picture to show, "" for a type without pictures. id is the component's
// picture code (-127 none), library_name its library file name (part 2 of its extended file
// name), kind its component kind, orientation 1 (along x) or 2 (along y). The last fallback
// ("NO<prefix>.BMP") is returned whether or not it exists.
std::string component_picture_file(int id, const std::string& library_name, int type, int kind, int orientation);
