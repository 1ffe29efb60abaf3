/*
 * Maps the face names that font descriptions give to the faces Qt draws with, builds a QFont from
 * a description, and narrows a typewriter font on a paint device so that its characters keep
 * Courier's pitch. Only fontFor sets the TypeWriter hint, and only when the face maps to the
 * monospace family, so fontOnDevice changes only fonts that fontFor made from a Courier-like face.
 */
#include "platform/qt/text.h"

#include "platform/qt/qt_platform.h"
#include "platform/types.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QStringList>

#include <cmath>

namespace qvp::qt {
namespace {

const char* const monospaceFamily = "DejaVu Sans Mono";

// Courier's characters are 0.6 em wide.
constexpr double courierPitch = 0.6;

} // namespace

std::string mappedFontFamily(const std::string& face) {
    const QString name = toQString(face).trimmed();
    // The name is trimmed and compared without regard to case, so " courier new " maps as well; a
    // face in neither list is returned exactly as given, untrimmed.
    static const QStringList sans = {"MS Sans Serif", "MS"};
    static const QStringList mono = {"Courier", "Courier New", "Lucida Console"};
    if (sans.contains(name, Qt::CaseInsensitive))
        return "DejaVu Sans";
    if (mono.contains(name, Qt::CaseInsensitive))
        return monospaceFamily;
    return face;
}

QFont fontFor(std::string_view description, int fallbackPoints) {
    const FontDescription parsed = FontDescription::parse(description);
    const std::string family =
        mappedFontFamily(parsed.face.empty() ? "MS Sans Serif" : parsed.face);
    QFont font(toQString(family));
    font.setPointSize(parsed.points > 0 ? parsed.points : fallbackPoints);
    font.setBold(parsed.bold);
    font.setItalic(parsed.italic);
    font.setStyleHint(family == monospaceFamily ? QFont::TypeWriter : QFont::AnyStyle,
                      QFont::PreferMatch);
    return font;
}

QFont fontOnDevice(const QFont& font, const QPaintDevice& device) {
    if (font.styleHint() != QFont::TypeWriter || font.pointSizeF() <= 0)
        return font;
    // The widest a character may be, in device pixels: 10 points at 96 dpi gives 0.6 * 10 * 96 /
    // 72 = 8 pixels.
    const double pitch = courierPitch * font.pointSizeF() * device.logicalDpiX() / 72.0;
    const double advance = QFontMetricsF(font, &device).horizontalAdvance(QLatin1Char('0'));
    if (advance <= pitch)
        return font;
    // Text layout keeps advances in 64ths of a pixel: the letters close up by a whole number
    // of them, rounded up, so that the pitch is never exceeded.
    QFont fitted(font);
    // With a pitch of 8 and an advance of 8.3, (8 - 8.3) * 64 = -19.2 floors to -20, a spacing of
    // -0.3125 pixel, so a character takes 7.984 pixels, just inside the pitch.
    fitted.setLetterSpacing(QFont::AbsoluteSpacing, std::floor((pitch - advance) * 64.0) / 64.0);
    return fitted;
}

} // namespace qvp::qt
