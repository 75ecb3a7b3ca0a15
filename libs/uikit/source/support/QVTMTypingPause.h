#pragma once

#include <QElapsedTimer>
#include <QObject>

class QDialog;

// A sheet that typing brings up (a warning at the first key, a question on
// leaving a field) opens once the keys pause. A person typing fast has
// typed on before any sheet could show: those keys still reach the window
// they were typed in, and none of them answers a sheet its typist has not
// seen. Without the application-wide watch (a window's own tests) a sheet
// opens at once.
class QVTMTypingPause : public QObject
{
    Q_OBJECT

public:
    // How long the keys must rest before a sheet shows, and the longest a
    // sheet waits for an endless stream of keys.
    static constexpr int kPauseMs = 150;
    static constexpr int kLongestWaitMs = 1500;

    static void installApplicationWide();

    // Opens `sheet` (QDialog::open) now when no key came within the pause,
    // else once the keys have rested that long; shown, it has the keys
    // (QVTMSheetTakesTheKeys). A sheet closed or deleted meanwhile stays
    // closed.
    static void openWhenTypingPauses(QDialog *sheet);

    // Whether a key came within the pause.
    static bool isTyping();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class PausedOpening;
    explicit QVTMTypingPause(QObject *parent) : QObject(parent) { }
    static QVTMTypingPause *instance();
    int msSinceLastKey() const;

    QElapsedTimer m_sinceLastKey;
};
