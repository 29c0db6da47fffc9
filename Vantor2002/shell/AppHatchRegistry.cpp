#include "shell/AppHatchRegistry.h"

#include "Fundal/ResultCodes.h"
#include "Ini/TIniFile.h"
#include "Stripel/IHatchHandlerACADCompImp.h"
#include "Stripel/IHatchRegistryImp.h"
#include "shell/AppMessages.h"
#include "shell/VantorGlobals.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace Vantor {

Stripel::IHatchRegistry* AppHatchRegistry = nullptr;

namespace {

void CopyCategoryName(const std::string& name, Stripel::HatchDefinitionHdr* def) {
  const std::size_t length = std::min(name.size(), sizeof def->categoryName - 1);
  std::memcpy(def->categoryName, name.data(), length);
  def->categoryName[length] = '\0';
}

void AddCategory(Stripel::IHatchHandler* handler, uint32_t category, const std::string& name,
                 const std::string& patternFile) {
  std::array<Stripel::HatchDefinitionHdr*, kHatchDefsPerCategory> defs{};
  handler->LoadFromFile(patternFile.c_str(), 0, kHatchDefsPerCategory, defs.data());
  for (Stripel::HatchDefinitionHdr* def : defs) {
    if (def == nullptr) break;
    CopyCategoryName(name, def);
    def->category = category;
    Stripel::HatchID_Dummy* id = nullptr;
    if (AppHatchRegistry->AddHatchDef(handler, def, &id) != Fundal::kOk) AppHatchRegistry->FreeHatchDef(def);
  }
}

} // namespace

void BuildHatchRegistry(const char* languageExtension) {
  ORTIVEX_ASSERT(AppHatchRegistry == nullptr);
  AppHatchRegistry = new Stripel::IHatchRegistryImp;
  Stripel::IHatchHandler* handler = new Stripel::IHatchHandlerACADCompImp;
  AppHatchRegistry->RegisterHatchHandler(handler);
  const std::string folder = AppGlobals->ExeDir + "Support/Hatches/";
  std::string registryFile = folder + "PatRegistry.ini";
  if (languageExtension != nullptr && *languageExtension != '\0')
    registryFile = ChangeFileExt(registryFile, languageExtension);
  const Ini::TIniFile ini(registryFile);
  const int32_t count = std::min(ini.ReadInteger("Categories", "Count", 0), kMaxHatchCategories);
  for (int32_t category = 1; category <= count; ++category) {
    const std::string key = std::to_string(category);
    AddCategory(handler, static_cast<uint32_t>(category), ini.ReadString("Categories", key, "DEFAULT"),
                folder + ini.ReadString("Files", key, ""));
  }
  handler->Release(); // the registry's reference keeps it
}

void FreeHatchRegistry() {
  if (AppHatchRegistry == nullptr) return;
  AppHatchRegistry->UnregisterAllHatchHandlers();
  Fundal::StdClassFree(std::exchange(AppHatchRegistry, nullptr));
}

} // namespace Vantor
