#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QWindow;

// A sheet that a key brought up has the keys while it shows: it asks for
// them when it opens, and again whenever the window it sits on takes them
// back (a window manager may hand the keys to the window that was typed
// in, whose keys the sheet blocks: Return would do nothing and the keys
// typed next would be lost). Gone with the sheet.
class QVTMSheetTakesTheKeys : public QObject
{
    Q_OBJECT

public:
    static void watch(QDialog *sheet);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit QVTMSheetTakesTheKeys(QDialog &sheet);
    void focusWindowChanged(QWindow *window);
    void takeTheKeys();

    QPointer<QDialog> m_sheet;
    bool m_queued = false;
};
