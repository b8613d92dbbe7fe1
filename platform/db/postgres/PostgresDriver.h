#pragma once

// The driver for tables on a PostgreSQL server ("POSTGRESQL"); it registers itself when its
// archive is linked.

#include "platform/db/Driver.h"

#include <memory>

namespace vyn::postgres {

// Driver "POSTGRESQL": tables on a PostgreSQL server, one connection per connected database.
std::unique_ptr<TDriver> MakePostgresDriver();

} // namespace vyn::postgres
