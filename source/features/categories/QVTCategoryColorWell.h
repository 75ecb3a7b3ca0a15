#pragma once

#include <QColor>
#include <QToolButton>

// A button showing a colour (or none); a click offers the colour dialog.
// Only the user's choice is announced, never setColor.
class QVTCategoryColorWell : public QToolButton
{
    Q_OBJECT

public:
    explicit QVTCategoryColorWell(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // What a choice in the dialog does: shows the colour and announces it.
    void chooseColor(const QColor &color);

Q_SIGNALS:
    void colorChosen(const QColor &color);

private:
    void runColorDialog();

    QColor m_color;
};
