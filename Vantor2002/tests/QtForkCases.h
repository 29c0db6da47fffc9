// Fundal::Testing's child-process situations for tests that run the program's Qt code. A child made by
// fork has only the thread that forked; Qt's thread pools there still count the threads they had, and
// the child would wait for ever on work handed to one of them (image scaling, the raster paint engine).
// These end the pools' threads first and then fork.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace VantorTesting {

// Ends the threads of Qt's thread pools and waits until no other thread is left (as far as a bound);
// the next work given to a pool starts new ones.
void EndQtPoolThreads();

int32_t AsOrdinaryUser(const std::function<int32_t()>& work, std::string* reason);
int32_t OnASmallDisk(const std::string& folder, std::size_t bytes, const std::function<int32_t()>& work,
                     std::string* reason);
int32_t InAReadOnlyFolder(const std::string& folder, const std::function<int32_t()>& work, std::string* reason);

}  // namespace VantorTesting
