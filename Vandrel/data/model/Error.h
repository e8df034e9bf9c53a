#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vandrel {

// Base of every error the data layer throws. describe() is the textual form
// printed after a log prefix; it never holds a secret.
class Error : public std::exception
{
public:
    virtual QString describe() const = 0;
    const char *what() const noexcept override
    {
        m_what = describe().toUtf8();
        return m_what.constData();
    }

private:
    mutable QByteArray m_what;
};

// A body, file or record that does not have the expected shape.
class DecodeError : public Error
{
public:
    DecodeError(QString where, QString reason)
        : m_where(std::move(where)), m_reason(std::move(reason))
    {
    }
    QString where() const { return m_where; }
    QString reason() const { return m_reason; }
    QString describe() const override { return QStringLiteral("decode(%1: %2)").arg(m_where, m_reason); }

private:
    QString m_where;
    QString m_reason;
};

// The textual form of any failure, for a log line: describe() of our own
// errors, what() of any other.
inline QString describe(const std::exception &failure)
{
    if (const auto *error = dynamic_cast<const Error *>(&failure))
        return error->describe();
    return QString::fromUtf8(failure.what());
}

} // namespace vandrel
