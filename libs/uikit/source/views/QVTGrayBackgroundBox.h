#pragma once

#include <QColor>
#include <QFrame>
#include <QLinearGradient>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <optional>

// A box that paints its whole area with a vertical two-colour gradient,
// from the start colour at the bottom edge to the end colour at the top,
// under the usual frame: the grey background of panes and bars. It also
// names a bar state after the table above it and validates the bar menu's
// two size commands.
class QVTGrayBackgroundBox : public QFrame
{
    Q_OBJECT

public:
    explicit QVTGrayBackgroundBox(QWidget *parent = nullptr);

    // Colours are kept as RGB, so a grey given as a plain white level
    // comes back with equal red, green and blue.
    QColor gradientStartColor() const { return m_gradientStartColor; }
    void setGradientStartColor(const QColor &color);
    QColor gradientEndColor() const { return m_gradientEndColor; }
    void setGradientEndColor(const QColor &color);

    // The view above the bar (a scroll area or an item view) whose content
    // names the state; not owned.
    void setUpperView(QWidget *view) { m_upperView = view; }
    QWidget *upperView() const { return m_upperView; }

    // "ToolbarBox State Autosave <name>" after the upper view's content:
    // its persistentColumnsAutosaveName, else its autosaveName property;
    // nothing when there is neither.
    std::optional<QString> autosaveName() const;

    // Whether a bar menu command (a selector such as "showLargeSize:") is
    // enabled: the size commands only while the bar can still grow or shrink.
    bool validateMenuItem(const QString &action) const;
    bool createToolbarMenu() const { return true; }

    // The gradient over `bounds`: edges truncated to whole numbers, the
    // start colour at the bottom edge and the end colour at the top.
    static QRectF gradientRect(const QRectF &bounds);
    QLinearGradient gradientForBounds(const QRectF &bounds) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_gradientStartColor;
    QColor m_gradientEndColor;
    QPointer<QWidget> m_upperView;
};
