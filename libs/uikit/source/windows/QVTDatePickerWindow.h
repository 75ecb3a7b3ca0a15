#pragma once

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

// The borderless, shadowed panel that holds a date picker. Whatever style
// it is asked for, it is a frameless tool window; when it loses the focus
// it shrinks into a point near its top-left and closes.
class QVTDatePickerWindow : public QWidget
{
    Q_OBJECT

public:
    explicit QVTDatePickerWindow(QWidget *parent = nullptr, Qt::WindowFlags requestedFlags = {});

    // Detaches from the parent window, then hides.
    void orderOut();
    void animateOrderOut();
    // The point the panel shrinks into, in global coordinates.
    QPoint shrinkPoint() const;
    bool isClosing() const { return m_closing; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QPointer<QPropertyAnimation> m_animation;
    bool m_closing = false;
};
