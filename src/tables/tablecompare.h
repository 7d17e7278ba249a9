#pragma once

#include "devicetables.h"

#include <QString>

// Two sets of tables compared by what the device shows and does with them: the menus walked
// side by side from the main menu, each entry's text by its bytes, each routine by its value
// (or, over symbols, by its spelling without blanks), each submenu by the menu it leads to,
// whatever number it has.
struct TableComparison
{
    enum class Result {
        Same,       // the same tables, however spelled, commented or laid out in lines
        Renumbered, // other menu numbers, but the device walks the same menus
        Different,  // the device shows or does something else somewhere
    };
    Result result = Result::Same;
    // For Different: what differs first, German, naming the entry or menu of expected ("bei
    // Eintrag „Start > Info“: …"), and the line of actual it stands on (0 for none).
    QString difference;
    int actualLine = 0;
};

// What actual does otherwise than expected, the way the device walks both.
TableComparison compareTables(const DeviceTables &expected, const DeviceTables &actual, const QString &actualName);
