#pragma once

#include <QFont>
#include <QString>

#include <string>
#include <string_view>

class QPaintDevice;

namespace qvp::qt {

// Program strings are 8-bit: one character is one byte, as Latin-1.
inline QString toQString(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string fromQString(const QString& text) {
    return text.toLatin1().toStdString();
}

// The font of a description such as "5.Courier"; `fallbackPoints` when it gives no size.
// The faces that stand in for Courier carry the typewriter style hint.
QFont fontFor(std::string_view description, int fallbackPoints = 8);

// The font that texts are drawn in on a device. A typewriter face keeps Courier's pitch, a
// character 0.6 em wide at the device's resolution: the face standing in for Courier is a
// little wider and the font engine rounds its size to whole pixels, and a plot lays its
// texts out one character a character unit, with its units sized for Courier.
QFont fontOnDevice(const QFont& font, const QPaintDevice& device);

} // namespace qvp::qt
