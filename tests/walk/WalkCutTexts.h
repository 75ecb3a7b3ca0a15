#pragma once

// The texts a window cuts: each label, button, combo box (its text and the
// items of its pop-up list), header section (the register's two rows of
// field titles too), tab, group box title, cell of a plainly drawn view and
// value of a read-only field among the window's visible widgets, measured
// with the widget's own font against the room its style gives the text
// where it draws it. A text shortened on purpose passes when its tool tip
// holds it whole and the whole would not fit; window titles are the window
// manager's.

#include <QList>
#include <QString>

class QWidget;

namespace walk {

struct CutText
{
    QString widget; // its object name or class, and the part ("item 3", "section Cost Basis")
    QString text;   // the whole text
    int needed = 0; // the width the text needs, in pixels
    int room = 0;   // the width the widget gives it
    QString why;

    QString described() const;
};

// Every cut text of `window`'s visible widgets (those of windows of their
// own, such as sheets, excluded). Combo boxes' pop-up lists are opened and
// closed again to measure them as they show. `measured` counts the texts.
QList<CutText> cutTexts(QWidget *window, int *measured = nullptr);

} // namespace walk
