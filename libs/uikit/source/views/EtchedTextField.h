#pragma once

#include <QColor>
#include <QLabel>

// A label drawn with an etched look: a light copy of its text one point
// lower, then the text itself in near-black. Highlighted, the copy is dark
// and the text white.
class EtchedTextField : public QLabel
{
    Q_OBJECT

public:
    explicit EtchedTextField(QWidget *parent = nullptr);
    explicit EtchedTextField(const QString &text, QWidget *parent = nullptr);

    static QColor etchColor(bool highlighted);
    static QColor textColor(bool highlighted);

    // Where the text starts horizontally in `rect`, by the label's alignment.
    qreal textStart(const QString &text, const QRectF &rect) const;
    void drawEtchedString(QPainter &painter, const QString &text, const QRectF &rect, bool highlighted) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
