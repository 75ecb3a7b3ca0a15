#pragma once

#include "notifications/ObserverToken.h"

#include <QObject>
#include <QString>

#include <memory>

class QVTProgressIndicator;
class QVTProgressWindow;

inline constexpr auto kQVTProgressControllerDidSetMax = "QVTProgressControllerDidSetMax";
inline constexpr auto kQVTProgressControllerDidIncrement = "QVTProgressControllerDidIncrement";
// Posted by whoever does the work, once per step; a registered controller
// steps by one for each.
inline constexpr auto kQVTProgressDidIncrement = "QVTProgressDidIncrement";

// Shows a long task's progress in a small window above the ordinary ones.
// It is not application-modal: the event loop runs on and the windows
// below stay usable. The value and maximum live in the window's indicator.
// Notices go to the default notification center with the controller as
// object.
class QVTProgressController : public QObject
{
    Q_OBJECT

public:
    explicit QVTProgressController(QObject *parent = nullptr);
    ~QVTProgressController() override;

    QVTProgressWindow *window() const { return m_window.get(); }
    QVTProgressIndicator *progressIndicator() const;

    void showWindowAsModal();
    void hide();

    void setMessage(const QString &message);
    QString message() const;

    // Starts a new run: the value goes back to 0 before the maximum changes.
    void setMaxValue(double maximum);
    double maxValue() const;
    void setValue(double value);
    void incrementBy(double delta);
    double value() const;

    void startAnimation();
    void stopAnimation();

    // Steps on every "QVTProgressDidIncrement", whichever thread posts it:
    // the step always runs on the controller's thread.
    void registerForNotifications();
    void unregisterForNotifications();
    void incrementProgress();

private:
    void postNotice(const char *name) const;

    std::unique_ptr<QVTProgressWindow> m_window;
    mirvo::ObserverToken m_incrementObservation;
};
