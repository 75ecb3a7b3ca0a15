#pragma once

namespace mirvo {
class ObjectModel;
}

// The stored report definitions with their source accounts and categories,
// and their classes.
void qvtDeclareReportEntities(mirvo::ObjectModel &model);
void qvtRegisterReportClasses(mirvo::ObjectModel &model);
