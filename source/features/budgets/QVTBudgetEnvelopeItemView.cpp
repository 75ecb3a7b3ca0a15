/*
 * Paints one envelope cell by hand: selection background, notes or coins, envelope body and flap,
 * then the name and cash below. The strings handed to the constructor are fixed for the view's
 * life, and the picture name is turned into a Picture again at each paint. The selected flag
 * changes later through setSelected, which schedules a repaint. Colours also depend on the
 * parent's keyboard focus, which is read while painting.
 */
#include "QVTBudgetEnvelopeItemView.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

QVTBudgetEnvelopeItemView::QVTBudgetEnvelopeItemView(QString name, QString cash, QString pictureName, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_cash(std::move(cash))
    , m_picture(std::move(pictureName))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QVTBudgetEnvelopeItemView::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// Looks the name up in a table built on the first call. An unlisted name falls back to a default
// Picture, so it draws as an open expense envelope; "budget_income2" gives two coins in an open
// income envelope.
QVTBudgetEnvelopeItemView::Picture QVTBudgetEnvelopeItemView::pictureForName(const QString &pictureName)
{
    static const QHash<QString, Picture> pictures = {
        {QStringLiteral("budget_envelope_closed"), {0, true, false}},
        {QStringLiteral("budget_envelope_money1"), {1, false, false}},
        {QStringLiteral("budget_envelope_money2"), {2, false, false}},
        {QStringLiteral("budget_envelope_money3"), {3, false, false}},
        {QStringLiteral("budget_no_income"), {0, true, true}},
        {QStringLiteral("budget_income1"), {1, false, true}},
        {QStringLiteral("budget_income2"), {2, false, true}},
        {QStringLiteral("budget_income3"), {3, false, true}},
    };
    // A picture without a name (a ratio that compares with nothing) is an
    // open envelope with nothing showing.
    return pictures.value(pictureName);
}

void QVTBudgetEnvelopeItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The selection as lists show it: the strong colour while the grid has
    // the keyboard, a quiet one otherwise.
    const QWidget *grid = parentWidget();
    // The direct parent itself must hold the focus; without a parent the quiet colour is used.
    const bool active = grid && grid->hasFocus() && grid->isActiveWindow();
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(active ? palette().color(QPalette::Active, QPalette::Highlight) : QColor::fromRgbF(0.83f, 0.83f, 0.83f));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
    }
    // The 40 pixels kept free at the bottom hold the text. A 120 by 120 view leaves a box 96 wide
    // and 72 high, from y 8 to y 80, and the text starts at y 82.
    const QRectF box = QRectF(rect()).adjusted(12, 8, -12, -40);
    const Picture picture = pictureForName(m_picture);
    // Notes showing above the flap tell how full the envelope is; income
    // holds coins rather than notes, so the two grids read apart.
    for (int note = 0; note < picture.fullness; ++note) {
        // Each further note is 8 pixels narrower on both sides and 3 lower, so the ones behind
        // still show above it.
        const QRectF bill(box.left() + 10 + note * 8, box.top() - 2 + note * 3, box.width() - 20 - note * 16, box.height() * 0.5);
        if (picture.income) {
            painter.setPen(QColor(150, 110, 20));
            painter.setBrush(QColor(235, 195, 80));
            const double size = box.height() * 0.3;
            // Coins advance by 0.8 of their size and so overlap by a fifth; the second sits 4
            // pixels lower.
            painter.drawEllipse(QRectF(box.left() + 14 + note * (size * 0.8), box.top() + 4 + (note % 2) * 4, size, size));
        } else {
            painter.setPen(QColor(40, 110, 40));
            painter.setBrush(QColor(120, 190, 110));
            painter.drawRect(bill);
        }
    }
    const bool empty = picture.closed;
    painter.setPen(QColor(150, 120, 70));
    painter.setBrush(empty ? QColor(225, 210, 180) : picture.income ? QColor(232, 236, 214) : QColor(240, 225, 190));
    // Drawn after the notes so that it covers their lower part; they stick out above its top edge,
    // 30% down the box.
    const QRectF body(box.left(), box.top() + box.height() * 0.3, box.width(), box.height() * 0.7);
    painter.drawRect(body);
    // The path is left open: the brush fills it as a triangle, but the pen draws just the two
    // slanting edges. A closed envelope's tip reaches the middle of the body, an open one's a
    // quarter of the way down.
    QPainterPath flap;
    flap.moveTo(body.topLeft());
    flap.lineTo(body.center().x(), empty ? body.center().y() : body.top() + body.height() * 0.25);
    flap.lineTo(body.topRight());
    painter.drawPath(flap);
    painter.setPen(palette().color(m_selected && active ? QPalette::HighlightedText : QPalette::WindowText));
    const QRectF text = QRectF(rect()).adjusted(2, rect().height() - 38, -2, -2);
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_name + QLatin1Char('\n') + m_cash);
}
