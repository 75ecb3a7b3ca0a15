#pragma once

#include "compression/QVTFileCompress.h"

// Unpacks the zip archive at `sourcePath` into the folder `destinationPath`
// by running /usr/bin/unzip there. Entries never land outside that folder
// (the tool drops "../" and leading "/"), files already there are kept
// (the run then fails), and the archive is read by its exact name.
class QVTFileUncompress : public QVTFileCompress
{
public:
    using QVTFileCompress::QVTFileCompress;

    void uncompress();
};
