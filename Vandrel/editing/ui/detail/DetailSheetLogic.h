#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QString>
#include <QUrl>

#include <optional>

// What the item detail sheet shows and offers, as plain values the dialog
// paints and the tests read without a window.
namespace vandrel::detail {

// The Google web domain whose hosts (it or a subdomain) get the account added.
inline constexpr char googleWebDomain[] = "google.com";

// "Monday, Mar 3 · 09:00 – 10:15", "Monday, Mar 3 · All day",
// "Due Monday, Mar 3" or "Due Monday, Mar 3 at 14:30" (a Google Task).
QString whenText(const CalendarEvent &item);

// The item's web link, with "authuser" set to `accountEmail` on an https
// link of the Google web domain that names no account yet. None when the
// item has no link or it does not parse.
std::optional<QUrl> googleLink(const CalendarEvent &item, const std::optional<QString> &accountEmail);

// Whether the student may change the primary calendar and Google Tasks; an
// absent answer counts as granted.
struct DetailScopes {
    std::optional<bool> calendarEvents;
    std::optional<bool> tasks;
};

struct DetailButton {
    bool shown = false;
    bool enabled = false;
    QString label;
    QString symbol;
};

// The foot of the sheet: which buttons show, which are enabled, the hints.
struct DetailActions {
    bool present = false;
    DetailButton open;
    DetailButton edit;
    DetailButton remove;
    DetailButton convert;
    DetailButton toggleDone;
    bool toggleShowsProgress = false;
    QString convertHint;
    QString changeHint;
    QString toggleHint;
};

bool canToggleDone(const CalendarEvent &item);
bool canConvert(const CalendarEvent &item, const DetailScopes &scopes);

DetailActions detailActions(const CalendarEvent &item, const std::optional<QUrl> &link, const DetailScopes &scopes,
                            bool working);

} // namespace vandrel::detail
