#pragma once

#include <QString>
#include <QWidget>

// One envelope in a grid: its picture, name and the cash it holds. The
// picture is drawn from the envelope's picture name (closed, holding
// little, half or much, or no income yet); clicks reach the grid item,
// which marks it selected.
class QVTBudgetEnvelopeItemView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool selected READ selected WRITE setSelected)

public:
    QVTBudgetEnvelopeItemView(QString name, QString cash, QString pictureName, QWidget *parent = nullptr);

    // What a picture name shows: how full (0 to 3 notes), whether the
    // envelope is closed (nothing in it), and whether it is income's.
    struct Picture
    {
        int fullness = 0;
        bool closed = false;
        bool income = false;
        bool operator==(const Picture &) const = default;
    };
    static Picture pictureForName(const QString &pictureName);
    const QString &pictureName() const { return m_picture; }

    bool selected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QString m_cash;
    QString m_picture;
    bool m_selected = false;
};
