#include "sky/moon_position.h"

#include <cmath>
#include <cstddef>

#include "constants/model_constants.h"
#include "sky/pseudo_satellite.h"
#include "sky/sky.h"
#include "tletrack.h"

namespace tletrack {

namespace sky {

namespace {
constexpr double degree = model::kDegree;
using model::kPi;
using model::xkmper;
// The mean obliquity of J2000, held fixed: the series' longitude is turned
// to the equator with it rather than with the obliquity of date.
constexpr double epsilon = 0.4090928040284034;

// coefficient x trig(D*D + M*M + MP*M' + F*F) x e^power.
struct LunarTerm {
  double coefficient;
  int D, M, MP, F;
  int power_of_e;
};

// Longitude, sine terms, degrees.
constexpr LunarTerm kLongitudeTerms[] = {
    {6.28875, 0, 0, 1, 0, 0},    {1.274018, 2, 0, -1, 0, 0},  {0.658309, 2, 0, 0, 0, 0},
    {0.213616, 0, 0, 2, 0, 0},   {-0.185596, 0, 1, 0, 0, 1},  {-0.114336, 0, 0, 0, 2, 0},
    {0.058793, 2, 0, -2, 0, 0},  {0.057212, 2, -1, -1, 0, 1}, {0.05332, 2, 0, 1, 0, 0},
    {0.045874, 2, -1, 0, 0, 1},  {0.041024, 0, -1, 1, 0, 1},  {-0.034718, 1, 0, 0, 0, 0},
    {-0.030465, 0, 1, 1, 0, 1},  {0.015326, 2, 0, 0, -2, 0},  {-0.012528, 0, 0, 1, 2, 0},
    {-0.01098, 0, 0, -1, 2, 0},  {0.010674, 4, 0, -1, 0, 0},  {0.010034, 0, 0, 3, 0, 0},
    {0.008548, 4, 0, -2, 0, 0},  {-0.00791, 2, 1, -1, 0, 1},  {-0.006783, 2, 1, 0, 0, 1},
    {0.005162, -1, 0, 1, 0, 0},  {0.005, 1, 1, 0, 0, 1},      {0.004049, 2, -1, 1, 0, 1},
    {0.003996, 2, 0, 2, 0, 0},   {0.003862, 4, 0, 0, 0, 0},   {0.003665, 2, 0, -3, 0, 0},
    {0.002695, 0, -1, 2, 0, 1},  {0.002602, -2, 0, 1, -2, 0}, {0.002396, 2, -1, -2, 0, 1},
    {-0.002349, 1, 0, 1, 0, 0},  {0.002249, 2, -2, 0, 0, 2},  {-0.002125, 0, 1, 2, 0, 1},
    {-0.002079, 0, 2, 0, 0, 2},  {0.002059, 2, -2, -1, 0, 2}, {-0.001773, 2, 0, 1, -2, 0},
    {-0.001595, 2, 0, 0, 2, 0},  {0.00122, 4, -1, -1, 0, 1},  {-0.00111, 0, 0, 2, 2, 0},
    {0.000892, -3, 0, 1, 0, 0},  {-0.000811, 2, 1, 1, 0, 1},  {0.000761, 4, -1, -2, 0, 1},
    {0.000717, 0, -2, 1, 0, 2},  {0.000704, -2, -2, 1, 0, 2}, {0.000693, 2, 1, -2, 0, 1},
    {0.000598, 2, -1, 0, -2, 1}, {0.00055, 4, 0, 1, 0, 0},    {0.000538, 0, 0, 4, 0, 0},
    {0.000521, 4, -1, 0, 0, 1},  {0.000486, -1, 0, 2, 0, 0},
};
// Latitude, sine terms, degrees.
constexpr LunarTerm kLatitudeTerms[] = {
    {5.128189, 0, 0, 0, 1, 0},   {0.280606, 0, 0, 1, 1, 0},    {0.277693, 0, 0, 1, -1, 0},
    {0.173238, 2, 0, 0, -1, 0},  {0.055413, 2, 0, -1, 1, 0},   {0.046272, 2, 0, -1, -1, 0},
    {0.032573, 2, 0, 0, 1, 0},   {0.017198, 0, 0, 2, 1, 0},    {0.009267, 2, 0, 1, -1, 0},
    {0.008823, 0, 0, 2, -1, 0},  {0.008247, 2, -1, 0, -1, 1},  {0.004323, 2, 0, -2, -1, 0},
    {0.0042, 2, 0, 1, 1, 0},     {0.003372, -2, -1, 0, 1, 1},  {0.002472, 2, -1, -1, 1, 1},
    {0.002222, 2, -1, 0, 1, 1},  {0.002072, 2, -1, -1, -1, 1}, {0.001877, 0, -1, 1, 1, 1},
    {0.001828, 4, 0, -1, -1, 0}, {-0.001803, 0, 1, 0, 1, 1},   {-0.00175, 0, 0, 0, 3, 0},
    {0.00157, 0, -1, 1, -1, 1},  {-0.001487, 1, 0, 0, 1, 0},   {-0.001481, 0, 1, 1, 1, 1},
    {0.001417, 0, -1, -1, 1, 1}, {0.00135, 0, -1, 0, 1, 1},    {0.00133, -1, 0, 0, 1, 0},
    {0.001106, 0, 0, 3, 1, 0},   {0.00102, 4, 0, 0, -1, 0},    {0.000833, 4, 0, -1, 1, 0},
    {0.000781, 0, 0, 1, -3, 0},  {0.00067, 4, 0, -2, 1, 0},    {0.000606, 2, 0, 0, -3, 0},
    {0.000597, 2, 0, 2, -1, 0},  {0.000492, 2, -1, 1, -1, 1},  {0.00045, -2, 0, 2, -1, 0},
    {0.000439, 0, 0, 3, -1, 0},  {0.000423, 2, 0, 2, 1, 0},    {0.000422, 2, 0, -3, -1, 0},
    {-0.000367, 2, 1, -1, 1, 1}, {-0.000353, 2, 1, 0, 1, 1},   {0.000331, 4, 0, 0, 1, 0},
    {0.000317, 2, -1, 1, 1, 1},  {0.000306, 2, -2, 0, -1, 2},  {-0.000283, 0, 0, 1, 3, 0},
};
// Parallax, cosine terms, degrees.
constexpr LunarTerm kParallaxTerms[] = {
    {0.051818, 0, 0, 1, 0, 0},   {0.009531, 2, 0, -1, 0, 0},  {0.007843, 2, 0, 0, 0, 0},
    {0.002824, 0, 0, 2, 0, 0},   {0.000857, 2, 0, 1, 0, 0},   {0.000533, 2, -1, 0, 0, 1},
    {0.000401, 2, -1, -1, 0, 1}, {0.00032, 0, -1, 1, 0, 1},   {-0.000271, 1, 0, 0, 0, 0},
    {-0.000264, 0, 1, 1, 0, 1},  {-0.000198, 0, 0, -1, 2, 0}, {0.000173, 0, 0, 3, 0, 0},
    {0.000167, 4, 0, -1, 0, 0},  {-0.000111, 0, 1, 0, 0, 1},  {0.000103, 4, 0, -2, 0, 0},
    {-0.000084, -2, 0, 2, 0, 0}, {-0.000083, 2, 1, 0, 0, 1},  {0.000079, 2, 0, 2, 0, 0},
    {0.000072, 4, 0, 0, 0, 0},   {0.000064, 2, -1, 1, 0, 1},  {-0.000063, 2, 1, -1, 0, 1},
    {0.000041, 1, 1, 0, 0, 1},   {0.000035, 0, -1, 2, 0, 1},  {-0.000033, -2, 0, 3, 0, 0},
    {-0.00003, 1, 0, 1, 0, 0},   {-0.000029, -2, 0, 0, 2, 0}, {-0.000029, 0, 1, 2, 0, 1},
    {0.000026, 2, -2, 0, 0, 2},  {-0.000023, -2, 0, 1, 2, 0}, {0.000019, 4, -1, -1, 0, 1},
};

struct Arguments {
  double D, M, MP, F;  // radians
  double e;
};

// Summed in the order of the table: the order of summation is part of the
// result at the last digits.
template <std::size_t N, typename Trig>
double SumOfTerms(const LunarTerm (&terms)[N], const Arguments& a, Trig trig) {
  double sum = 0.0;
  for (const LunarTerm& term : terms) {
    double value =
        term.coefficient * trig(term.D * a.D + term.M * a.M + term.MP * a.MP + term.F * a.F);
    for (int i = 0; i < term.power_of_e; ++i) value *= a.e;
    sum += value;
  }
  return sum;
}

double SineOf(double x) { return std::sin(x); }
double CosineOf(double x) { return std::cos(x); }
}  // namespace

MoonPlace MoonPlaceAt(double T) {
  const double T2 = T * T;
  const double T3 = T2 * T;

  double LP = 270.434164 + 481267.8831 * T - 0.001133 * T2 + 0.0000019 * T3;
  double M = 358.475833 + 35999.0498 * T - 0.00015 * T2 - 0.0000033 * T3;
  double MP = 296.104608 + 477198.8491 * T + 0.009192 * T2 + 0.0000144 * T3;
  double D = 350.737486 + 445267.1142 * T - 0.001436 * T2 + 0.0000019 * T3;
  double F = 11.250889 + 483202.0251 * T - 0.003211 * T2 - 0.0000003 * T3;
  const double omega = 259.183275 - 1934.142 * T + 0.002078 * T2 + 0.0000022 * T3;

  // Additive corrections to the fundamental arguments.
  double temp = std::sin((51.2 + 20.2 * T) * degree);
  LP += 0.000233 * temp;
  M -= 0.001778 * temp;
  MP += 0.000817 * temp;
  D += 0.002011 * temp;
  temp = 0.003964 * std::sin((346.56 + 132.87 * T - 0.0091731 * T2) * degree);
  LP += temp;
  MP += temp;
  D += temp;
  F += temp;
  temp = std::sin(omega * degree);
  LP += 0.001964 * temp;
  MP += 0.002541 * temp;
  D += 0.001964 * temp;
  F -= 0.024691 * temp;
  F -= 0.004328 * std::sin((omega + 275.05 - 2.3 * T) * degree);

  LP = std::fmod(LP, 360.0);
  MP = std::fmod(MP, 360.0);
  M = std::fmod(M, 360.0);
  D = std::fmod(D, 360.0);
  F = std::fmod(F, 360.0);

  Arguments a{};
  a.MP = MP * degree;
  a.M = M * degree;
  a.D = D * degree;
  a.F = F * degree;
  // Terms in the Sun's anomaly shrink with the Earth's orbital eccentricity.
  a.e = 1 - 0.002495 * T - 0.00000752 * T2;

  MoonPlace place{};
  place.LP = LP;
  place.lambda = LP + SumOfTerms(kLongitudeTerms, a, SineOf);
  const double B = SumOfTerms(kLatitudeTerms, a, SineOf);
  const double omega1 = 0.0004664 * std::cos(omega * degree);
  const double omega2 = 0.0000754 * std::cos((omega + 275.05 - 2.3 * T) * degree);
  place.beta = B * (1 - omega1 - omega2);
  const double beta = place.beta * degree;
  const double lambda = place.lambda * degree;

  place.paralax = 0.950724 + SumOfTerms(kParallaxTerms, a, CosineOf);
  place.alt = xkmper / std::sin(place.paralax / 180.0 * kPi);

  place.alpha = std::atan2(
      std::cos(epsilon) * std::sin(lambda) - std::sin(epsilon) * std::tan(beta), std::cos(lambda));
  place.delta = std::asin(std::sin(beta) * std::cos(epsilon) +
                          std::cos(beta) * std::sin(epsilon) * std::sin(lambda));
  return place;
}

}  // namespace sky

void luna(ZvSatelliteData* Keps) {
  const sky::MoonPlace place = sky::MoonPlaceAt(sky::CenturiesSince1900(Keps->TimeT));
  Keps->alt = place.alt;
  Keps->x = Keps->alt * std::cos(place.delta) * std::cos(place.alpha);
  Keps->y = Keps->alt * std::cos(place.delta) * std::sin(place.alpha);
  Keps->z = Keps->alt * std::sin(place.delta);
  sky::StampPseudoSatellite(Keps, "Moon");
  globe(Keps);
}

}  // namespace tletrack
