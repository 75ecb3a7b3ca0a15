#pragma once

#include <QString>
#include <QVariantMap>

// The font of the machine-readable bank line. The application ships its own
// E-13B font, GnuMICR.ttf, drawn on the E-13B grid (digits, transit "a",
// amount "b", on-us "c", dash "d").
class QVTMicrFont
{
public:
    // The resource path of the shipped font.
    static QString bundledFontPath();
    // The MICR font at 12 points in black; computed once per process. The
    // user defaults "useFontInBundle" (set to YES when missing) and
    // "MICRFontPath" (set to the shipped font when missing) choose the file;
    // a file that does not load falls back to the shipped font (logged).
    // Empty when no font can be had: the texts then draw in the default font.
    static const QVariantMap &micrFontAttributes();
    // Forgets the computed attributes, so that the next call reads the defaults again.
    static void resetForTesting();
};
