/*
 * Reads font, colour and alignment out of an attribute dictionary, measures text with that font,
 * and turns rectangles into text and back. A value of another type counts as missing: font and
 * colour then give none, alignment gives left, and the measuring functions use Helvetica at 12
 * points. Measuring goes through a tiny image set to about 72 dots per inch, so a measured unit is
 * a point whatever screen is in use.
 */
#include "QVTCheckTextAttributes.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

namespace QVTCheckText {

namespace {

// A device of 72 dots per inch: one dot is one point.
const QPaintDevice *pointDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(2835); // 72.009 dpi; QImage rounds to whole dots per metre
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

QFont fontOrDefault(const QVariantMap &attributes)
{
    return font(attributes).value_or(fontNamed(QStringLiteral("Helvetica"), 12));
}

QString number(double value)
{
    // The shortest text that reads back as the same double, so a rectangle survives the way to
    // text and back.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QVariantMap attributes(const QFont &font)
{
    return {{QLatin1String(kFontKey), QVariant::fromValue(font)}};
}

std::optional<QFont> font(const QVariantMap &attributes)
{
    const QVariant value = attributes.value(QLatin1String(kFontKey));
    // The type must match exactly: value() alone would try a conversion or hand back a default
    // font, hiding that none was stored.
    if (value.metaType() != QMetaType::fromType<QFont>())
        return std::nullopt;
    return value.value<QFont>();
}

std::optional<QColor> color(const QVariantMap &attributes)
{
    const QVariant value = attributes.value(QLatin1String(kColorKey));
    if (value.metaType() != QMetaType::fromType<QColor>())
        return std::nullopt;
    return value.value<QColor>();
}

Qt::Alignment alignment(const QVariantMap &attributes)
{
    const QVariant value = attributes.value(QLatin1String(kParagraphStyleKey));
    if (value.metaType() != QMetaType::fromType<QVTParagraphStyle>())
        return Qt::AlignLeft;
    return Qt::Alignment(value.value<QVTParagraphStyle>().alignment);
}

QFont fontNamed(const QString &family, double points)
{
    QFont font(family);
    // A list of one entry keeps the name whole, even where it holds a comma.
    font.setFamilies({family});
    font.setPointSizeF(points);
    return font;
}

double width(const QString &text, const QVariantMap &attributes)
{
    return QFontMetricsF(fontOrDefault(attributes), const_cast<QPaintDevice *>(pointDevice())).horizontalAdvance(text);
}

QSizeF size(const QString &text, const QVariantMap &attributes, double wrapWidth)
{
    const QFontMetricsF metrics(fontOrDefault(attributes), const_cast<QPaintDevice *>(pointDevice()));
    if (wrapWidth <= 0) {
        double widest = 0;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString &line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // split() keeps empty parts, so an empty text still has the height of one line and a
        // trailing line break adds a line.
        return {std::ceil(widest), std::ceil(metrics.lineSpacing() * lines.size())};
    }
    // The height of 1e6 leaves the number of lines open; unlike the case above, the result is not
    // rounded up to whole points.
    return metrics.boundingRect(QRectF(0, 0, wrapWidth, 1e6), Qt::TextWordWrap, text).size();
}

QString stringFromRect(const QRectF &r)
{
    // QRectF(0, 1.5, 612, 216) becomes "{{0, 1.5}, {612, 216}}".
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()));
}

std::optional<QRectF> rectFromString(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*\{\s*\{\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\}\s*,\s*\{\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\}\s*\}\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = match.captured(i + 1).toDouble(&ok);
        // Beyond any paper: a damaged layout, not a place on a check.
        if (!ok || !std::isfinite(values[i]) || std::abs(values[i]) > 1e6)
            return std::nullopt;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

} // namespace QVTCheckText
