#pragma once

// The driver for folders of table files, the default one; it registers itself when its archive
// is linked.

#include "platform/db/Driver.h"

#include <memory>

namespace vyn::sqlite {

std::unique_ptr<TDriver> MakeParadoxDriver();

} // namespace vyn::sqlite
