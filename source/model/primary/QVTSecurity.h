#pragma once

#include "primary/QVTModelObject.h"

// A stock, fund or bond that investment accounts hold shares of.
class QVTSecurity : public QVTModelObject
{
public:
    QString name() const { return stringValue(QStringLiteral("name")); }
    QString symbol() const { return stringValue(QStringLiteral("symbol")); }
};
