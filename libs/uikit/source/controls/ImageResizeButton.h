#pragma once

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPushButton>



// A button whose image shrinks with its height, can be blanked without
// touching the frame, and pops its menu up just below itself on a click.
class ImageResizeButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ImageResizeButton(QWidget *parent = nullptr);

    // The image shown now.
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    // Takes the shown image as the full-size one when it is at least 30
    // points wide, as a button set up from its layout does.
    void awakeFromLayout();

    QImage originalImage() const { return m_originalImage; }
    // A null image is ignored.
    void setOriginalImage(const QImage &image);

    void resetImage();
    // Only the height follows `frame` (in the parent's unflipped terms the
    // origin stays, so the bottom edge keeps its place); the image shrinks
    // by the same amounts, or shows at full size when the button grows.
    void setFrameByScalingImage(const QRect &frame);
    void hideImageWithoutChangingFrame();
    void showImageWithoutChangingFrame();

    QMenu *buttonMenu() const { return m_menu; }
    void setButtonMenu(QMenu *menu) { m_menu = menu; }
    // Where the menu opens: the left edge, 4 points below the bottom.
    QPoint menuPosition() const { return QPoint(0, height() + 4); }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    QImage m_originalImage;
    QPointer<QMenu> m_menu;
};
