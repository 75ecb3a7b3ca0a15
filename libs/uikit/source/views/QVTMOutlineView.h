#pragma once

#include <QString>
#include <QTreeView>

// An outline view that shows a short centred message in a soft badge when it
// has no rows, instead of an empty grid.
class QVTMOutlineView : public QTreeView
{
    Q_OBJECT
    Q_PROPERTY(QString emptyMessage READ emptyMessage WRITE setEmptyMessage)
    Q_PROPERTY(bool allowsFirstMouseClick READ allowsFirstMouseClick WRITE setAllowsFirstMouseClick)

public:
    explicit QVTMOutlineView(QWidget *parent = nullptr);

    QString emptyMessage() const;
    void setEmptyMessage(const QString &message);

    // Whether a click that activates the window also acts on the view. Qt
    // already hands such clicks to the view, so the flag is kept for the
    // callers that switch it around an item editor.
    bool allowsFirstMouseClick() const { return m_allowsFirstMouseClick; }
    void setAllowsFirstMouseClick(bool allows) { m_allowsFirstMouseClick = allows; }

    // Draws the message over the background in `rect`.
    virtual void drawEmptyMessageInRect(QPainter &painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_emptyMessage;
    bool m_allowsFirstMouseClick = false;
};
