#include "platform/qt/text.h"

#include "platform/qt/qt_platform.h"
#include "platform/types.h"

#include <QStringList>

namespace qvp::qt {

std::string mappedFontFamily(const std::string& face) {
    const QString name = toQString(face).trimmed();
    static const QStringList sans = {"MS Sans Serif", "MS"};
    static const QStringList mono = {"Courier", "Courier New", "Lucida Console"};
    if (sans.contains(name, Qt::CaseInsensitive))
        return "DejaVu Sans";
    if (mono.contains(name, Qt::CaseInsensitive))
        return "DejaVu Sans Mono";
    return face;
}

QFont fontFor(std::string_view description, int fallbackPoints) {
    const FontDescription parsed = FontDescription::parse(description);
    QFont font(toQString(mappedFontFamily(parsed.face.empty() ? "MS Sans Serif" : parsed.face)));
    font.setPointSize(parsed.points > 0 ? parsed.points : fallbackPoints);
    font.setBold(parsed.bold);
    font.setItalic(parsed.italic);
    font.setStyleHint(QFont::AnyStyle, QFont::PreferMatch);
    return font;
}

} // namespace qvp::qt
