// Where copied text goes: one TextBuffer after the other, each at least twice the one before, so
// that millions of short copies cost no heap block of their own. Pages are made ready for writing
// a little ahead of the text (see PagedMemory).
#pragma once

#include "textbuffer.h"

#include <cstddef>
#include <memory>
#include <QStringView>

class TextArena
{
public:
    struct Place
    {
        std::size_t offset; // in buffer()
        bool newBuffer;     // the text went to a buffer of its own, now buffer()
    };

    // Copies the text after the text copied before, in the same buffer where it fits.
    Place copy(QStringView text);
    [[nodiscard]] const std::shared_ptr<TextBuffer> &buffer() const noexcept { return m_buffer; }

private:
    std::shared_ptr<TextBuffer> m_buffer;
    std::size_t m_ready = 0; // code units of the buffer made ready for writing
};
