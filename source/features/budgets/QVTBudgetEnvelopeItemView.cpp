#include "QVTBudgetEnvelopeItemView.h"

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

void QVTBudgetEnvelopeItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(12, 8, -12, -40);
    // Notes showing above the flap tell how full the envelope is.
    int notes = 0;
    if (m_picture.endsWith(QLatin1String("money1")))
        notes = 1;
    else if (m_picture.endsWith(QLatin1String("money2")))
        notes = 2;
    else if (m_picture.endsWith(QLatin1String("money3")) || m_picture == QLatin1String("budget_income"))
        notes = 3;
    for (int note = 0; note < notes; ++note) {
        const QRectF bill(box.left() + 10 + note * 8, box.top() - 2 + note * 3, box.width() - 20 - note * 16, box.height() * 0.5);
        painter.setPen(QColor(40, 110, 40));
        painter.setBrush(QColor(120, 190, 110));
        painter.drawRect(bill);
    }
    const bool empty = m_picture == QLatin1String("budget_envelope_closed") || m_picture == QLatin1String("budget_no_income");
    painter.setPen(QColor(150, 120, 70));
    painter.setBrush(empty ? QColor(225, 210, 180) : QColor(240, 225, 190));
    const QRectF body(box.left(), box.top() + box.height() * 0.3, box.width(), box.height() * 0.7);
    painter.drawRect(body);
    QPainterPath flap;
    flap.moveTo(body.topLeft());
    flap.lineTo(body.center().x(), empty ? body.center().y() : body.top() + body.height() * 0.25);
    flap.lineTo(body.topRight());
    painter.drawPath(flap);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRectF text = QRectF(rect()).adjusted(2, rect().height() - 38, -2, -2);
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_name + QLatin1Char('\n') + m_cash);
}
