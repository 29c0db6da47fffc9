// The symbol tables of a drawing as the document hands them out (IACADDocument): layers and text
// styles. Objects carry a reference added for the receiver, who releases them; once the document is
// gone every operation answers kFailed. Names are at most 255 bytes, not empty, without the
// characters < > / \ " : ; ? * | = ` and without control characters, and unique in their table
// without regard to case.
#pragma once

#include <cstdint>

#include "Fundal/IStdInterface.h"

namespace Autrel {

class IACADLayer : public virtual Fundal::IStdInterface {
public:
  // 1 to 255, else kInvalidArg.
  virtual int32_t SetColorIndex(int16_t color) = 0;
  // The layer's state bits: 1 frozen, 4 locked; any other bit kInvalidArg. 0 for a new layer.
  virtual int32_t SetLayerOption2(int32_t flags) = 0;
  // 1 plotted (a new layer's), 0 not plotted; else kInvalidArg.
  virtual int32_t SetLayerOption1(int32_t plotted) = 0;
};

class IACADLayerTable : public virtual Fundal::IStdInterface {
public:
  // A new layer at the end (colour 7, line type CONTINUOUS, plotted) and, when `layer` is given, its
  // object. A bad name: kInvalidArg; a name the table has: kFailed; kOutOfMemory adds nothing.
  virtual int32_t AddLayer(const char* name, IACADLayer** layer) = 0;
  virtual uint32_t GetLayerCount() = 0;
};

class IACADTextStyle : public virtual Fundal::IStdInterface {
public:
  // A bad name: kInvalidArg; a name another style has: kFailed.
  virtual int32_t SetName(const char* name) = 0;
  // The font file (a shape or TrueType file name): not empty, at most 255 bytes, no control
  // characters; else kInvalidArg.
  virtual int32_t SetFontFileName(const char* fileName) = 0;
  // Copies the zero-terminated name; a buffer of 256 bytes always holds it. Null or too small:
  // kInvalidArg (a given buffer then holds "").
  virtual int32_t GetName(char* buffer, uint32_t bufferSize) = 0;
};

class IACADTextStyleTable : public virtual Fundal::IStdInterface {
public:
  // The number of styles, which is the index the next added style gets.
  virtual uint32_t GetStyleCount() = 0;
  // A bad index: kInvalidArg with null.
  virtual int32_t GetStyle(uint32_t index, IACADTextStyle** style) = 0;
  // A new style at the end, named "Style" and its index unless that name is taken, font "txt.shx".
  // `flags` is reserved (only 0). Null out: kInvalidArg; kOutOfMemory adds nothing.
  virtual int32_t AddStyle(IACADTextStyle** style, int32_t flags) = 0;
};

} // namespace Autrel
