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

// The same with the boy's gana the row, as the tables that are not symmetric
// give it: a Deva boy gets 6 with a Manushya girl, a Manushya boy 5 with a Deva.
inline constexpr std::array<std::array<int, 3>, 3> GANA_POINTS_BOY_ROW = {{
    {6, 6, 0},
    {5, 6, 0},
    {1, 0, 6},
}};

// Nadi by nakshatra as Orvanel 0.1 had it: Magha to Jyeshtha repeat the
// first nine stars' pattern instead of continuing the zigzag.
inline constexpr std::array<int, 27> ORVANEL_0_1_NADI = {0, 1, 2, 2, 1, 0, 0, 1, 2, 0, 1, 2, 2, 1,
                                                         0, 0, 1, 2, 0, 1, 2, 2, 1, 0, 0, 1, 2};

// Rajju groups (0 Pada .. 4 Sira) repeated from Ashwini: the classical cycle
// is nine long; Orvanel 0.1's was ten long with Sira twice.
inline constexpr std::array<int, 9> RAJJU_CYCLE = {0, 1, 2, 3, 4, 3, 2, 1, 0};
inline constexpr std::array<int, 10> ORVANEL_0_1_RAJJU_CYCLE = {0, 1, 2, 3, 4, 4, 3, 2, 1, 0};

}  // namespace orvanel
