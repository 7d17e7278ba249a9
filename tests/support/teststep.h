#pragma once

#include <QTest>

// A helper's failed check ends the test function that called it.
#define STEP(call) \
    do { \
        call; \
        if (QTest::currentTestFailed()) \
            return; \
    } while (false)
