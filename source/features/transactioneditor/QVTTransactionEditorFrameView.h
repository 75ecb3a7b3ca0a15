#pragma once

#include "QVTTransactionEditorLayoutHelper.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QVTLineItem;

// The panel the register places over the selected row. Stand-in until the
// editor's controls come: it shows the row's fields read-only, each on its
// layout helper's frame, so that it lines up with the row beneath.
class QVTTransactionEditorFrameView : public QWidget
{
public:
    explicit QVTTransactionEditorFrameView(QWidget *parent = nullptr);

    QVTTransactionEditorLayoutHelper &helper() { return m_helper; }
    const QVTTransactionEditorLayoutHelper &helper() const { return m_helper; }

    void showLineItem(const QVTLineItem *lineItem);
    // Not animated in the stand-in: the frame is set and laid out at once.
    void resizeFrame(const QRect &frame, bool animated);
    double requiredHeight() const { return m_helper.editorHeight(); }
    void relayout();
    // The text shown in a field, by the helper's frame name ("payeeFrame").
    QString fieldText(const QString &frameName) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setFieldText(const QString &frameName, const QString &text);

    QVTTransactionEditorLayoutHelper m_helper;
    QHash<QString, QLabel *> m_fields;
};
