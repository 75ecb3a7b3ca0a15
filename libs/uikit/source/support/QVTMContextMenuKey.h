#pragma once

#include <QObject>

// Shift+F10 opens the context menu of the control that has the keys, as
// the Menu key does (the desktops' own convention, for keyboards without a
// Menu key). Installed once on the application.
class QVTMContextMenuKey : public QObject
{
    Q_OBJECT

public:
    static void installApplicationWide();

    // Whether `key` asks for a context menu by Shift+F10.
    static bool isContextMenuKey(const class QKeyEvent &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit QVTMContextMenuKey(QObject *parent) : QObject(parent) { }
};
