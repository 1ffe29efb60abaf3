#pragma once

#include <QFont>
#include <QString>

#include <string>
#include <string_view>

namespace qvp::qt {

// Program strings are 8-bit: one character is one byte, as Latin-1.
inline QString toQString(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string fromQString(const QString& text) {
    return text.toLatin1().toStdString();
}

// The font of a description such as "5.Courier"; `fallbackPoints` when it gives no size.
QFont fontFor(std::string_view description, int fallbackPoints = 8);

} // namespace qvp::qt
