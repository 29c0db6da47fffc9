/*
 * Answers interface requests by name: a valid request is logged, then served as a list if it
 * starts with '*', then looked up among the added services, and last passed to the base class.
 * Services are compared exactly and in the order they were added, so the first of two with the
 * same name wins. A name starting with '*' doesn't reach the services, even when its list fails to
 * load.
 */
#include "Ordonna/testing/TFakeRootCmdContext.h"

#include "Fundal/ResultCodes.h"
#include "Parlex/IMessageLoaderImp.h"

namespace OrdonnaTesting {

TFakeRootCmdContext::~TFakeRootCmdContext() {
  // Gives back the reference AddService took.
  for (auto& [name, service] : services_) service->Release();
}

int32_t TFakeRootCmdContext::QueryInterfaceByName(const char* name, Fundal::IStdInterface** out) {
  if (name == nullptr || out == nullptr) return IRootCmdContextImp::QueryInterfaceByName(name, out);
  queries_.push_back(name);
  *out = nullptr;
  const std::string_view wanted = name;
  if (wanted.starts_with('*')) {
    const std::string_view list = wanted.substr(1);
    if (list.empty() || list.find('/') != std::string_view::npos || list.find("..") != std::string_view::npos) {
      return Fundal::kInvalidArg;
    }
    auto* loader = new Parlex::IMessageLoaderImp();
    loader->SetTextFilter(filter_, filterUser_);
    if (loader->LoadFromFile((listFolder_ + "/" + std::string(list)).c_str()) != Fundal::kOk) {
      // Nobody else holds the loader yet, so a failed load has to free it here.
      Fundal::StdClassFree(loader);
      return Fundal::kInvalidArg;
    }
    *out = loader;
    return Fundal::kOk;
  }
  for (auto& [serviceName, service] : services_) {
    if (serviceName != wanted) continue;
    service->AddRef();
    *out = service;
    return Fundal::kOk;
  }
  return IRootCmdContextImp::QueryInterfaceByName(name, out);
}

void TFakeRootCmdContext::AddService(std::string name, Fundal::IStdInterface* service) {
  service->AddRef();
  services_.emplace_back(std::move(name), service);
}

void TFakeRootCmdContext::SetListFilter(Parlex::TMessageTextFilter filter, void* user) {
  filter_ = filter;
  filterUser_ = user;
}

} // namespace OrdonnaTesting
