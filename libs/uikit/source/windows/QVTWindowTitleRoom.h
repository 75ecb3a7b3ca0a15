#pragma once

#include <QString>

class QWidget;

// Room for a small window's title in its frame. The desktop shows a title
// as "Title — Application" in a bold face beside the frame's buttons and
// cuts it in the middle when the window is narrower ("Move C… Mirvo");
// a sheet sized to its few controls is often that narrow.
namespace QVTWindowTitleRoom {

// The title as the window's frame shows it.
QString shownTitle(const QWidget *window);
// The width the frame needs to show it whole: the title in the bold face
// of the window's font and the buttons beside it.
int neededWidth(const QWidget *window);
// Widens the window to that as it shows and when its title changes (a
// person may still make it narrower).
void keep(QWidget *window);

} // namespace QVTWindowTitleRoom
