#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

// The kit's gallery: every class of the kit shown with sample values in one
// picture, so a person can look at them side by side. Each sample file
// registers its widgets with a file-scope `KitGallerySample`; the gallery
// test lays them out in a grid and grabs it.
struct KitGalleryEntry
{
    QString title;
    std::function<std::unique_ptr<QWidget>()> make;
};

class KitGallery
{
public:
    static std::vector<KitGalleryEntry> &entries();
    static void add(QString title, std::function<std::unique_ptr<QWidget>()> make);
};

struct KitGallerySample
{
    KitGallerySample(QString title, std::function<std::unique_ptr<QWidget>()> make)
    {
        KitGallery::add(std::move(title), std::move(make));
    }
};
