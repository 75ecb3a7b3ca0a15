#pragma once

#include <QColor>
#include <QWidget>

// The frame of one schedule in the schedule editor: a filled box with a
// title tab in its upper left corner, outlined in the selection colour
// when selected.
class QVTScheduleBox : public QWidget
{
    Q_OBJECT

public:
    explicit QVTScheduleBox(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor gradientStartColor() const { return m_gradientStartColor; }
    QColor gradientEndColor() const { return m_gradientEndColor; }
    bool drawsGradientBackground() const { return m_drawsGradientBackground; }
    void setDrawsGradientBackground(bool draws);
    bool drawsFullTitleBar() const { return m_drawsFullTitleBar; }
    void setDrawsFullTitleBar(bool draws);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The title's rectangle, and the height the controls start below.
    QRectF titleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    QString m_title;
    double m_borderWidth = 1.0;
    QColor m_borderColor = Qt::gray;
    QColor m_titleColor = Qt::white;
    QColor m_gradientStartColor = QColor::fromRgbF(0.92f, 0.92f, 0.92f);
    QColor m_gradientEndColor = QColor::fromRgbF(0.82f, 0.82f, 0.82f);
    QColor m_backgroundColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
    bool m_drawsFullTitleBar = false;
    bool m_drawsGradientBackground = false;
    bool m_selected = false;
};
