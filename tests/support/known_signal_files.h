#pragma once

#include <cstdint>

namespace quorvel {

// CRC-32s of the files the status keys write with the panel's start-up entries: towards
// the control centre, towards the vehicle, and with the location follow-up of key code
// "3C". Any change that moves a single sample of them shows.
struct StatusKeyFiles {
    int key;
    std::uint32_t toControlCentre;
    std::uint32_t toVehicle;
    std::uint32_t followUp3C;
};

inline constexpr std::uint32_t kStatusFileBytes = 2543;
inline constexpr std::uint32_t kFollowUpFileBytes = 4307;

inline constexpr StatusKeyFiles kStatusKeyFiles[16] = {
    {0x0, 0xFEEB630D, 0x2C9B7C05, 0xF27E3158}, {0x1, 0xD92969A5, 0x0B5976AD, 0x96A1A342},
    {0x2, 0x22C20B41, 0xF0B21449, 0x181739FF}, {0x3, 0x050001E9, 0xD7701EE1, 0x7CC8ABE5},
    {0x4, 0x8F9EA467, 0x5DEEBB6F, 0xEC4DE9B1}, {0x5, 0xA85CAECF, 0x7A2CB1C7, 0x88927BAB},
    {0x6, 0x53B7CC2B, 0x81C7D323, 0x0624E116}, {0x7, 0x7475C683, 0xA605D98B, 0x62FB730C},
    {0x8, 0xC6FCFFCA, 0x148CE0C2, 0x01D8718B}, {0x9, 0xE13EF562, 0x334EEA6A, 0x6507E391},
    {0xA, 0x1AD59786, 0xC8A5888E, 0xEBB1792C}, {0xB, 0x3D179D2E, 0xEF678226, 0x8F6EEB36},
    {0xC, 0xB78938A0, 0x65F927A8, 0x1FEBA962}, {0xD, 0x904B3208, 0x423B2D00, 0x7B343B78},
    {0xE, 0x6BA050EC, 0xB9D04FE4, 0xF582A1C5}, {0xF, 0x4C625A44, 0x9E12454C, 0x915D33DF},
};

}  // namespace quorvel
