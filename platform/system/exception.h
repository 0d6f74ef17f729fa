// The exceptions that cross a handler: each carries the French message the error box shows.
#pragma once

#include <exception>
#include <QString>

class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    [[nodiscard]] const QString &message() const noexcept { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A settings write that could not be made.
class EIniFileException : public Exception
{
public:
    using Exception::Exception;
};

// A text that is not integer text where an integer was required.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// A file that could not be opened for reading.
class EFOpenError : public Exception
{
public:
    using Exception::Exception;
};

// A file that could not be created or written.
class EFCreateError : public Exception
{
public:
    using Exception::Exception;
};

// The clipboard could not be opened or refused the text.
class EClipboardException : public Exception
{
public:
    using Exception::Exception;
};

// The list cannot take more entries than it can address.
class EListCapacityError : public Exception
{
public:
    using Exception::Exception;
};
