#pragma once

#include <QString>

// A number in decimal with "." as separator and no trailing zeros, never in
// exponent form: 1 gives "1", 1.5 gives "1.5", 0.01 gives "0.01",
// 21474836.47 gives "21474836.47". Six decimals at most.
QString DecimalText(double value);
