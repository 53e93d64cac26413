#pragma once

#include <array>

// Tables that only the koota rules read. Sign-indexed tables keep element 0
// unused so that a sign number 1..12 indexes them directly.
namespace orvanel {

// 1 Brahmin, 2 Kshatriya, 3 Vaishya, 4 Shudra; a lower number is the higher varna.
inline constexpr std::array<int, 13> SIGN_VARNA = {0, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1};

inline constexpr std::array<int, 13> SIGN_VASHYA_GROUP = {0, 0, 0, 1, 2, 3, 1, 1, 4, 0, 2, 1, 2};

// Row = boy's group, column = girl's group. Not symmetric.
inline constexpr std::array<std::array<double, 5>, 5> VASHYA_POINTS = {{
    {2, 1, 1, 0, 1},
    {1, 2, 0.5, 0, 1},
    {1, 1, 2, 1, 1},
    {0, 0, 1, 2, 0},
    {1, 1, 1, 0, 2},
}};

inline constexpr int YONI_COUNT = 14;

// Row = boy's yoni, column = girl's yoni.
inline constexpr std::array<std::array<int, YONI_COUNT>, YONI_COUNT> YONI_POINTS = {{
    {4, 2, 2, 3, 2, 2, 2, 1, 0, 1, 3, 3, 2, 1},
    {2, 4, 3, 3, 2, 2, 2, 2, 3, 1, 2, 3, 2, 0},
    {2, 3, 4, 2, 1, 2, 1, 3, 3, 1, 2, 0, 2, 1},
    {3, 3, 2, 4, 2, 1, 1, 1, 1, 2, 2, 2, 0, 2},
    {2, 2, 1, 2, 4, 2, 1, 2, 2, 1, 0, 2, 1, 1},
    {2, 2, 2, 1, 2, 4, 0, 2, 2, 1, 2, 3, 2, 1},
    {2, 2, 1, 1, 1, 0, 4, 2, 2, 2, 2, 2, 1, 2},
    {1, 2, 3, 1, 2, 2, 2, 4, 3, 0, 3, 2, 2, 1},
    {0, 3, 3, 1, 2, 2, 2, 3, 4, 1, 2, 2, 2, 1},
    {1, 1, 1, 2, 1, 1, 2, 0, 1, 4, 1, 1, 2, 1},
    {3, 2, 2, 2, 0, 2, 2, 3, 2, 1, 4, 2, 2, 1},
    {3, 3, 0, 2, 2, 3, 2, 2, 2, 1, 2, 4, 2, 1},
    {2, 2, 2, 0, 1, 2, 1, 2, 2, 2, 2, 2, 4, 2},
    {1, 0, 1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 2, 4},
}};

// Row = boy's gana, column = girl's gana (0 Deva, 1 Manushya, 2 Rakshasa).
inline constexpr std::array<std::array<int, 3>, 3> GANA_POINTS = {{
    {6, 5, 1},
    {5, 6, 0},
    {1, 0, 6},
}};

}  // namespace orvanel
