#pragma once

#include <QWidget>

class QVTCheckPrintingSetup;

// The page view of the check printing window: the sheets one below the
// other with their printable areas, and the check views on them.
class QVTMultiplePageCheckView : public QWidget
{
    Q_OBJECT
public:
    explicit QVTMultiplePageCheckView(const QVTCheckPrintingSetup &setup, QWidget *parent = nullptr);

    // The size of the sheets, the check views at their frames.
    void updateFrame();

    // Screen pixels per point: the window's zoom.
    double scale() const { return m_scale; }
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QVTCheckPrintingSetup &m_setup;
    double m_scale = 1;
};
