#pragma once

#include <QWidget>

// A borderless panel (a frameless tool window) that can still become the
// active window and take keys. Its shadow is the window manager's.
class QVTTitlelessWindow : public QWidget
{
    Q_OBJECT

public:
    // Always borderless, whatever flags a caller would have asked for.
    explicit QVTTitlelessWindow(const QRect &contentRect = QRect(), QWidget *parent = nullptr);

    bool canBecomeKeyWindow() const { return true; }
};
