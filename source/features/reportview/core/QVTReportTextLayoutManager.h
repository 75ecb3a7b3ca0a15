#pragma once

#include "QVTReportTextContainer.h"

#include <QTextLine>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextLayout;
class QVTReportTextStorage;

// Flows one text storage through an ordered chain of containers: each
// container takes the lines that fit below each other, starting where the
// container before it ended. Lines are broken once per paragraph and width
// and kept, so adding a container or giving one back only places lines.
class QVTReportTextLayoutManager
{
public:
    explicit QVTReportTextLayoutManager(const QVTReportTextStorage &storage);
    ~QVTReportTextLayoutManager();
    QVTReportTextLayoutManager(const QVTReportTextLayoutManager &) = delete;
    QVTReportTextLayoutManager &operator=(const QVTReportTextLayoutManager &) = delete;

    // Appends the container and fills it.
    void addTextContainer(std::shared_ptr<QVTReportTextContainer> container);
    // Takes the container out; the containers after it take its text.
    void removeTextContainer(const QVTReportTextContainer &container);
    // Refills the container and those after it, after its size changed.
    void textContainerChangedGeometry(const QVTReportTextContainer &container);

    bool containsTextContainer(const QVTReportTextContainer &container) const;
    qsizetype textContainerCount() const { return qsizetype(m_containers.size()); }

    // Draws the container's lines with its top left at the painter's origin.
    void drawTextContainer(QPainter &painter, const QVTReportTextContainer &container);

private:
    struct Position
    {
        std::size_t paragraph = 0;
        int line = 0;
        qint64 ordinal = 0;
    };
    struct ParagraphLayout;
    struct FaceCache;

    // Lays the text out again when the storage changed since the last flow.
    void syncWithStorage();
    std::optional<std::size_t> indexOf(const QVTReportTextContainer &container) const;
    void flowFrom(std::size_t index);
    // The line at the position broken for the width; moves the position on
    // to the next paragraph when one is used up; none at the end of the text.
    std::optional<QTextLine> lineAt(Position &position, qreal width, bool *isLastOfParagraph);
    ParagraphLayout &paragraphLayout(std::size_t paragraph);

    const QVTReportTextStorage &m_storage;
    quint64 m_revision = 0;
    std::vector<std::unique_ptr<ParagraphLayout>> m_paragraphs;
    std::unique_ptr<FaceCache> m_faces;
    std::vector<std::shared_ptr<QVTReportTextContainer>> m_containers;
    std::vector<Position> m_ends; // where the text goes on after each container
};
