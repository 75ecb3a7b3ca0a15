/*
 * Keeps the text and attributes of check fields and draws them, with one variant that pads its
 * text and one held to the MICR font. New text passes through the virtual setText() and ends in
 * storeText(), which writes the members without comparing; the padding variant remembers the text
 * it was given apart from the filled one. New attributes are applied by setting the current text
 * again, so a subclass's setText() takes part.
 */
#include "TextGraphic.h"

#include "QVTCheckTextAttributes.h"
#include "QVTMicrFont.h"

#include <QPainter>

TextGraphic::TextGraphic()
{
    m_textAttributes = defaultTextAttributes();
}

const QVariantMap &TextGraphic::defaultTextAttributes()
{
    static const QVariantMap attributes = QVTCheckText::attributes(QVTCheckText::fontNamed(QStringLiteral("Copperplate"), 12));
    return attributes;
}

const QVariantMap &TextGraphic::signatureLineAttributes()
{
    static const QVariantMap attributes = QVTCheckText::attributes(QVTCheckText::fontNamed(QStringLiteral("Copperplate"), 2));
    return attributes;
}

void TextGraphic::storeText(const QString &text, const QVariantMap &attributes)
{
    m_text = text;
    // An empty text keeps the attributes kept before.
    if (!text.isEmpty())
        m_textAttributes = attributes;
}

void TextGraphic::setText(const QString &text, const QVariantMap &attributes)
{
    if (text == m_text && attributes == m_textAttributes)
        return;
    storeText(text, attributes);
}

void TextGraphic::setTextAttributes(const QVariantMap &attributes)
{
    // Set directly, because storeText() would leave an empty text with its former attributes.
    m_textAttributes = attributes;
    const QString text = m_text;
    m_text.clear(); // so that the same text is set anew
    setText(text, m_textAttributes);
}

QVariantMap TextGraphic::attributes() const
{
    QVariantMap attributes = Graphic::attributes();
    if (!m_textAttributes.isEmpty())
        attributes.insert(QStringLiteral("textAttributes"), m_textAttributes);
    return attributes;
}

void TextGraphic::setAttribute(const QString &key, const QVariant &value)
{
    if (key == QLatin1String("textAttributes")) {
        // A value of another type is dropped here and not passed on to the base class.
        if (value.typeId() == QMetaType::QVariantMap)
            setTextAttributes(value.toMap());
        return;
    }
    Graphic::setAttribute(key, value);
}

void TextGraphic::drawContent(QPainter &painter) const
{
    if (m_text.isEmpty())
        return;
    // The size is scaled so that a point covers one dot of the device: at 96 dots per inch 12
    // points become 9, which are again 12 dots. Without a font the painter's own stays in force.
    if (std::optional<QFont> font = QVTCheckText::font(m_textAttributes)) {
        // Sizes are points; a screen has more dots per inch than 72.
        font->setPointSizeF(font->pointSizeF() * 72.0 / std::max(1, painter.device()->logicalDpiY()));
        painter.setFont(*font);
    }
    painter.setPen(QVTCheckText::color(m_textAttributes).value_or(QColor(Qt::black)));
    painter.drawText(bounds(), int(QVTCheckText::alignment(m_textAttributes)) | Qt::AlignTop | Qt::TextWordWrap, m_text);
}

FillCharactersTextGraphic::FillCharactersTextGraphic() = default;

void FillCharactersTextGraphic::setText(const QString &text, const QVariantMap &attributes)
{
    // The text as last given, not as filled, is what "the same text" means.
    if (m_originalString && text == *m_originalString && attributes == textAttributes())
        return;
    m_originalString = text;
    storeText(text, attributes);
    // The padding is fitted to the width the bounds have at this moment; for another width it has
    // to be run again.
    refreshFillString();
}

void FillCharactersTextGraphic::refreshFillString()
{
    QString filled = originalString();
    const QVariantMap &attributes = textAttributes();
    // With bounds 110 wide the limit is 100: a text of 60 and a fill of 12 grow through 72, 84 and
    // 96 to 108, so the last fill may pass the limit. A text already at the limit gets no fill.
    const double limit = bounds().width() - 10;
    double width = QVTCheckText::width(filled, attributes);
    while (width < limit && !m_fillString.isEmpty()) {
        filled = m_fillRightOfText ? filled + m_fillString : m_fillString + filled;
        const double wider = QVTCheckText::width(filled, attributes);
        if (wider <= width)
            break; // a fill that adds no width would never reach the limit
        width = wider;
    }
    // storeText() and not setText(), which would take the filled text for the original.
    storeText(filled, attributes);
}

FixedFontTextGraphic::FixedFontTextGraphic()
{
    // The empty map is ignored by the override; the call replaces the default font that the base
    // constructor set.
    setTextAttributes({});
}

void FixedFontTextGraphic::setTextAttributes(const QVariantMap &)
{
    TextGraphic::setTextAttributes(QVTMicrFont::micrFontAttributes());
}
