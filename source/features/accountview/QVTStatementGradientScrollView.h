#pragma once

#include <QListView>
#include <QString>

#include <optional>

// The statement list of the reconcile view: the statements side by side on
// a grey gradient, and a message in their place while there are none.
class QVTStatementGradientScrollView : public QListView
{
    Q_OBJECT

public:
    explicit QVTStatementGradientScrollView(QWidget *parent = nullptr);

    // The message drawn over the background; none draws nothing.
    QString displayInfo() const { return m_displayInfo; }
    void setDisplayInfo(const QString &info);

    struct MessageLayout
    {
        QRectF textRect;
        QRectF boxRect;
    };
    // Where a message of the size goes in the drawn rectangle: centred, in
    // a box a little larger; nothing when it does not fit.
    static std::optional<MessageLayout> messageLayout(const QSizeF &textSize, const QRectF &drawn);
    static QFont messageFont();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawBackground(QPainter &painter) const;
    void drawMessage(QPainter &painter, const QRectF &drawn) const;

    QString m_displayInfo;
};
