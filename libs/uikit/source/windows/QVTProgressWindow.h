#pragma once

#include <QWidget>

class QLabel;
class QVTProgressIndicator;

// The small window of a long task: a message line above a progress bar.
class QVTProgressWindow : public QWidget
{
    Q_OBJECT

public:
    explicit QVTProgressWindow(QWidget *parent = nullptr);

    QLabel *messageField() const { return m_messageField; }
    QVTProgressIndicator *progressIndicator() const { return m_progressIndicator; }

private:
    QLabel *m_messageField;
    QVTProgressIndicator *m_progressIndicator;
};
