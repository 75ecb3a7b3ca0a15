/*
 * Keeps the gallery's entries in a function-local static, built on first use, so file-scope
 * samples can register during start-up.
 */
#include "KitGallery.h"

#include <QWidget>

std::vector<KitGalleryEntry> &KitGallery::entries()
{
    static std::vector<KitGalleryEntry> registered;
    return registered;
}

void KitGallery::add(QString title, std::function<std::unique_ptr<QWidget>()> make)
{
    entries().push_back({std::move(title), std::move(make)});
}
