#include <algorithm>

#include "sound/byte_input.h"

namespace quorvel::sound {

namespace {

class MemoryInput final : public ByteInput {
public:
    MemoryInput(std::vector<std::uint8_t> bytes, std::size_t piece)
        : m_bytes(std::move(bytes)), m_piece(std::max<std::size_t>(piece, 1)) {}

    using ByteInput::Read;
    // Never waits, so never gives up.
    std::size_t Read(std::span<std::uint8_t> out, const ReadDeadline&) override {
        const std::size_t count = std::min({out.size(), m_piece, m_bytes.size() - m_offset});
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_offset), count, out.begin());
        m_offset += count;
        return count;
    }

    std::string Error() const override { return {}; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_piece;
    std::size_t m_offset = 0;
};

}  // namespace

std::unique_ptr<ByteInput> OpenMemoryInput(std::vector<std::uint8_t> bytes, std::size_t piece) {
    return std::make_unique<MemoryInput>(std::move(bytes), piece);
}

}  // namespace quorvel::sound
