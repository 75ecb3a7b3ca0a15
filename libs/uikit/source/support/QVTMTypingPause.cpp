#include "QVTMTypingPause.h"

#include "QVTMSheetTakesTheKeys.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

QVTMTypingPause *g_watch = nullptr;

} // namespace

// Waits, as a child of the sheet, for the keys to rest; gone with the sheet.
class QVTMTypingPause::PausedOpening : public QObject
{
public:
    explicit PausedOpening(QDialog &sheet) : QObject(&sheet), m_sheet(sheet)
    {
        m_waited.start();
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &PausedOpening::openOnceRested);
        // Closed before it showed: it stays closed.
        connect(&sheet, &QDialog::finished, this, [this] { deleteLater(); });
        waitForTheRest();
    }

private:
    void waitForTheRest() { m_timer.start(std::max(1, kPauseMs - g_watch->msSinceLastKey())); }

    void openOnceRested()
    {
        if (g_watch && g_watch->msSinceLastKey() < kPauseMs && m_waited.elapsed() < kLongestWaitMs) {
            waitForTheRest();
            return;
        }
        if (!m_sheet.isVisible())
            m_sheet.open();
        deleteLater();
    }

    QDialog &m_sheet;
    QTimer m_timer;
    QElapsedTimer m_waited;
};

void QVTMTypingPause::installApplicationWide()
{
    if (g_watch || !qApp)
        return;
    g_watch = new QVTMTypingPause(qApp);
    qApp->installEventFilter(g_watch);
}

QVTMTypingPause *QVTMTypingPause::instance()
{
    return g_watch;
}

bool QVTMTypingPause::eventFilter(QObject *, QEvent *event)
{
    // The override comes first: a key is noted before any other filter of
    // the application sees it press (and perhaps bring up a sheet).
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress
        || event->type() == QEvent::InputMethod)
        m_sinceLastKey.start();
    return false;
}

int QVTMTypingPause::msSinceLastKey() const
{
    return m_sinceLastKey.isValid() ? int(std::min<qint64>(m_sinceLastKey.elapsed(), kLongestWaitMs)) : kLongestWaitMs;
}

bool QVTMTypingPause::isTyping()
{
    return g_watch && g_watch->msSinceLastKey() < kPauseMs;
}

void QVTMTypingPause::openWhenTypingPauses(QDialog *sheet)
{
    if (!sheet)
        return;
    QVTMSheetTakesTheKeys::watch(sheet);
    if (!isTyping()) {
        sheet->open();
        return;
    }
    new PausedOpening(*sheet);
}
