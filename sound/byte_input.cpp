#include "sound/byte_input.h"

namespace quorvel::sound {

std::size_t ReadFully(ByteInput& input, std::span<std::uint8_t> bytes) {
    std::size_t total = 0;
    while (total < bytes.size()) {
        const std::size_t got = input.Read(bytes.subspan(total));
        if (got == 0) break;
        total += got;
    }
    return total;
}

}  // namespace quorvel::sound
