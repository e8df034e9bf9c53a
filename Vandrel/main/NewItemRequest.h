#pragma once

#include <QDateTime>
#include <QUuid>

namespace vandrel {

// The request to open the editor for a new item on `day`; a fresh `id` for
// every request, so that asking twice opens it twice.
struct NewItemRequest {
    QUuid id;
    QDateTime day;

    friend bool operator==(const NewItemRequest &, const NewItemRequest &) = default;
};

} // namespace vandrel
