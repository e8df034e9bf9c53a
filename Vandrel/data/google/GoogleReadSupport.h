#pragma once

// Pieces the Google read operations share; not for use outside them.

#include "Vandrel/data/google/CalendarService.h"
#include "Vandrel/data/google/GoogleEndpoints.h"
#include "Vandrel/data/google/GoogleRead.h"
#include "Vandrel/data/model/Error.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <QCoroTask>

namespace vandrel::CalendarService::detail {

using QueryItems = QList<QPair<QString, QString>>;

// Every value fully percent-encoded, so that "+", "&" or "=" in a page token
// reach Google as they are.
inline QUrlQuery encodedQuery(const QueryItems &items)
{
    QUrlQuery query;
    for (const auto &[name, value] : items)
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return query;
}

// The pages of one list request: the first, then one more for each
// "nextPageToken" (put last in the query), at most maxPages in all.
template<typename Page>
QCoro::Task<QList<Page>> fetchPages(QString encodedPath, QueryItems query, QString token)
{
    QList<Page> pages;
    std::optional<QString> next;
    do {
        QueryItems items = query;
        if (next)
            items.append({QStringLiteral("pageToken"), *next});
        const QUrl url = GoogleEndpoints::current().api(encodedPath, encodedQuery(items));
        Page page = co_await get(url, token, &Page::decode);
        next = page.nextPageToken;
        pages.append(std::move(page));
    } while (next && pages.size() < maxPages);
    co_return pages;
}

} // namespace vandrel::CalendarService::detail
