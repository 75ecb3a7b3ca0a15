#pragma once

#include <QWidget>

// A document window that writes its key-view and focus changes to the log,
// for finding out where the keyboard focus goes.
class CVLDocWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CVLDocWindow(QWidget *parent = nullptr);

    void selectNextKeyView(QObject *sender);

protected:
    void changeEvent(QEvent *event) override;
};
