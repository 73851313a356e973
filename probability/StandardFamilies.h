// The Uniform, Exponential and Normal families. The library's start-up
// makes one standard object of each (Uniform(0,1), Exponential(1),
// Normal(0,1)); the standard uniform supplies Beta's random draws.
#pragma once

#include "probability/GenericRV.h"

namespace zarnel {

// Uniform on [Min, Max].
class Uniform : public GenericRV {
 public:
  Uniform();
  // Base construction, Continuous, the exact functions PDF, Random, CDF,
  // InverseCDF, RawMoment and ConditionalRawMoment.
  void Init();
  // Refuses min >= max with a code-3 warning (object unchanged); otherwise
  // sets the range [min, max] and the name "Uniform(min,max)".
  void Initialize(double min, double max);

  double Random() override;
  double PDF(double x) override;
  double CDF(double x) override;
  double InverseCDF(double p) override;  // p * Range + Min, p unchecked
  // (Max^(n+1) - Min^(n+1)) / (Range (n+1)); for n <= -1 a code-12
  // warning and 0.
  double RawMoment(int power) override;
  // The same over [min, max]; 0 for an empty range; for n <= -1 a code-12
  // warning and 0.
  double ConditionalRawMoment(double min, double max, int power) override;
  void GetFreeParms(ParmList& list) override;
  void SetFreeParms(ParmList& list) override;

  double Min = 0;
  double Max = 0;
  double Range = 0;
};

// Exponential with rate Rate, on [MinProb, -ln(1 - MaxProb) / Rate].
class Exponential : public GenericRV {
 public:
  Exponential();
  // Base construction, Continuous, the exact functions PDF, Random, CDF,
  // InverseCDF, Mean and Variance.
  void Init();
  // Refuses rate <= 0 with a code-3 warning (object unchanged).
  void Initialize(double rate);

  double Random() override;
  double PDF(double x) override;   // 0 outside [LowX, HighX], so PDF(0) = 0
  double CDF(double x) override;
  double InverseCDF(double p) override;  // HighX for p >= MaxProb
  double Mean() override;
  double Variance() override;
  double Skewness() override;
  double Kurtosis() override;
  void GetFreeParms(ParmList& list) override;
  void SetFreeParms(ParmList& list) override;

  double Rate = 0;
};

// Normal(Mu, Sigma), on the range between its 1 - MaxProb and MaxProb
// quantiles (about Mu -/+ 5.612 Sigma).
class Normal : public GenericRV {
 public:
  Normal();
  // Base construction, Continuous, the exact functions PDF, Random, CDF,
  // InverseCDF, Mean and Variance.
  void Init();
  // Refuses sigma <= 0 with a code-3 warning (object unchanged).
  void Initialize(double mu, double sigma);

  double Random() override;  // polar method
  double PDF(double x) override;
  double CDF(double x) override;  // tail areas by AS 66
  // The approximation of Abramowitz and Stegun 26.2.23 (absolute error
  // below 4.5e-4 in z). For p outside [0, 1] a code-4 warning, then p is
  // taken clamped into [MinProb, MaxProb]; 0 and 1 are taken as MinProb and
  // MaxProb.
  double InverseCDF(double p) override;
  double MGF(double theta) override;
  double RawMoment(int power) override;
  double CenMoment(int power) override;
  double Mean() override;
  double Variance() override;
  double Skewness() override;
  double Kurtosis() override;
  void GetFreeParms(ParmList& list) override;
  void SetFreeParms(ParmList& list) override;

  double Mu = 0;
  double Sigma = 0;
};

// The upper tail area Q(t) = P(Z > t) of the standard normal distribution
// for t >= 0 (AS 66); 0 for t > 7.
double NormalUpperTail(double t);

}  // namespace zarnel
