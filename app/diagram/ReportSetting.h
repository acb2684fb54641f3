#pragma once

// Keeps the report settings RS consistent: paper style, content items and page areas.

#include <QString>

#include <cstdint>

namespace vellumora {

// Start-up: raises an application error naming the file, the section, the key and the value of
// a paper style of [ReportSize] that does not read (a paper-size or orientation code that is no
// number or that the printer does not know), or of a paper style or date format of [DateTime] that
// a document, saved in Shift_JIS, could not hold.
void ReportIniCheck();

// Resolves the paper style through the ini [ReportSize] entries, rebuilds the 13 content items
// and recomputes the page, print and report sizes from the printer.
void ReportSettingApply();
void ReportDescriptionAdd(const QString& description, std::int16_t category1, std::int16_t category2, bool perPage);
// Sets the printer's paper and orientation and recomputes the six derived sizes; without a known
// paper and orientation nothing changes.
void ReportAreaCalc();

} // namespace vellumora
