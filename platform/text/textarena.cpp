#include "textarena.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t kFirstUnits = 1u << 20;
// A buffer is made ready for writing ahead of what it holds, in steps that grow with what was
// copied: the kernel readies larger blocks at a lower cost per page.
constexpr std::size_t kFirstReadyStep = 16u << 10;
constexpr std::size_t kLargestReadyStep = 256u << 10;
} // namespace

TextArena::Place TextArena::copy(QStringView text)
{
    const auto length = std::size_t(text.size());
    bool newBuffer = false;
    if (!m_buffer || m_buffer->capacity() - m_buffer->size() < length) {
        const std::size_t previous = m_buffer ? m_buffer->capacity() : 0;
        m_buffer = std::make_shared<TextBuffer>(std::max({kFirstUnits, length, previous * 2}));
        m_ready = 0;
        newBuffer = true;
    }
    const std::size_t offset = m_buffer->size();
    if (offset + length > m_ready) {
        const std::size_t step = std::clamp(m_ready, kFirstReadyStep, kLargestReadyStep);
        const std::size_t ready = std::max(offset + length, m_ready + step);
        m_buffer->prepare(m_ready, ready - m_ready);
        m_ready = ready;
    }
    if (length)
        std::memcpy(m_buffer->data() + offset, text.utf16(), length * sizeof(char16_t));
    m_buffer->setSize(offset + length);
    return Place{offset, newBuffer};
}
