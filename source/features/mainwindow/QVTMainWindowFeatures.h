#pragma once

// Registers what the document's windows take from the features: the source
// list, each row kind's content view, the main window's sheets and the
// document's own sheets. Runs once when the application starts; registering
// again replaces the same entries.
void qvtRegisterMainWindowFeatures();
