/*
 * Shows a short message in a rounded box over an area and lets it fade away. showOver puts the box
 * up at full strength and starts a one-shot wait; its end starts a repeating timer that lowers
 * m_opacity step by step until the box hides itself.
 */
#include "QVTTransactionTableOverlayView.h"

#include "QVTRegisterSortOrders.h"

#include <QPainter>
#include <QPainterPath>

QVTTransactionTableOverlayView::QVTTransactionTableOverlayView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("transactionTableOverlay"));
    // Clicks go through to the widget beneath while the box is up.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(kWaitBeforeFadingMs);
    QObject::connect(&m_waitTimer, &QTimer::timeout, this, [this] { startFadeoutTimer(); });
    m_fadeTimer.setInterval(kFadeStepMs);
    QObject::connect(&m_fadeTimer, &QTimer::timeout, this, [this] { fadeOut(); });
}

void QVTTransactionTableOverlayView::setString(const QString &string)
{
    if (string == m_string)
        return;
    m_string = string;
    update();
}

void QVTTransactionTableOverlayView::showOver(const QRect &area, int width)
{
    const int height = QVTRegisterSortOrders::kOverlayHeight;
    // Centred across, with the bottom edge on the area's middle line: a 600 by 400 area at 0, 0
    // and width 300 give x 150 and a bottom at 200.
    setGeometry(area.x() + area.width() / 2 - width / 2, area.y() + area.height() / 2 - height, width, height);
    // A fade still running from an earlier call would go on dimming the new message. Starting the
    // wait timer below also restarts a wait in progress.
    m_fadeTimer.stop();
    m_opacity = kShownOpacity;
    show();
    raise();
    update();
    m_waitTimer.start();
}

void QVTTransactionTableOverlayView::startFadeoutTimer()
{
    m_fadeTimer.start();
}

void QVTTransactionTableOverlayView::fadeOut()
{
    // Bounded at 0, so a last step larger than what is left still ends the fade exactly there.
    m_opacity = qBound(0.0, m_opacity - kFadeStep, 1.0);
    if (m_opacity <= 0) {
        m_fadeTimer.stop();
        hide();
        return;
    }
    update();
}

void QVTTransactionTableOverlayView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(box, QColor::fromRgbF(0.6f, 0.6f, 0.6f));
    QFont font = painter.font();
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // One line of 24-point text in the middle of the box.
    painter.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter,
                     painter.fontMetrics().elidedText(m_string, Qt::ElideRight, width() - 8));
}
