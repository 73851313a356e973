// The family and function tables, as constant data.

#include "probability/NameTables.h"

namespace zarnel {
namespace {

// The parameter types of the rows that have no parameter positions at all.
constexpr std::array<char, 5> kNoTypes = {'\0', '\0', '\0', '\0', '\0'};

// Copies the first five characters of a literal into a type-code array and drops its terminator.
// The parameter type accepts only a literal of exactly five characters, so a row with four or six
// type codes fails to compile. For example, T("IRIRR") gives {'I','R','I','R','R'}.
constexpr std::array<char, 5> T(const char (&s)[6]) { return {s[0], s[1], s[2], s[3], s[4]}; }

}  // namespace

// The row position is the family code, so the order must match the kFam constants: Uniform at 1,
// Exponential at 4, Normal at 5, Beta at 10, F at 11 and LastFamily at 48. A row left out would
// shift every later family to the wrong code. Too many rows fail to compile, while too few would
// leave empty rows at the end. In the type codes, the first NParams positions are 'R' or 'I' and
// the rest are 'U'; YNdPrime is the only row that fills all five positions.
const std::array<NameEntry, kNumFamilies> FamilyTable = {{
    {"UNSPECIFIED", 0, "", kNoTypes},
    {"Uniform", 2, "Min,Max", T("RRUUU")},
    {"Triangular", 2, "Min,Max", T("RRUUU")},
    {"TriangularG", 3, "Min,Peak,Max", T("RRRUU")},
    {"Exponential", 1, "Rate", T("RUUUU")},
    {"Normal", 2, "Mu,Sigma", T("RRUUU")},
    {"ExGaussian", 3, "Mu,Sigma,Rate", T("RRRUU")},
    {"Gamma", 2, "IntegerNExponentials,Rate", T("IRUUU")},
    {"RNGamma", 2, "RealNExponentials,Rate", T("RRUUU")},
    {"LogNormal", 2, "Mu,Sigma", T("RRUUU")},
    {"Beta", 2, "A,B", T("RRUUU")},
    {"F", 2, "dfNumer,dfDenom", T("RRUUU")},
    {"t", 1, "df", T("IUUUU")},
    {"Geary", 1, "SampleSize", T("IUUUU")},
    {"Lilliefors", 1, "SampleSize", T("IUUUU")},
    {"ChiSquare", 1, "df", T("IUUUU")},
    {"Constant", 1, "Value", T("RUUUU")},
    {"StudRng", 2, "df,NSamples", T("IIUUU")},
    {"rPearson", 1, "SampleSize", T("IUUUU")},
    {"Weibull", 3, "Scale,Power,Origin", T("RRRUU")},
    {"ZfromP", 3, "SampleSize,TrueP,Perf", T("IRRUU")},
    {"YNdPrime", 5, "NSigTrials,PrHit,NNoiTrials,PrFA,Perf", T("IRIRR")},
    {"YNdPrimeSym", 3, "SampleSize,TrueDP,Perf", T("IRRUU")},
    {"APrime", 4, "NSigTrials,PrHit,NNoiTrials,PrFA", T("IRIRU")},
    {"APrimeSym", 2, "NTrials,PC", T("IRUUU")},
    {"Poisson", 1, "U", T("RUUUU")},
    {"Binomial", 2, "N,P", T("IRUUU")},
    {"Bins", 3, "Min,Max,NBins", T("RRIUU")},
    {"List", 0, "???", T("UUUUU")},
    {"ExpoNo", 2, "Mu,Sigma", T("RRUUU")},
    {"Laplace", 2, "Location,Scale", T("RRUUU")},
    {"Logistic", 2, "Mu,Beta", T("RRUUU")},
    {"Cauchy", 2, "Location,Scale", T("RRUUU")},
    {"Rayleigh", 1, "Sigma", T("RUUUU")},
    {"ExtremeVal", 2, "Alpha,Beta", T("RRUUU")},
    {"LinearTrans", 2, "BasisDistribution(Parms),Multiply,Add", T("RRUUU")},
    {"InverseTrans", 0, "BasisDistribution(Parms)", T("UUUUU")},
    {"ExpTrans", 0, "BasisDistribution(Parms)", T("UUUUU")},
    {"LnTrans", 0, "BasisDistribution(Parms)", T("UUUUU")},
    {"PowerTrans", 1, "BasisDistribution(Parms),Power", T("RUUUU")},
    {"Truncated", 2, "BasisDistribution(Parms),Min,Max", T("RRUUU")},
    {"TruncatedP", 2, "BasisDistribution(Parms),MinP,MaxP", T("RRUUU")},
    {"Mixture", 0, "p1,BasisDist1(Parms),p2,BasisDist2(Parms),...,BasisDistK(Parms)", T("UUUUU")},
    {"Convolution", 0, "BasisDist1(Parms),...,BasisDistK(Parms)", T("UUUUU")},
    {"ConvolutionIID", 1, "N,BasisDist1(Parms)", T("IUUUU")},
    {"Order", 1, "i,BasisDist1(Parms),...,BasisDistN(Parms)", T("IUUUU")},
    {"OrderIID", 2, "i,n,BasisDist(Parms)", T("IIUUU")},
    {"PGMDurEff", 5, "Crit,NGrains,Dur,SingleGrainDist(Parms),StageNLatDist(Parms)", T("IIRUU")},
    {"LastFamily", 0, "", kNoTypes},
}};

// The row position is the FunctionCode value, so the order must follow the enum; for example, row
// 6 must be CDF because fnCDF is 6. Evaluate takes Name from this row for its "Cannot compute
// function" warning, so a misplaced row would name the wrong function. Here NParams counts the
// arguments read from args[1] onward. LnLikelihood has -1 because Evaluate takes its data count
// from args[0].
const std::array<NameEntry, kNumFunctions> FunctionTable = {{
    {"UNSPECIFIED", 0, "", kNoTypes},
    {"PDF", 1, "X", kNoTypes},
    {"Random", 0, "Number to generate", kNoTypes},
    {"IntegralXtoNxPDF", 3, "Min,Max,Power", kNoTypes},
    {"IntegralX-mutoNxPDF", 4, "Min,Max,Mu,Power", kNoTypes},
    {"CDFIntegral", 3, "Min,Max,Power", kNoTypes},
    {"CDF", 1, "X", kNoTypes},
    {"MGF", 1, "Theta", kNoTypes},
    {"InverseCDF", 1, "P", kNoTypes},
    {"RawMoment", 1, "Power", kNoTypes},
    {"CenMoment", 1, "Power", kNoTypes},
    {"ConditionalRawMoment", 3, "Min,Max,Power", kNoTypes},
    {"ConditionalCenMoment", 3, "Min,Max,Power", kNoTypes},
    {"Median", 0, "", kNoTypes},
    {"Mean", 0, "", kNoTypes},
    {"Variance", 0, "", kNoTypes},
    {"SD", 0, "", kNoTypes},
    {"Skewness", 0, "", kNoTypes},
    {"Kurtosis", 0, "", kNoTypes},
    {"Hazard", 1, "X", kNoTypes},
    {"LnLikelihood", -1, "X1,X2,...", kNoTypes},
    {"Minimum", 0, "", kNoTypes},
    {"Maximum", 0, "", kNoTypes},
    {"MMMSD", 0, "", kNoTypes},
    {"LastFunction", 0, "", kNoTypes},
}};

}  // namespace zarnel
