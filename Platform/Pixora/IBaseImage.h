// An image in memory, whatever its technology. Bound to the image I/O expert that made it; reached by
// the rectifiers, the mosaic and the project file. Reference counted (implicit first holder).
// Getters answer kInvalidArg for a null out before anything else.
#pragma once

#include <cstdint>

#include "Fundal/FundalTypes.h"
#include "Fundal/IStdInterface.h"
#include "Pixora/PixoraTypes.h"

namespace Pixora {

class IBaseImage : public virtual Fundal::IStdInterface {
public:
  // -- Kind and bitmap -------------------------------------------------------
  // *out = 0 (raster); kOk.
  virtual int32_t GetImageTecnology(uint32_t* out) = 0;
  // Frees the pixels (the image becomes empty) and marks it modified; kOk.
  virtual int32_t FreeImage() = 0;

  // -- Size and resolution ----------------------------------------------------
  // Empty image: kFailed; GetWidth then leaves *out as it was, the others store 0.
  virtual int32_t GetWidth(uint32_t* out) = 0;
  virtual int32_t GetHeight(uint32_t* out) = 0;
  virtual int32_t GetDimensions(uint32_t* width, uint32_t* height) = 0;
  // height x 4 x ceil(width x bits per pixel / 32): the padded rows.
  virtual int32_t GetSizeInBytes(uint32_t* out) = 0;
  virtual int32_t GetHorzDPI(uint32_t* out) = 0;
  virtual int32_t GetVertDPI(uint32_t* out) = 0;
  // 0: kInvalidArg. Marks the image modified.
  virtual int32_t SetHorzDPI(uint32_t dpi) = 0;
  virtual int32_t SetVertDPI(uint32_t dpi) = 0;
  // The save quality level; needs no pixels.
  virtual int32_t GetQualityLevel(uint32_t* out) = 0;
  // Levels of 100 and more store 100; marks the image modified when the level changes.
  virtual int32_t SetQualityLevel(uint32_t level) = 0;

  // -- Painting and streams ---------------------------------------------------
  // Paints the source rectangle scaled onto the destination rectangle of params->dc, clipped by both
  // clip rectangles. A null record or one smaller than sizeof: kInvalidArg.
  virtual int32_t DisplayOnDC(const DisplayOnDCParams* params) = 0;
  // Writes the image in format `formatId` at the stream's position through the expert's saver;
  // *bytesWritten (optional) gets the bytes written. Clears the modified mark.
  virtual int32_t SaveToStream(uint32_t formatId, Streamel::IFIOOStream* stream, uint32_t* bytesWritten) = 0;

  // -- Whole-image operations ---------------------------------------------------
  // A new image with a copy of the pixels, bound to the same expert; *out null on failure.
  virtual int32_t Clone(IBaseImage** out) = 0;
  // Rotates by `angle` hundredths of a degree, positive clockwise, about the centre; the image grows to
  // hold the turned one and new pixels get `fillColour`. Quarter turns are exact. `flag` non-zero
  // resamples bicubically, 0 takes the nearest pixel.
  virtual int32_t Rotate(int32_t angle, uint32_t fillColour, int32_t flag) = 0;
  // Keeps the rectangle, right and bottom edges included. A rectangle not wholly inside: kInvalidArg.
  virtual int32_t Crop(const Fundal::T_IRECT2D* rectangle) = 0;
  // Not implemented: kNotImplemented with at least three points; fewer or null: kInvalidArg.
  virtual int32_t CropEx(uint32_t count, const Fundal::T_IPOINT2D* polygon, uint32_t colour) = 0;
};

} // namespace Pixora
