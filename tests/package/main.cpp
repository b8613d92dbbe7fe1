// Lists the database drivers in this program, one name a line: a driver is in it when the
// program links its archive, whichever target brought that.

#include "platform/db/Driver.h"

#include <cstdio>

int main()
{
    for (const QString& name : vyn::DriverNames())
        std::printf("%s\n", qPrintable(name));
    return 0;
}
