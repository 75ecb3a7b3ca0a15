#pragma once

namespace mirvo {
class ObjectModel;
}

// The stored entities of transaction templates and their match templates
// (schedules, import rules, memorized payees), and their classes.
void qvtDeclareTransactionTemplateEntities(mirvo::ObjectModel &model);
void qvtRegisterTransactionTemplateClasses(mirvo::ObjectModel &model);
