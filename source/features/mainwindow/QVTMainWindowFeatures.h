#pragma once

// Registers what the document's windows take from the features: the source
// list, each row kind's content view, the main window's sheets and the
// document's own sheets. Runs once when the application starts; registering
// again replaces the same entries.
void qvtRegisterMainWindowFeatures();

class NewItemController;
class QVTMainAccountsWindowController;

// Runs a new-item sheet (group, smart account, simple account) on the main
// window; what it made is selected and, for an account, saved.
void qvtRunNewItemSheet(QVTMainAccountsWindowController *window, NewItemController *sheet);
