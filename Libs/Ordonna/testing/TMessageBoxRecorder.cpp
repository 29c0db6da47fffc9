/*
 * Swaps in a message box sink that stores each text and answers IDOK at once; nested recorders
 * must end in reverse order, so that each puts back the sink it found.
 */
#include "Ordonna/testing/TMessageBoxRecorder.h"

namespace OrdonnaTesting {

TMessageBoxRecorder::TMessageBoxRecorder() : previous_(Win32::SetMessageBoxSink({Record, this})) {}

TMessageBoxRecorder::~TMessageBoxRecorder() { Win32::SetMessageBoxSink(previous_); }

int32_t TMessageBoxRecorder::Record(const char* text, const char*, uint32_t, void* user) {
  static_cast<TMessageBoxRecorder*>(user)->texts_.push_back(text);
  return Win32::IDOK;
}

} // namespace OrdonnaTesting
