#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class QVTXYGraphContainerViewDataSource;

// A line graph of its data source's data sets, each a line over a filled
// area, scaled to fit. Stands in for the animated XY-graph engine: painted
// with QPainter, no animation, no axes beyond the extreme values.
class QVTXYGraphContainerView : public QWidget
{
    Q_OBJECT

public:
    struct DataPoint
    {
        // As the data source answered them.
        QVariant xValue;
        QVariant yValue;
        // What is plotted: numbers, Decimals as their nearest double, dates
        // as milliseconds since the epoch.
        QPointF plotted;
    };
    struct DataSet
    {
        QColor lineColor;
        QColor fillColor;
        QString label;
        QList<DataPoint> points;
    };

    static QColor defaultLineColor() { return {58, 120, 214}; }
    static QColor defaultFillColor() { return {58, 120, 214, 70}; }

    explicit QVTXYGraphContainerView(QWidget *parent = nullptr);
    ~QVTXYGraphContainerView() override;

    QVTXYGraphContainerViewDataSource *delegate() const { return m_dataSource; }
    void setDelegate(QVTXYGraphContainerViewDataSource *dataSource);

    // Asks for every data set, its keys and its points; without a data
    // source the graph is empty.
    void reloadData();
    const QList<DataSet> &dataSets() const { return m_dataSets; }

    // The plotted value of an answer, none for what cannot be plotted.
    static std::optional<double> plottedValue(const QVariant &value);

    QSize sizeHint() const override { return {640, 140}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVTXYGraphContainerViewDataSource *m_dataSource = nullptr;
    QList<DataSet> m_dataSets;
};
