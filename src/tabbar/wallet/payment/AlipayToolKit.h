#pragma once

#include <QString>

class AlipayToolKit
{
public:
    // The current time in ten-thousandths of a second since 1970, as decimal digits.
    static QString genTradeNoWithTime();
};
