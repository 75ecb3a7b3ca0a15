#pragma once

#include "Graphic.h"

#include <QImage>

// A picture the user dropped onto the check, drawn scaled into its bounds.
class ImageGraphic : public Graphic
{
public:
    static constexpr auto kIdentifier = "customImageGraphic";

    // At (10, 10) in the image's size, identified as a custom picture.
    explicit ImageGraphic(const QImage &image);

    Kind kind() const override { return Kind::Image; }
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }

    QVariantMap attributes() const override;
    void setAttribute(const QString &key, const QVariant &value) override;
    void drawContent(QPainter &painter) const override;

private:
    QImage m_image;
};
