#pragma once

// The driver for folders of table files ("PARADOX"), the one the registry starts with.

#include "platform/db/Driver.h"

#include <memory>

namespace vyn::sqlite {

std::unique_ptr<TDriver> MakeParadoxDriver();

} // namespace vyn::sqlite
