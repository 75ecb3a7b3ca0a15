#pragma once

#include "CheckLayout.h"

#include <QTimer>
#include <QWidget>

#include <memory>

// One check on screen: draws its layout (border, background, grid, fields,
// knobs and read-outs) and hands it the mouse, the arrow and delete keys
// and dropped picture files. One point is as many pixels as the page
// view's zoom.
class QVTCheckView : public QWidget
{
    Q_OBJECT
public:
    explicit QVTCheckView(std::shared_ptr<CheckLayout> layout, QWidget *parent = nullptr);
    ~QVTCheckView() override;

    CheckLayout *layout() const { return m_layout.get(); }
    // Places the widget at the layout's frame.
    void syncGeometry();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    double scale() const;

    std::shared_ptr<CheckLayout> m_layout;
    // Keyboard moves keep the read-outs until 0.6 seconds after the last.
    QTimer m_hideReadOuts;
};
