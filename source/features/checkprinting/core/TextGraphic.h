#pragma once

#include "Graphic.h"

#include <optional>

// A field that draws a text, laid out from the bounds' top-left corner and
// wrapped at their width. The whole text shares one set of attributes.
class TextGraphic : public Graphic
{
public:
    TextGraphic();

    Kind kind() const override { return Kind::Text; }
    bool usesText() const override { return true; }

    const QString &text() const { return m_text; }
    // The same text with the same attributes again changes nothing.
    virtual void setText(const QString &text, const QVariantMap &attributes);
    // The plain text in the current attributes.
    void setString(const QString &text) { setText(text, m_textAttributes); }
    const QVariantMap &textAttributes() const { return m_textAttributes; }
    // Rebuilds the text in the new attributes.
    virtual void setTextAttributes(const QVariantMap &attributes);

    QVariantMap attributes() const override;
    void setAttribute(const QString &key, const QVariant &value) override;
    void drawContent(QPainter &painter) const override;

    // "Copperplate" 12: every new text field; and the signature line's 2 points.
    static const QVariantMap &defaultTextAttributes();
    static const QVariantMap &signatureLineAttributes();

protected:
    void storeText(const QString &text, const QVariantMap &attributes);

private:
    QString m_text;
    QVariantMap m_textAttributes;
};

// A text padded with a fill string up to its width less 10, so that
// nothing can be written into the rest of the field (the amounts).
class FillCharactersTextGraphic : public TextGraphic
{
public:
    FillCharactersTextGraphic();

    Kind kind() const override { return Kind::Fill; }
    void setText(const QString &text, const QVariantMap &attributes) override;
    // Fills the original text anew up to the bounds.
    void refreshFillString();

    const QString &fillString() const { return m_fillString; }
    void setFillString(const QString &fill) { m_fillString = fill; }
    bool fillRightOfText() const { return m_fillRightOfText; }
    void setFillRightOfText(bool right) { m_fillRightOfText = right; }
    QString originalString() const { return m_originalString.value_or(QString()); }

private:
    QString m_fillString = QStringLiteral(" *");
    // None until a text is set: an empty text is then filled too.
    std::optional<QString> m_originalString;
    bool m_fillRightOfText = true;
};

// A text always in the MICR font: attributes given are ignored.
class FixedFontTextGraphic : public TextGraphic
{
public:
    FixedFontTextGraphic();

    Kind kind() const override { return Kind::Fixed; }
    void setTextAttributes(const QVariantMap &attributes) override;
};
