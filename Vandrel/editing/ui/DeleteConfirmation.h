#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QString>

#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

namespace vandrel {

// "Delete “…”?" with the item's title (a task's display title) as the views
// show it, cut when long (shownText), or "Delete?".
QString deleteTitle(const std::optional<CalendarEvent> &item);
// What a delete removes, said under that question.
QString deleteMessage();

// The question asked before an item is deleted at Google, built but not
// shown. Its title is the text of the box, wrapped (inside a word too long
// for a line as well), so all of what deleteTitle gives is read. Cancel is the default and
// Escape's answer, so a stray Return never deletes; `confirmed` runs on a
// click on Delete or its mnemonic.
QMessageBox *makeDeleteConfirmation(const CalendarEvent &item, std::function<void()> confirmed, QWidget *parent);

} // namespace vandrel
