#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QMenuBar;

// Escape closing a menu that the mouse or a shortcut opened from the menu
// bar gives the keys back to the control that had them. Qt leaves the bar
// holding them instead, where the next letters open menus and run their
// items. A bar that had the keys before its menu opened (Alt or F10 by
// keys) keeps them after one Escape and gives them back at the second.
// Installed once on the application.
class QVTMMenuEscape : public QObject
{
    Q_OBJECT

public:
    static void installApplicationWide();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit QVTMMenuEscape(QObject *parent) : QObject(parent) { }

    // The bar whose menu `menu` is, or null for any other menu.
    static QMenuBar *barOf(const QObject *menu);

    // The bar of the menu showing now, and whether it had the keys when it opened.
    QPointer<QMenuBar> m_bar;
    bool m_barHadTheKeys = false;
    // The control of the bar's window that had the keys when it opened.
    QPointer<QWidget> m_keysWereWith;
};
