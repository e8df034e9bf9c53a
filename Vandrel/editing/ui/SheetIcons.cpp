/*
 * Resolves the sheets' symbol names (such as "calendar" or "trash") to icons from the installed
 * freedesktop themes. Each symbol maps to a list of theme names, best first, and sometimes to a
 * style pixmap to fall back on. sheetIcon walks that list, trying each name's "-symbolic" form
 * before its plain form, then the style pixmap, and otherwise returns an empty icon.
 */
#include "Vandrel/editing/ui/SheetIcons.h"

#include "platform/IconTheme.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

#include <optional>

namespace vandrel {

namespace {

struct SymbolIcon {
    QStringList names;
    std::optional<QStyle::StandardPixmap> styleFallback;
};

const QHash<QString, SymbolIcon> &symbolIcons()
{
    // Built once, on the first call, and shared by every later lookup.
    static const QHash<QString, SymbolIcon> icons = {
        {"calendar", {{"x-office-calendar", "office-calendar", "view-calendar"}, QStyle::SP_FileDialogContentsView}},
        {"mappin.and.ellipse", {{"mark-location", "find-location", "location-services-active"}, std::nullopt}},
        {"calendar.badge.clock", {{"appointment-soon", "alarm", "x-office-calendar"}, std::nullopt}},
        {"checkmark.circle", {{"emblem-ok", "object-select", "emblem-default"}, QStyle::SP_DialogApplyButton}},
        {"arrow.up.forward.app", {{"external-link", "window-new", "go-jump"}, QStyle::SP_ArrowForward}},
        {"circle", {{"radio", "media-record"}, std::nullopt}},
        {"pencil", {{"document-edit", "edit"}, std::nullopt}},
        {"trash", {{"user-trash", "edit-delete"}, QStyle::SP_TrashIcon}},
        {"calendar.badge.plus", {{"appointment-new", "list-add"}, std::nullopt}},
        {"arrow.uturn.backward.circle", {{"edit-undo", "go-previous"}, QStyle::SP_ArrowBack}},
        {"plus", {{"list-add"}, std::nullopt}},
        {"minus", {{"list-remove"}, std::nullopt}},
    };
    return icons;
}

} // namespace

QStringList sheetIconNames(const QString &symbol)
{
    // A symbol missing from the table yields a default SymbolIcon, so the list is empty.
    return symbolIcons().value(symbol).names;
}

QIcon sheetIcon(const QString &symbol)
{
    // Runs on every call, before any theme is asked for a name.
    platform::useInstalledIconThemes();
    // An unknown symbol gives no names and no fallback, so neither the loop nor the fallback runs
    // and the result is the empty icon.
    const SymbolIcon icon = symbolIcons().value(symbol);
    for (const QString &name : icon.names) {
        // The one-colour form first, in the palette's text colour.
        if (const QString symbolic = name + QStringLiteral("-symbolic"); QIcon::hasThemeIcon(symbolic))
            return platform::symbolicIcon(symbolic);
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    // Only some symbols have one: "pencil", whose names no theme holds, ends up with the empty
    // icon, while "trash" gets the style's trash icon.
    if (icon.styleFallback)
        return QApplication::style()->standardIcon(*icon.styleFallback);
    return {};
}

} // namespace vandrel
