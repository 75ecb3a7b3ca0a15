#pragma once

#include <QTableView>

#include <functional>

class QInputEvent;

// A table serving as a pop-up choice list: a click, Return, keypad Enter or
// Tab reports the selected row (-1 for none) to its data source; the arrow
// keys only move the selection.
class PopUpListTableView : public QTableView
{
    Q_OBJECT

public:
    using UserSelectedRow = std::function<void(int row, const QInputEvent &event)>;

    explicit PopUpListTableView(QWidget *parent = nullptr);

    // The data source's answer to a choice.
    void setUserSelectedRow(UserSelectedRow dataSource) { m_userSelectedRow = std::move(dataSource); }
    int selectedRow() const;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void report(const QInputEvent &event);

    UserSelectedRow m_userSelectedRow;
};
