// Records the message boxes shown while it lives (their texts, in order) instead of showing them,
// and puts the previous sink back when it goes.
#pragma once

#include <string>
#include <vector>

#include "Win32/MessageBox.h"

namespace OrdonnaTesting {

class TMessageBoxRecorder {
public:
  TMessageBoxRecorder();
  ~TMessageBoxRecorder();
  TMessageBoxRecorder(const TMessageBoxRecorder&) = delete;
  TMessageBoxRecorder& operator=(const TMessageBoxRecorder&) = delete;

  const std::vector<std::string>& Texts() const { return texts_; }

private:
  static int32_t Record(const char* text, const char* caption, uint32_t type, void* user);

  std::vector<std::string> texts_;
  Win32::TMessageBoxSink previous_;
};

} // namespace OrdonnaTesting
