// Test fixture: the application messages as texts that name their ids, "#<id>", each followed by one
// conversion per argument the program fills it with (" %d"), so a composed box text reads as the ids
// it is made of ("#17008#17009#17010") and a filled text shows its arguments ("#8119 3"). Installed as
// the application message loader while it lives; the previous loader comes back after.
#pragma once

#include <string>

namespace Parlex {
class IMessageLoader;
}
namespace Vantor {
struct TAppMessageUse;
}

namespace VantorTesting {

// "#<id>" for the message, with one conversion per argument the program fills it with when
// `withArguments` (" %d", " %ld", " %f", " %s").
std::string IdText(const Vantor::TAppMessageUse& use, bool withArguments);

class TIdTextLoader {
public:
  TIdTextLoader();
  ~TIdTextLoader();
  TIdTextLoader(const TIdTextLoader&) = delete;
  TIdTextLoader& operator=(const TIdTextLoader&) = delete;

private:
  Parlex::IMessageLoader* loader_;
  Parlex::IMessageLoader* previous_;
};

} // namespace VantorTesting
