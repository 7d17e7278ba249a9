#pragma once

#include "devicetables.h"

#include <QString>

#include <vector>

struct Finding
{
    // A note tells of a difference that changes nothing the device does.
    enum class Severity { Error, Warning, Note };
    Severity severity = Severity::Error;
    int lineNumber = 0; // the line of the assembler file, 0 when there is none
    QString message;
};

struct CheckOptions
{
    // The width of the device's display in bytes; 0 checks no width.
    int displayWidth = 0;
    // One flag per command of MenueCmd: meant as a routine. Without it, a number is meant as a
    // menu when written the way the export writes a submenu (0003h).
    const std::vector<bool> *meantAsRoutine = nullptr;
};

// Checks the tables the way the device walks them. Errors: the device would show or run the
// wrong thing. Warnings: an entry without a routine, a text wider than the display.
std::vector<Finding> checkTables(const DeviceTables &tables, const CheckOptions &options = {});

// Takes each finding as the check makes it; message lives only as long as the call.
class FindingSink
{
public:
    virtual ~FindingSink() = default;
    virtual void take(Finding::Severity severity, int lineNumber, QStringView message) = 0;
};

// The same check with each finding handed to sink as it is made, in the same order, so that a
// message built for every entry needs no string of its own; whether one was an error.
bool checkTables(const DeviceTables &tables, const CheckOptions &options, FindingSink &sink);

bool hasErrors(const std::vector<Finding> &findings);
