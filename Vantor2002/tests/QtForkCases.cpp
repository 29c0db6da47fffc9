/*
 * Each of the three wrappers drains Qt's thread pools and then passes its arguments unchanged to
 * the Fundal::Testing function of the same name, returning that function's result.
 */
#include "QtForkCases.h"

#include <QCoreApplication>
#include <QThreadPool>

#include "Fundal/testing/FileSystemCases.h"

namespace VantorTesting {

// Needs a live QCoreApplication, whose whole tree of children is searched for pools. waitForDone()
// waits for the queued work and then removes the pool's threads.
void EndQtPoolThreads() {
  // The painting's pool is the application's child; the global one stands beside it.
  for (QThreadPool* pool : QCoreApplication::instance()->findChildren<QThreadPool*>()) pool->waitForDone();
  QThreadPool::globalInstance()->waitForDone();
  Fundal::Testing::LetEndingThreadsEnd();
}

int32_t AsOrdinaryUser(const std::function<int32_t()>& work, std::string* reason) {
  EndQtPoolThreads();
  return Fundal::Testing::AsOrdinaryUser(work, reason);
}

int32_t OnASmallDisk(const std::string& folder, std::size_t bytes, const std::function<int32_t()>& work,
                     std::string* reason) {
  EndQtPoolThreads();
  return Fundal::Testing::OnASmallDisk(folder, bytes, work, reason);
}

int32_t InAReadOnlyFolder(const std::string& folder, const std::function<int32_t()>& work, std::string* reason) {
  EndQtPoolThreads();
  return Fundal::Testing::InAReadOnlyFolder(folder, work, reason);
}

}  // namespace VantorTesting
