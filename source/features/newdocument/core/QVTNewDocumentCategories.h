#pragma once

class QVTAccountsPackage;

// The starter category trees a new document may get; each answers how many
// categories it inserted (names already taken are left as they are).
int qvtSetupDefaultHomeCategories(QVTAccountsPackage &package);
int qvtSetupDefaultBusinessCategories(QVTAccountsPackage &package);
