#pragma once

// Makes the main window's web-site rows open the bank browser: the view
// finds its site in the window's package by the row's address, offers the
// package's active accounts, and hands downloads to the document's import.
void qvtRegisterBankWebsiteContentView();
