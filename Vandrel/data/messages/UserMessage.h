#pragma once

#include <QString>

#include <exception>

namespace vandrel {

// The one sentence the student sees for a failure. The body of an HTTP error
// is never part of it.
QString userMessage(const std::exception &error);
QString userMessage(const std::exception_ptr &error);

} // namespace vandrel
