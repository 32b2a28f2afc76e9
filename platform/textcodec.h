// Single-byte Windows Latin-1 (code page 1252) texts, as stored in the files, and their display form.
#pragma once
#include <string>
#include <string_view>

class QString;

namespace plat {

// UTF-8 for display or for a host file name; texts in records and files stay single-byte.
std::string cp1252_to_utf8(std::string_view text);
// Back to single bytes; characters with no code-page-1252 form become '?'. (Window layer.)
std::string utf8_to_cp1252(std::string_view text);
// One byte's code point ('?' for the five bytes the code page leaves empty), and back ('?' for
// a character the code page lacks).
char32_t cp1252_code_point(unsigned char c);
unsigned char cp1252_byte(char32_t code_point);
// The text with its letters in upper case, byte by byte (the C library's rule), for names that
// Windows compares without regard to case.
std::string upper_text(std::string_view text);

// For Qt-side code of the platform only (window layer).
QString latin1_to_qstring(std::string_view text);
std::string qstring_to_latin1(const QString& text);

}  // namespace plat
