#pragma once

#include "predicate/Predicate.h"

#include <QString>
#include <QVariant>

// The comparison options of the name-equality predicate: case-insensitive
// (bit 1) together with bit 128, which evaluation does not otherwise read.
inline constexpr quint32 kQVTFStringEqualsPredicateOptions = 0x81;

// The name-equality predicate every lookup by name, full name, code or symbol
// uses: keyPath == value, direct modifier, options 0x81, whatever the flags
// say. Stored import rules compare its format text,
// `keyPath ==[c,128] "value"`, so the form must not change.
mirvo::Predicate qvtfStringEqualsPredicateWithKey(const QString &keyPath, bool caseInsensitive,
                                                  bool diacriticInsensitive, const QVariant &value);
