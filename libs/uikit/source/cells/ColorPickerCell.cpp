/*
 * Paints an item's foreground colour as a rounded swatch and, on a mouse press inside the cell,
 * calls the opener with the cell's colour well. The default opener keeps one dialog for the
 * process and ties it to the well given last: the well's "color" property sets the starting
 * colour, and later choices are written back to it.
 */
#include "cells/ColorPickerCell.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ColorPickerCellDetail {

void openSharedColorPanel(QWidget *colorWell)
{
    // Closing the dialog deletes it, which resets this pointer, and the next call builds a new
    // one.
    static QPointer<QColorDialog> panel;
    if (!panel) {
        panel = new QColorDialog();
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->setOption(QColorDialog::NoButtons);
    }
    // Only the well that opened the panel follows it.
    QObject::disconnect(panel, &QColorDialog::currentColorChanged, nullptr, nullptr);
    if (colorWell) {
        const QVariant color = colorWell->property("color");
        if (color.canConvert<QColor>())
            panel->setCurrentColor(color.value<QColor>());
        // Connected after the starting colour is set, so that setting it doesn't write the
        // property back. With the well as context, the connection ends when the well is destroyed.
        QObject::connect(panel, &QColorDialog::currentColorChanged, colorWell,
                         [well = QPointer<QWidget>(colorWell)](const QColor &chosen) {
                             if (well)
                                 well->setProperty("color", chosen);
                         });
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
}

} // namespace ColorPickerCellDetail

ColorPickerCell::ColorPickerCell(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_openColorPanel(ColorPickerCellDetail::openSharedColorPanel)
{
}

QColor ColorPickerCell::swatchColor(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.canConvert<QColor>() && foreground.value<QColor>().isValid())
        return foreground.value<QColor>();
    if (foreground.canConvert<QBrush>())
        return foreground.value<QBrush>().color();
    // An item without a foreground takes the view's text colour.
    return option.palette.color(QPalette::Text);
}

void ColorPickerCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QPainterPath swatch;
    swatch.addRoundedRect(QRectF(option.rect), 5.0, 5.0);
    // Saved and restored so that antialiasing doesn't carry over to the cells painted next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(swatch, swatchColor(option, index));
    painter->restore();
}

bool ColorPickerCell::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (option.rect.contains(mouse->position().toPoint())) {
            if (m_openColorPanel)
                m_openColorPanel(m_colorWell);
            // The press is consumed even when no opener is set. The well may be null here; the
            // default opener then shows the dialog without linking it to anything.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
