#pragma once

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <optional>

// Text attributes of check fields: a dictionary with the font under
// "NSFont", the foreground colour under "NSColor" and the paragraph style
// (alignment) under "NSParagraphStyle", the keys the stored layouts carry.
namespace QVTCheckText {

inline constexpr auto kFontKey = "NSFont";
inline constexpr auto kColorKey = "NSColor";
inline constexpr auto kParagraphStyleKey = "NSParagraphStyle";

QVariantMap attributes(const QFont &font);
std::optional<QFont> font(const QVariantMap &attributes);
std::optional<QColor> color(const QVariantMap &attributes);
Qt::Alignment alignment(const QVariantMap &attributes);

// A font of `family` at `points` points; the family is kept as named even
// where the font system draws a substitute.
QFont fontNamed(const QString &family, double points);

// The width and height of the text in points, measured at 72 dots per inch
// so that layout does not depend on the screen.
double width(const QString &text, const QVariantMap &attributes);
QSizeF size(const QString &text, const QVariantMap &attributes, double wrapWidth = 0);

// The platform's rectangle text: "{{x, y}, {width, height}}".
QString stringFromRect(const QRectF &rect);
// None for text that is not of that form.
std::optional<QRectF> rectFromString(const QString &text);

} // namespace QVTCheckText

// The paragraph style of a field: its alignment only.
struct QVTParagraphStyle
{
    int alignment = Qt::AlignLeft;
    friend bool operator==(const QVTParagraphStyle &a, const QVTParagraphStyle &b) { return a.alignment == b.alignment; }
};
Q_DECLARE_METATYPE(QVTParagraphStyle)
