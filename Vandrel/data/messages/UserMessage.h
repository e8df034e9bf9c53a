#pragma once

#include <QString>

#include <exception>

namespace vandrel {

// The one sentence the student sees for a failure. The body of an HTTP error
// is never part of it.
QString userMessage(const std::exception &error);
QString userMessage(const std::exception_ptr &error);

// Where no Secret Service answers: what to start before signing in. The
// main window and Settings say it in the same words.
QString noKeyringMessage();

} // namespace vandrel
