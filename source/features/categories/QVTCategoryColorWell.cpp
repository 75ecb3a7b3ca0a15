/*
 * Paints the held colour into the button's own icon. A click runs the modal colour dialog and
 * passes the result to chooseColor, which updates the well before emitting, so a directly
 * connected slot reading color() gets the new value.
 */
#include "QVTCategoryColorWell.h"

#include "primary/QVTAccountModelErrors.h"

#include <QColorDialog>
#include <QPixmap>

QVTCategoryColorWell::QVTCategoryColorWell(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("colorWell"));
    setIconSize(QSize(36, 14));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Must follow setIconSize, because the swatch pixmap is made at iconSize().
    setColor(QColor());
    connect(this, &QToolButton::clicked, this, &QVTCategoryColorWell::runColorDialog);
}

void QVTCategoryColorWell::setColor(const QColor &color)
{
    m_color = color;
    QPixmap pixmap(iconSize());
    pixmap.fill(color.isValid() ? color : QColor(Qt::transparent));
    setIcon(QIcon(pixmap));
    setToolTip(color.isValid() ? color.name() : qvtLocalizedString(QStringLiteral("No Color")));
}

void QVTCategoryColorWell::chooseColor(const QColor &color)
{
    setColor(color);
    emit colorChosen(color);
}

void QVTCategoryColorWell::runColorDialog()
{
    const QColor chosen = QColorDialog::getColor(m_color.isValid() ? m_color : QColor(Qt::white), window());
    // A cancelled dialog returns an invalid colour; the well then keeps its colour.
    if (chosen.isValid())
        chooseColor(chosen);
}
