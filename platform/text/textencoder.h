// Encodes list entries, each followed by CR LF, into the bytes of a save's encoding, gathering
// them until the caller takes them.
#pragma once

#include "textencoding.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>
#include <vector>

class TextEncoder
{
public:
    explicit TextEncoder(TextEncoding encoding);

    // Whether the bytes of `entry` read back as exactly its code units, as a load of the saved file
    // reads them: UTF-16 holds any code unit, UTF-8 every character but a stray surrogate, and an
    // ANSI code set the characters it has a byte sequence of its own for. Entries hold no CR, LF
    // or NUL.
    [[nodiscard]] bool holds(QStringView entry);
    // Appends the bytes of `entry` and CR LF.
    void appendLine(QStringView entry);
    void appendBytes(QByteArrayView bytes);
    // The bytes gathered since the last clear().
    [[nodiscard]] QByteArrayView bytes() const noexcept { return QByteArrayView(m_bytes.data(), m_size); }
    void clear() noexcept { m_size = 0; }

private:
    enum class Form
    {
        Utf8,
        Utf16LE,
        Utf16BE,
        SingleByte,
        Other
    };

    // Room for `size` more bytes; gives where they go.
    char *room(qsizetype size);
    void appendUtf8(QStringView text);
    void appendUtf16(QStringView text);
    bool appendSingleBytes(QStringView text);

    Form m_form;
    QStringEncoder m_encoder; // the code page's own conversion, where no faster form applies
    // For holds() in a multi-byte code set: each entry through both conversions, alone.
    QStringEncoder m_entryEncoder;
    QStringDecoder m_entryDecoder;
    std::vector<char> m_bytes;
    qsizetype m_size = 0;
};
