#include "QVTReportTable.h"

QVTReportTable::QVTReportTable(QString objectId) : QVTReportObject(std::move(objectId)) {}

QVTReportTable::~QVTReportTable() = default;
