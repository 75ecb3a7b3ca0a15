#pragma once

#include <QString>
#include <QtGlobal>

// One background band of the graph: a run of consecutive data points (the
// graph reads only the run's length) and the title drawn at its top.
class QVTHiLoCloseGraphSectionInfo
{
public:
    struct Range
    {
        quint64 location = 0;
        quint64 length = 0;

        friend bool operator==(const Range &, const Range &) = default;
    };

    QVTHiLoCloseGraphSectionInfo() = default;
    QVTHiLoCloseGraphSectionInfo(Range range, QString sectionTitle)
        : m_range(range)
        , m_sectionTitle(std::move(sectionTitle))
    {
    }

    Range range() const { return m_range; }
    void setRange(Range range) { m_range = range; }

    const QString &sectionTitle() const { return m_sectionTitle; }
    void setSectionTitle(const QString &title) { m_sectionTitle = title; }

    friend bool operator==(const QVTHiLoCloseGraphSectionInfo &, const QVTHiLoCloseGraphSectionInfo &) = default;

private:
    Range m_range;
    QString m_sectionTitle;
};
