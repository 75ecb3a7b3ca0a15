#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

// When a window of the application closes while it has the keys (a dialog,
// a question, a tool window), the window it belongs to takes them back, and
// with them the control that had them there. Qt leaves this to the window
// manager; without one, or with one that activates nothing, no window would
// have the keys. A window without a parent gives them back to the document
// window that had them last. Installed once on the application.
class QVTMKeysReturnOnClose : public QObject
{
    Q_OBJECT

public:
    static void installApplicationWide();

    // The window that takes the keys back when `closing` closes; null for none.
    QWidget *windowTakingTheKeysFrom(const QWidget &closing) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit QVTMKeysReturnOnClose(QObject *parent) : QObject(parent) { }
    void giveTheKeysBack(QWidget *to) const;
    void keysMoved(QWidget *from, QWidget *to);

    QPointer<QWidget> m_lastMainWindow;
    // Per window, the control that had the keys when they left it.
    QHash<const QWidget *, QPointer<QWidget>> m_keysLeftAt;
};
