#pragma once

#include "StandinArgs.h"

#include <initializer_list>

// The value of the first of several spellings of one switch that was given.
QString ValueOf(const ParsedArgs &parsed, std::initializer_list<const char *> spellings);
bool HasAny(const ParsedArgs &parsed, std::initializer_list<const char *> spellings);
// "-b 128" style switches: ok false with a message in *problem when the value is no number.
double NumberOf(const ParsedArgs &parsed, std::initializer_list<const char *> spellings, double fallback,
                QString *problem);
