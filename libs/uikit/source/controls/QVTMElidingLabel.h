#pragma once

#include <QLabel>

// A one-line label that may be narrower than its text: it asks its layout
// for no more room than a text of a few characters takes (an ellipsis, or
// as many digits as setWholeUpTo gives), so a long figure never widens the
// pane it sits in, and cuts the text with an ellipsis where it must. While
// it does, its tool tip gives the whole text above the label's own note.
// text() stays the whole text.
class QVTMElidingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit QVTMElidingLabel(QWidget *parent = nullptr);

    // The tool tip the label has of its own (empty: none).
    void setNote(const QString &note);
    QString note() const { return m_note; }
    // The text as drawn at the label's width and font.
    QString shownText() const;
    // A text no wider than this many digits asks for its whole width.
    void setWholeUpTo(int digits);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect textRoom() const;
    void updateToolTip();

    QString m_note;
    int m_wholeUpTo = 0;
};
