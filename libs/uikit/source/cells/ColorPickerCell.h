#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

// A cell drawn as a rounded swatch in its text colour. A click on the
// swatch opens the colour panel on the associated colour well.
class ColorPickerCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Opens the colour panel for a well; the default shows the process's
    // colour dialog, which edits the well's "color" property.
    using ColorPanelOpener = std::function<void(QWidget *colorWell)>;

    explicit ColorPickerCell(QObject *parent = nullptr);

    void setColorWell(QWidget *well) { m_colorWell = well; }
    QWidget *colorWell() const { return m_colorWell; }
    void setColorPanelOpener(ColorPanelOpener opener) { m_openColorPanel = std::move(opener); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QColor swatchColor(const QStyleOptionViewItem &option, const QModelIndex &index);

private:
    QPointer<QWidget> m_colorWell;
    ColorPanelOpener m_openColorPanel;
};
