// A root context that serves what the program's application context serves: the name "*" followed
// by a list name is a new message loader over the file of that name in a folder of lists, and named
// services can be added. List names with '/' or ".." are refused, as the program's context must.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Ordonna/IRootCmdContextImp.h"
#include "Ordonna/testing/TCallLog.h"
#include "Parlex/IMessageLoader.h"

namespace OrdonnaTesting {

class TFakeRootCmdContext : public Ordonna::IRootCmdContextImp {
public:
  explicit TFakeRootCmdContext(std::string listFolder) : listFolder_(std::move(listFolder)) {}
  ~TFakeRootCmdContext() override;

  // "*list": kOk and a new loader (nobody holds it yet) with the file loaded and the filter set;
  // kInvalidArg (out null) when the name is bad or the file does not load. A service's name: kOk and
  // the service with a reference added. Other names: the base's answer.
  int32_t QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) override;

  // Serves `service` under `name`, holding a reference on it.
  void AddService(std::string name, Fundal::IStdInterface* service);
  // The filter every loader handed out gets.
  void SetListFilter(Parlex::TMessageTextFilter filter, void* user);
  // Every name asked for, in order.
  const TCallLog& Queries() const { return queries_; }

private:
  std::string listFolder_;
  std::vector<std::pair<std::string, Fundal::IStdInterface*>> services_;
  Parlex::TMessageTextFilter filter_ = nullptr;
  void* filterUser_ = nullptr;
  TCallLog queries_;
};

} // namespace OrdonnaTesting
