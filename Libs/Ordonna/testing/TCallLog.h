// One log shared by several test doubles, so a test sees the order of calls across objects.
#pragma once

#include <string>
#include <vector>

namespace OrdonnaTesting {

using TCallLog = std::vector<std::string>;

} // namespace OrdonnaTesting
