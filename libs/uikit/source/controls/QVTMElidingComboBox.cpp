#include "controls/QVTMElidingComboBox.h"

#include <QEvent>
#include <QIcon>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

QVTMElidingComboBox::QVTMElidingComboBox(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentTextChanged, this, &QVTMElidingComboBox::updateToolTip);
}

QString QVTMElidingComboBox::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return elidedText(option);
}

int QVTMElidingComboBox::widthShowingWhole(const QString &text) const
{
    // The style's frame and arrow take the same room at every width.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentIcon = QIcon();
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int taken = option.rect.width() - (field.width() - 2);
    return fontMetrics().horizontalAdvance(text) + taken + 1;
}

QString QVTMElidingComboBox::elidedText(const QStyleOptionComboBox &option) const
{
    if (isEditable())
        return option.currentText;
    // The room the style gives the label: its edit field less a point on
    // each side, and less the icon with its gap when there is one.
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int width = field.width() - 2;
    if (!option.currentIcon.isNull())
        width -= option.iconSize.width() + 4;
    return fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(width, 0));
}

void QVTMElidingComboBox::paintEvent(QPaintEvent *)
{
    // QComboBox's own painting, with the label cut to fit.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    option.currentText = elidedText(option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void QVTMElidingComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    updateToolTip();
}

void QVTMElidingComboBox::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateToolTip();
}

void QVTMElidingComboBox::updateToolTip()
{
    const QString text = currentText();
    setToolTip(shownText() == text ? QString() : text);
}
