#pragma once

#include <map>
#include <string>

// Per-person indicators that the comprehensive match sets side by side.
namespace orvanel {

// Rajju name of a nakshatra index 0..26, e.g. "Sira (Head) Rajju".
std::string get_rajju(int nakshatra_idx);

// Ninth part (1..9) of its sign in which a longitude stands.
int get_navamsa(double longitude);

// "Yes" when Mars stands in house 1, 4, 7, 8 or 12 from the Moon or the
// Ascendant, else "No".
std::string check_mangal_dosha(const std::map<std::string, double>& positions);

struct JaiminiKarakas {
  std::string AK;  // Atmakaraka: highest degree within its sign
  std::string DK;  // Darakaraka: lowest
};

JaiminiKarakas get_jaimini_karakas(const std::map<std::string, double>& positions);

}  // namespace orvanel
