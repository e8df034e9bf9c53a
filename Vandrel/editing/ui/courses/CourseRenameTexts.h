#pragma once

#include "Vandrel/editing/CourseRenamer.h"

#include <QString>

// The rename sheet's texts, apart from its widgets.
namespace vandrel::courserename {

QString heading(const Course &old, const Course &updated);
// "Renamed 3 events." / "Renamed 1 event."
QString doneText(int count);
QString nothingFoundText(const QString &oldCode);
// The primary button while the list is up: "Rename 4".
QString renameButtonText(int count);
// "Mon, Sep 8 · was “HIST200 Lecture”"
QString rowDetail(const CourseRenamer::Change &change);
// "Couldn't rename events: " with the error; after a failure part-way, how
// many were renamed and each chosen title that was not, with its date.
QString failedText(const QString &description);
QString failedText(const CourseRenamer::Report &report);

} // namespace vandrel::courserename
