// Code page 1252 texts as Qt's strings, and UTF-8 back to the code page through them.
#include "platform/textcodec.h"

#include <QList>
#include <QString>

namespace plat {

QString latin1_to_qstring(std::string_view text) {
    QString s;
    s.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) s.append(QChar(static_cast<char16_t>(cp1252_code_point(static_cast<unsigned char>(c)))));
    return s;
}

std::string qstring_to_latin1(const QString& text) {
    std::string out;
    for (char32_t cp : text.toUcs4()) out += static_cast<char>(cp1252_byte(cp));
    return out;
}

std::string utf8_to_cp1252(std::string_view text) {
    return qstring_to_latin1(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace plat
