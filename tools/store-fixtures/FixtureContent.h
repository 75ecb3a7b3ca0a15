#pragma once
// The content of a store fixture: a small household book that touches every
// kind of record the model stores, the same on every run.

#include "core/Error.h"

class QVTAccountsPackage;

// Fills the package, which must be new and empty apart from its transaction
// types, and leaves the saving to the caller.
bool writeFixtureContent(QVTAccountsPackage &package, mirvo::Error *error);
