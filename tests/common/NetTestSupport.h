#pragma once

// Helpers for driving the Google client's coroutines in tests and for
// watching everything the process prints.

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <variant>

namespace nettest {

template<typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

// QCoro::waitFor of this QCoro hangs on an exception; keep it instead.
template<typename T>
QCoro::Task<Outcome<T>> captured(QCoro::Task<T> task)
{
    try {
        T value = co_await std::move(task);
        co_return Outcome<T>{std::move(value), nullptr};
    } catch (...) {
        co_return Outcome<T>{std::nullopt, std::current_exception()};
    }
}

// The same for a task without a result.
inline QCoro::Task<Outcome<std::monostate>> captured(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
        co_return Outcome<std::monostate>{std::monostate{}, nullptr};
    } catch (...) {
        co_return Outcome<std::monostate>{std::nullopt, std::current_exception()};
    }
}

template<typename T>
Outcome<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(captured(std::move(task)));
}

inline Outcome<std::monostate> run(QCoro::Task<> task)
{
    return QCoro::waitFor(captured(std::move(task)));
}

// The error as E, when it is one.
template<typename E>
std::optional<E> errorAs(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &caught) {
        return caught;
    } catch (...) {
    }
    return std::nullopt;
}

// Collects every message of Qt's logging and everything written to the
// standard output and error streams while it is capturing. Captured output is
// passed on to the real streams when the capture ends.
class LogCapture
{
public:
    // Installs the message handler for the rest of the process.
    static void installMessageHandler();
    // Starts or ends one stretch of capturing stdout and stderr.
    void begin();
    void end();

    // Everything seen so far: log messages and printed lines.
    static QStringList lines();
    // The lines from the `first` on that start with `prefix`.
    static QStringList linesSince(qsizetype first, const QString &prefix);

private:
    int m_savedOut = -1;
    int m_savedErr = -1;
    int m_file = -1;
};

} // namespace nettest
