/*
 * Drives the message line and progress bar of a window it owns. Value and maximum are kept in the
 * indicator alone, and each setter for them updates it first and then posts a notice, so listeners
 * read the new state. Once registered, the controller turns each step notice into
 * incrementProgress() and so into incrementBy().
 */
#include "windows/QVTProgressController.h"

#include "controls/QVTProgressIndicator.h"
#include "windows/QVTProgressWindow.h"

#include "notifications/NotificationCenter.h"

#include <QLabel>

QVTProgressController::QVTProgressController(QObject *parent)
    : QObject(parent), m_window(std::make_unique<QVTProgressWindow>())
{
    // Customizing drops the default title bar buttons and keeps only the title asked for. Changing
    // flags hides a window, so this is done before it is first shown.
    m_window->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QVTProgressIndicator *bar = progressIndicator();
    bar->setMinValue(0.0);
    bar->setDoubleValue(0.0);
}

// Defined here, where QVTProgressWindow is a complete type, as the unique_ptr needs to delete it.
QVTProgressController::~QVTProgressController() = default;

QVTProgressIndicator *QVTProgressController::progressIndicator() const
{
    return m_window->progressIndicator();
}

void QVTProgressController::showWindowAsModal()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    progressIndicator()->setFocus(Qt::OtherFocusReason);
}

void QVTProgressController::hide()
{
    // Cleared so that the next showing does not open with the old message.
    m_window->messageField()->clear();
    m_window->hide();
}

void QVTProgressController::setMessage(const QString &message)
{
    m_window->messageField()->setText(message);
}

QString QVTProgressController::message() const
{
    return m_window->messageField()->text();
}

void QVTProgressController::setMaxValue(double maximum)
{
    // A value of 80 left from the last run is thus never set against a new maximum of 10.
    progressIndicator()->setDoubleValue(0.0);
    progressIndicator()->setMaxValue(maximum);
    postNotice(kQVTProgressControllerDidSetMax);
}

double QVTProgressController::maxValue() const
{
    return progressIndicator()->maxValue();
}

void QVTProgressController::setValue(double value)
{
    progressIndicator()->setDoubleValue(value);
    progressIndicator()->displayIfNeeded();
    postNotice(kQVTProgressControllerDidIncrement);
}

void QVTProgressController::incrementBy(double delta)
{
    progressIndicator()->setDoubleValue(progressIndicator()->doubleValue() + delta);
    progressIndicator()->displayIfNeeded();
    // This name differs from the one registerForNotifications() listens to, so a step does not set
    // off another.
    postNotice(kQVTProgressControllerDidIncrement);
}

double QVTProgressController::value() const
{
    return progressIndicator()->doubleValue();
}

void QVTProgressController::startAnimation()
{
    // stopAnimation() undoes these two in the reverse order.
    progressIndicator()->setIndeterminate(true);
    progressIndicator()->startAnimation();
}

void QVTProgressController::stopAnimation()
{
    progressIndicator()->stopAnimation();
    progressIndicator()->setIndeterminate(false);
}

void QVTProgressController::registerForNotifications()
{
    // With the controller as context the step is queued onto its thread when
    // the notice comes from a worker: the window is never touched off it.
    m_incrementObservation = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kQVTProgressDidIncrement), nullptr, this,
        [this](const mirvo::Notification &) { incrementProgress(); });
}

void QVTProgressController::unregisterForNotifications()
{
    m_incrementObservation.reset();
}

void QVTProgressController::incrementProgress()
{
    // Each notice counts as one unit, so a task that posts 50 of them fills a maximum of 50.
    incrementBy(1.0);
}

void QVTProgressController::postNotice(const char *name) const
{
    mirvo::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name), this);
}
