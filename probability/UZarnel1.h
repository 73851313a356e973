// The probability library: distribution objects of the families Uniform,
// Exponential, Normal, Beta and F derived from GenericRV, the special
// functions behind them, the family and function tables, the random
// generator and the library's start-up. Everything is in namespace zarnel;
// numerical integration is in UFuncObj.h.
#pragma once

#include "probability/BetaF.h"
#include "probability/GenericRV.h"
#include "probability/LibraryStart.h"
#include "probability/NameTables.h"
#include "probability/RandomGen.h"
#include "probability/SpecialFunctions.h"
#include "probability/StandardFamilies.h"
