#pragma once

#include "base/QVTFNumberFormatter.h"

#include <QLineEdit>

#include <optional>

namespace mirvo {
class Error;
}

// A text field of the in-place editor. While it is disabled it draws its
// text as plain text, without frame or background, so that a field that
// cannot be edited looks like the register row beneath it. A field may
// carry a number formatter; its value is then read and written through it.
class QVTTransactionEditorTextFieldCell : public QLineEdit
{
    Q_OBJECT

public:
    explicit QVTTransactionEditorTextFieldCell(QWidget *parent = nullptr);

    // The stored setting while enabled; false while disabled.
    bool drawsBackground() const { return isEnabled() && m_drawsBackground; }
    void setDrawsBackground(bool draws);

    const std::optional<QVTFNumberFormatter> &formatter() const { return m_formatter; }
    void setFormatter(const std::optional<QVTFNumberFormatter> &formatter);
    // A number below the minimum is refused as the formatter's text would be.
    const std::optional<mirvo::Decimal> &minimumValue() const { return m_minimumValue; }
    void setMinimumValue(const std::optional<mirvo::Decimal> &minimum) { m_minimumValue = minimum; }
    // Writes the number through the formatter (its plain text without one);
    // no number empties the field.
    void setDecimalValue(const std::optional<mirvo::Decimal> &value);
    // The number the text reads as; an empty field reads as no number. Text
    // the formatter refuses answers false with its error.
    bool decimalValue(std::optional<mirvo::Decimal> *value, mirvo::Error *error) const;

    // How far a disabled field's text sits inside its frame.
    static constexpr int kDisabledTextInsetX = 2;
    static constexpr int kDisabledTextInsetY = 3;
    // Draws a disabled field's text the editor's way: nothing for an empty
    // field, else the text inset from the top left with no frame. Shared
    // with the completing field.
    static void paintDisabledText(QLineEdit &field);

    // Whether the text is wider than the room the field gives it: shown
    // cut with an ellipsis while the field is not being typed in, and
    // whole in its tool tip.
    bool isTextCut() const { return isTextCut(*this); }
    // The same for any field of the editor, shared with the completing one.
    static bool isTextCut(const QLineEdit &field);
    // Draws an enabled field not typed in whose text is cut: its frame and
    // its text cut with an ellipsis. False, having drawn nothing, when the
    // field draws itself as usual.
    static bool paintCutText(QLineEdit &field);
    // Shows a cut text whole in a tool tip on the field's tool-tip event.
    static bool showCutTextInToolTip(QLineEdit &field, QEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyBackground();
    static QRect textRoom(const QLineEdit &field);

    bool m_drawsBackground = true;
    std::optional<QVTFNumberFormatter> m_formatter;
    std::optional<mirvo::Decimal> m_minimumValue;
};
