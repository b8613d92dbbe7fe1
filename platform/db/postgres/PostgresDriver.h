#pragma once

#include "platform/db/Driver.h"

namespace vyn::postgres {

// Driver "POSTGRESQL": tables on a PostgreSQL server, one connection per connected database.
std::unique_ptr<TDriver> MakePostgresDriver();

} // namespace vyn::postgres
