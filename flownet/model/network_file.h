// Network files "*.NET": a 30-byte header, one 182-byte record per element (the first followed
// by the 1000-byte network description block, text items by their text), one embedded branch
// file per branch and tee, and a readable "System Information" trailer. The writer also stores
// networks in memory for undo and the clipboard; the reader merges files into the open network.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/winfile.h"

struct NetworkElement;

constexpr size_t kNetworkHeaderSize = 30;
constexpr size_t kElementRecordSize = 182;
constexpr size_t kDescriptionBlockSize = 1000;
// Element numbers run below 20000, so no file holds more elements than this.
constexpr int kMaxFileElements = 20000;
// The largest zoom a file may hold: the header keeps the cell width (50 world units at the zoom,
// per 500) in 16 bits, so a larger zoom cannot be the view of a file the program wrote.
constexpr int32_t kMaxFileZoom = 32767 * 10;

extern const char* const kNetworkSaveFailedText;

struct NetworkHeader {
    int16_t version = 4;
    int16_t embedded_files = 0;
    int16_t origin_x = 0, origin_y = 0;
    int16_t item_width = 0, item_height = 0;
    int16_t symbol_x = 0, symbol_y = 0;
    int32_t zoom_x = 500, zoom_y = 500;
    int16_t element_count = 0, tee_count = 0, other_count = 0;
};

void write_network_header(plat::ByteWriter& w, const NetworkHeader& h);
// False when fewer than 30 bytes remain. A zoom below 1 is taken as 500.
bool read_network_header(plat::ByteReader& in, NetworkHeader& h);

void element_to_file_record(const NetworkElement& e, uint8_t record[kElementRecordSize]);
void element_from_file_record(const uint8_t record[kElementRecordSize], NetworkElement& e, int keep,
                              int16_t element_count, const int32_t* branch_offset, const int32_t* tee_offset,
                              const int32_t* line_offset, const int32_t* text_offset, int16_t x_offset,
                              int16_t y_offset);

// "%s\TEMP\PVNBAK.NET" in the Windows folder.
std::string backup_network_name();

// Saves the network as a file (slot 0) or as a snapshot (slots 1 to 14). True when written.
bool save_network_file(int slot, int user_save, const std::string& name);
// Copies one working file into the network file being built.
void embed_branch_file(std::vector<uint8_t>& stream, const std::string& name);
// The "System Information" trailer of the network as it is now.
std::string network_text_trailer();
// "\nFULLY DEFINED", "\nNOT FULLY DEFINED" or "" for an item of kind with these links.
std::string network_definition_text(int32_t kind, const int32_t links[4]);
// Inserts a comma every three digits left of the decimal point.
std::string group_thousands(const std::string& number);

// Opens, merges or measures a network file, or restores a snapshot; 1 when the network was read.
int open_network_file(int slot, int user_flag, const std::string& name, int measure, int32_t* branch_offset,
                      int32_t* tee_offset, int32_t* line_offset, int32_t* text_offset, int16_t x_offset,
                      int16_t y_offset);
// The parts of a network file, found and checked before anything is taken from it.
struct NetworkFileElement {
    uint8_t record[kElementRecordSize];
    bool has_text = false;     // a text item's text of two bytes or more
    std::string text;
};
struct NetworkFileEmbedded {
    int16_t number;
    size_t offset;             // of the branch file (its version word) in the file
    int32_t length;
};
struct NetworkFileLayout {
    NetworkHeader header;
    std::vector<NetworkFileElement> elements;
    bool has_description = false;
    std::array<char, kDescriptionBlockSize> description{};
    std::vector<NetworkFileEmbedded> embedded;
    size_t trailer_offset = 0;
    // What a refusal found wrong, for the message; empty when the file simply does not hold
    // together (a count or length beyond its bytes).
    std::string damage;
};
// Every count and length is checked against the bytes left, the element kinds, the header's
// counts and its view against the elements; false for a damaged file.
bool parse_network_file(const std::vector<uint8_t>& bytes, NetworkFileLayout& layout);
// The same of a file on disk, read in pieces; false also when the file cannot be read as far as
// its layout says.
bool parse_network_file(plat::FileByteReader& file, NetworkFileLayout& layout);
// The first embedded branch or tee file of a parsed network file that the branch reader refuses,
// as "the hardware of branch 5 is damaged (why)"; empty when the reader takes them all.
std::string embedded_file_damage(const std::vector<uint8_t>& bytes, const NetworkFileLayout& layout);
// The same of the file on disk the layout was parsed from, each embedded file read on its own.
std::string embedded_file_damage(plat::FileByteReader& file, const NetworkFileLayout& layout);

// Reads one embedded branch file (version word first) into the current-branch list; false when
// the branch reader refuses it.
bool read_embedded_branch(plat::ByteReader& in, int32_t length, const std::string& name, int keep_orientation);
