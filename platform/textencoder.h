// Encodes list entries, each followed by CR LF, into the bytes of a save's encoding, gathering
// them until the caller takes them.
#pragma once

#include "textencoding.h"

#include <QByteArrayView>
#include <QStringEncoder>
#include <QStringView>
#include <vector>

class TextEncoder
{
public:
    explicit TextEncoder(TextEncoding encoding);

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
    std::vector<char> m_bytes;
    qsizetype m_size = 0;
};
