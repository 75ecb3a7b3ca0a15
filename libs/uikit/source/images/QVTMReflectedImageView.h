#pragma once

#include "images/QVTMImageReflection.h"

#include <QImage>
#include <QWidget>

// An image standing on a faded, upside-down reflection of itself. The
// reflection is made lazily at the first drawing after an image is set;
// copying puts the image as it was set on the clipboard.
class QVTMReflectedImageView : public QWidget
{
    Q_OBJECT

public:
    explicit QVTMReflectedImageView(QWidget *parent = nullptr);

    // The image shown: as set until the next drawing, then the combined
    // picture.
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    // Sets the image shown without asking for a new reflection.
    void setImageDoNotMarkDirty(const QImage &image);

    double reflectionPosition() const { return QVTMLazyReflection::reflectionPosition; }
    bool updatedImage() const { return m_reflection.updatedImage(); }
    QVTMSizedImage reflectionImage() const { return m_reflection.reflectionImage(); }
    QImage originalImage() const { return m_reflection.originalImage(); }

    QSize sizeHint() const override { return QSize(130, 130); }

public Q_SLOTS:
    // Puts the image as set on the clipboard; without one nothing changes.
    void copy();
    void deleteImage();

protected:
    // The size the image is scaled to before its reflection is added; an
    // empty size keeps the image's own.
    virtual QSize reflectionFitSize() const { return QSize(); }

    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QImage m_image;
    QVTMLazyReflection m_reflection;
};
