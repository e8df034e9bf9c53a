#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace vandrel {

class EditorState;

// The one Google request a save sends: an insert into the primary calendar,
// or a partial update of the edited item (an occurrence alone).
struct SaveRequest {
    bool create = true;
    QString eventId; // the edited item; empty when creating
    QJsonObject body;
};

// The request for the editor's values as they are now.
SaveRequest saveRequest(const EditorState &state);

// What the student reads after a failed save, and the console line, if any.
struct SaveFailure {
    QString sentence;
    std::optional<QString> logLine;
};
SaveFailure saveFailure(const std::exception_ptr &error);

// Awaited with the saved item's identifier before the sheet closes.
using OnSaved = std::function<QCoro::Task<>(QString eventId)>;

// Saves the editor's values as they are when it starts. It outlives its
// sheet: after a Cancel the request still completes and `onSaved` still runs,
// but a state that is gone is not touched; a quit waits for both. On failure the values stay and
// `onSaved` is not called.
QCoro::Task<> saveEditor(QPointer<EditorState> state, OnSaved onSaved);

} // namespace vandrel
