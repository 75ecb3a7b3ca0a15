#pragma once

class QWidget;
class QVTPendingTransactions;
struct QVTImportRuleQuestion;

// Asks the pending table's rule question as a sheet on `window` (an
// application-modal alert without one) and hands the answer back to
// `pending`: "Create Rule" or "Don't Create Rule", with the state of
// "Always create rules for me.". The payee comes from the file, so every
// text is plain text.
void qvtAskImportRuleQuestion(const QVTImportRuleQuestion &question, QVTPendingTransactions &pending, QWidget *window);
