#pragma once

#include <QTimer>
#include <QWidget>

// The translucent box over the register that shows, while the user scrolls,
// the sorted field's value of the first visible row. It stays for 0.4 s
// after the last scroll and then fades out; any scroll brings it back.
class QVTTransactionTableOverlayView : public QWidget
{
public:
    static constexpr double kShownOpacity = 0.7;
    static constexpr int kWaitBeforeFadingMs = 400;
    static constexpr int kFadeStepMs = 15;
    static constexpr double kFadeStep = 0.05;

    explicit QVTTransactionTableOverlayView(QWidget *parent);

    QString string() const { return m_string; }
    void setString(const QString &string);
    double opacity() const { return m_opacity; }
    bool isFading() const { return m_fadeTimer.isActive(); }

    // Shown at full strength over `area` (the visible rows), `width` wide
    // and 60 high, centred, its lower edge at the middle of the rows; the
    // wait before the fade starts again.
    void showOver(const QRect &area, int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void startFadeoutTimer();
    void fadeOut();

    QString m_string;
    double m_opacity = 0;
    QTimer m_waitTimer;
    QTimer m_fadeTimer;
};
