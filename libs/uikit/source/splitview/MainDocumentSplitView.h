#pragma once

#include <QRectF>
#include <QSplitter>
#include <QString>

#include <functional>

namespace mirvo {
class UserDefaults;
}

// The split view of document windows: a one-point light-grey divider, and
// pane layouts kept in the user defaults under a name, collapsed panes
// included.
//
// A window controller steers dragging through two hooks that get the
// proposed position of a divider (its distance from the splitter's left or
// top edge) and the divider's index (divider i lies before pane i, so the
// first divider has index 1): one clamps every step of a drag, one may
// snap the position when the mouse is released.
class MainDocumentSplitView : public QSplitter
{
    Q_OBJECT

public:
    using PositionHook = std::function<int(int position, int dividerIndex)>;

    explicit MainDocumentSplitView(QWidget *parent = nullptr);
    explicit MainDocumentSplitView(Qt::Orientation orientation, QWidget *parent = nullptr);

    // The defaults the layouts go to; the process's own when none is set.
    void setUserDefaults(mirvo::UserDefaults *defaults) { m_defaults = defaults; }
    mirvo::UserDefaults &userDefaults() const;

    static QString layoutKey(const QString &name);
    // One string per pane, each its frame ("{{x, y}, {w, h}}"), the zero
    // rectangle for a collapsed pane.
    void storeLayoutWithName(const QString &name);
    // Gives the panes the sizes of a stored layout; a collapsed pane stays
    // collapsed. Entries beyond the panes are ignored, and a name never
    // stored changes nothing.
    void loadLayoutWithName(const QString &name);

    static int dividerThickness() { return 1; }
    static QColor dividerColor();

    void setConstrainHook(PositionHook hook) { m_constrain = std::move(hook); }
    void setSnapHook(PositionHook hook) { m_snap = std::move(hook); }
    int constrainSplitPosition(int position, int dividerIndex) const;
    int snapSplitPosition(int position, int dividerIndex) const;

    // A rectangle as text in the form the layouts use, and back; missing
    // numbers read as 0.
    static QString stringFromRect(const QRectF &rect);
    static QRectF rectFromString(const QString &text);

protected:
    QSplitterHandle *createHandle() override;

private:
    mirvo::UserDefaults *m_defaults = nullptr;
    PositionHook m_constrain;
    PositionHook m_snap;
};
