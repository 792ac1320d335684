#pragma once

#include "common/UnitCommonTypes.h"

#include <QStringList>

// The items of the main window's codec list, in list order, and the encoder
// kind each one selects. The list order differs from the enumeration order.
QStringList CodecListCaptions();
// The encoder kind of a list index; etFFMpegAAC for an index outside the list.
TEncoderType EncoderTypeOfCodecIndex(int listIndex);
