#pragma once

#include <QWidget>

#include <memory>

class QVTReportText;
class QVTReportTextLayoutInfo;

// Shows one piece of a report text: the lines of the piece's container, on
// whatever lies below (no background of its own). Exactly the piece's size;
// the text cannot be edited or selected.
class QVTReportTextView : public QWidget
{
    Q_OBJECT

public:
    // The text must outlive the view; it draws the piece.
    QVTReportTextView(const QVTReportText &text, std::shared_ptr<QVTReportTextLayoutInfo> piece,
                      QWidget *parent = nullptr);

    const std::shared_ptr<QVTReportTextLayoutInfo> &layoutInfo() const { return m_piece; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QVTReportText &m_text;
    std::shared_ptr<QVTReportTextLayoutInfo> m_piece;
};
