#pragma once

#include <array>

#include "res/resource.h"

namespace quorvel::ui {

// The sixteen status keys: each sends its fixed FMS status whatever it reads. The labels
// toward the vehicle are the characters of the FMS command statuses as the radios show
// them; "C" and "c", "H" and "h", "U" and "u" are different keys.
struct StatusKey {
    int controlId;
    int status;
    const char* labelToControlCentre;
    const char* labelToVehicle;
};

inline constexpr std::array<StatusKey, 16> kStatusKeys = {{
    {IDC_STATUS_0, 0, "0", "--"},
    {IDC_STATUS_1, 1, "1", "A"},
    {IDC_STATUS_2, 2, "2", "E"},
    {IDC_STATUS_3, 3, "3", "C"},
    {IDC_STATUS_4, 4, "4", "F"},
    {IDC_STATUS_5, 5, "5", "H"},
    {IDC_STATUS_6, 6, "6", "J"},
    {IDC_STATUS_7, 7, "7", "L"},
    {IDC_STATUS_8, 8, "8", "P"},
    {IDC_STATUS_9, 9, "9", "U"},
    {IDC_STATUS_A, 10, "A", "c"},
    {IDC_STATUS_B, 11, "B", "d"},
    {IDC_STATUS_C, 12, "C", "h"},
    {IDC_STATUS_D, 13, "D", "o"},
    {IDC_STATUS_E, 14, "E", "u"},
    {IDC_STATUS_F, 15, "F", "--"},
}};

inline constexpr char kDirectionToControlCentre[] = "zur Leitstelle";
inline constexpr char kDirectionToVehicle[] = "zum Fahrzeug";

}  // namespace quorvel::ui
