/*
 * A line edit that holds text and converts it to and from decimals on request, through its
 * formatter if it has one. Painting takes one of three paths: plain text when disabled, a panel
 * with elided text when the text is too wide and the field has no focus, and QLineEdit's own
 * painting otherwise. The measurement that decides on eliding also decides whether the tool tip
 * shows the whole text. The painting and measuring helpers are static and take any QLineEdit, so
 * they rely on no state of this class.
 */
#include "QVTTransactionEditorTextFieldCell.h"

#include "core/Error.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

QVTTransactionEditorTextFieldCell::QVTTransactionEditorTextFieldCell(QWidget *parent) : QLineEdit(parent)
{
}

void QVTTransactionEditorTextFieldCell::setDrawsBackground(bool draws)
{
    if (draws == m_drawsBackground)
        return;
    m_drawsBackground = draws;
    applyBackground();
    update();
}

void QVTTransactionEditorTextFieldCell::applyBackground()
{
    QPalette colours = palette();
    // A transparent base lets what lies beneath show through; a default-constructed QPalette
    // brings back the application's base colour.
    colours.setBrush(QPalette::Base, m_drawsBackground ? QPalette().base() : QBrush(Qt::transparent));
    setPalette(colours);
}

void QVTTransactionEditorTextFieldCell::setFormatter(const std::optional<QVTFNumberFormatter> &formatter)
{
    // The text already shown is not rewritten, yet decimalValue() reads it by the new formatter at
    // once. Set the value again to have it shown in the new format.
    m_formatter = formatter;
}

void QVTTransactionEditorTextFieldCell::setDecimalValue(const std::optional<mirvo::Decimal> &value)
{
    // setText() does not emit textEdited(), so filling the field is not mistaken for typing; it
    // also discards the field's undo history.
    if (!value)
        setText(QString());
    else
        setText(m_formatter ? m_formatter->stringFromNumber(*value) : value->toString());
}

// On failure `*value` is left as it was, so callers must check the result before using it.
bool QVTTransactionEditorTextFieldCell::decimalValue(std::optional<mirvo::Decimal> *value, mirvo::Error *error) const
{
    const QString shown = text();
    // Blank text succeeds before the minimum is looked at, so a minimum does not make a number
    // compulsory.
    if (shown.trimmed().isEmpty()) {
        *value = std::nullopt;
        return true;
    }
    const QVTFNumberFormatter plain;
    const QVTFNumberFormatter &formatter = m_formatter ? *m_formatter : plain;
    // The whole text must be the number: "12 apples" is not 12.
    mirvo::TextRange range{0, shown.size()};
    std::optional<mirvo::Decimal> read;
    mirvo::Error ownError;
    bool ok = formatter.getObjectValue(&read, shown, &range, &ownError);
    if (ok) {
        // Only white space may follow the part that was read. If the range covers the "12" of "12
        // apples", index 2 passes as a space and the "a" at index 3 refuses the text.
        for (qsizetype i = range.location + range.length; ok && i < shown.size(); ++i)
            ok = shown.at(i).isSpace();
    }
    // The minimum itself is accepted: with a minimum of 0, 0 passes and -1 is refused.
    if (ok && read && m_minimumValue && *read < *m_minimumValue)
        ok = false;
    if (!ok) {
        // The formatter's own error is kept. Trailing text or a number below the minimum can fail
        // without one, so the error is made here.
        if (ownError.isNull())
            ownError = mirvo::Error(QString::fromLatin1(mirvo::kCocoaErrorDomain), mirvo::kFormattingError,
                                    QStringLiteral("The value \u201C%1\u201D is invalid.").arg(shown));
        mirvo::setError(error, ownError);
        return false;
    }
    *value = read;
    return true;
}

void QVTTransactionEditorTextFieldCell::paintDisabledText(QLineEdit &field)
{
    // Nothing at all, not even a border, for an empty disabled field.
    if (field.text().isEmpty())
        return;
    QPainter painter(&field);
    // A field of 100 by 20 leaves a text rectangle of 96 by 14, starting at (2, 3).
    const QRect textRect = field.rect().adjusted(kDisabledTextInsetX, kDisabledTextInsetY, -kDisabledTextInsetX,
                                                 -kDisabledTextInsetY);
    painter.setFont(field.font());
    painter.setPen(field.palette().color(QPalette::Disabled, QPalette::Text));
    // In the other echo modes displayText() keeps a masked text masked.
    const QString shown = field.echoMode() == QLineEdit::Normal ? field.text() : field.displayText();
    painter.drawText(textRect, int(field.alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(shown, Qt::ElideRight, textRect.width()));
}

namespace {

// The frame option a line edit paints with (its own is protected).
QStyleOptionFrame frameOption(const QLineEdit &field)
{
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.contentsRect();
    // A zero line width tells the style that the field has no frame.
    option.lineWidth = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (field.isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return option;
}

} // namespace

QRect QVTTransactionEditorTextFieldCell::textRoom(const QLineEdit &field)
{
    const QStyleOptionFrame option = frameOption(field);
    // The line edit's own margin inside its contents, on either side.
    constexpr int kHorizontalMargin = 2;
    // The style gives the area inside the frame; the field's text margins and then 2 pixels on
    // either side come off it, so 96 pixels without text margins leave 92.
    return field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field)
        .marginsRemoved(field.textMargins())
        .adjusted(kHorizontalMargin, 0, -kHorizontalMargin, 0);
}

bool QVTTransactionEditorTextFieldCell::isTextCut(const QLineEdit &field)
{
    const QString shown = field.displayText();
    // Text exactly as wide as the room still fits and is not cut.
    return !shown.isEmpty() && field.fontMetrics().horizontalAdvance(shown) > textRoom(field).width();
}

bool QVTTransactionEditorTextFieldCell::paintCutText(QLineEdit &field)
{
    // Typed in, the field scrolls its text under the caret as any field;
    // only shown, a text too long is cut with an ellipsis, never clipped.
    if (field.hasFocus() || !isTextCut(field))
        return false;
    QPainter painter(&field);
    const QStyleOptionFrame option = frameOption(field);
    // Returning true makes paintEvent() skip QLineEdit's painting, so the panel has to be drawn
    // here, before the text.
    field.style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, &field);
    const QRect room = textRoom(field);
    painter.setPen(field.palette().color(QPalette::Active, QPalette::Text));
    painter.drawText(room, int(field.alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
                     field.fontMetrics().elidedText(field.displayText(), Qt::ElideRight, room.width()));
    return true;
}

bool QVTTransactionEditorTextFieldCell::showCutTextInToolTip(QLineEdit &field, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !isTextCut(field))
        return false;
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), field.displayText(), &field);
    return true;
}

void QVTTransactionEditorTextFieldCell::paintEvent(QPaintEvent *event)
{
    // The disabled case comes first, so a disabled field gets no panel even when its text is too
    // wide.
    if (!isEnabled())
        paintDisabledText(*this);
    else if (!paintCutText(*this))
        QLineEdit::paintEvent(event);
}

bool QVTTransactionEditorTextFieldCell::event(QEvent *event)
{
    // A tool-tip event handled here stops at this point; if the text fits, QLineEdit gets the
    // event and can show the field's ordinary tool tip.
    return showCutTextInToolTip(*this, event) || QLineEdit::event(event);
}
