/*
 * Writes every row of kAppMessageUses to a temporary message file, loads it and swaps the loader
 * in for the object's lifetime. Nested objects must end in reverse order, as each restores the
 * loader it found.
 */
#include "IdTextLoader.h"

#include "Fundal/IStdInterface.h"
#include "Fundal/ResultCodes.h"
#include "Parlex/IMessageLoaderImp.h"
#include "Vcl/tests/TempFolder.h"
#include "shell/AppMessageIds.h"
#include "shell/AppMessages.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace VantorTesting {

std::string IdText(const Vantor::TAppMessageUse& use, bool withArguments) {
  std::string text(1, '#');
  text += std::to_string(use.id);
  if (!withArguments) return text;
  // Arguments "ds" of message 8119 give "#8119 %d %s".
  for (const char* letter = use.arguments; *letter != '\0'; ++letter)
    text += *letter == 'l' ? " %ld" : *letter == 'f' ? " %f" : *letter == 's' ? " %s" : " %d";
  return text;
}

TIdTextLoader::TIdTextLoader() : loader_(new Parlex::IMessageLoaderImp), previous_(Vantor::AppMsgLoader) {
  const OrtivexTest::TTempFolder folder;
  const std::string file = folder.File("ids.msg");
  {
    // The inner block closes the stream, so the whole file is written before it is loaded.
    std::ofstream out(file);
    for (const Vantor::TAppMessageUse& use : Vantor::kAppMessageUses)
      out << use.id << "\t" << IdText(use, /*withArguments=*/true) << "\n";
  }
  EXPECT_EQ(loader_->LoadFromFile(file.c_str()), Fundal::kOk);
  Vantor::AppMsgLoader = loader_;
}

TIdTextLoader::~TIdTextLoader() {
  // Restored first, so AppMsgLoader never points to a freed loader.
  Vantor::AppMsgLoader = previous_;
  Fundal::StdClassFree(loader_);
}

} // namespace VantorTesting
