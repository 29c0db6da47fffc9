// The system's raster image: one Imaging bitmap behind IBaseImage and IRasterImage, bound to the
// image I/O expert that made it (referenced for its whole life; its saver serves SaveToStream).
//
// Code that resamples whole images (rectifiers, mosaics) reaches the bitmap without a virtual call per
// pixel: CastTo(&ILTRasterImageImp::ImpClassID) answers this object, whose Bitmap() gives the rows,
// stride and depth for Imaging::TBitmapSampler and for writing rows.
#pragma once

#include "Fundal/IStdDataInterfaceImp.h"
#include "Fundal/TRefPtr.h"
#include "Imaging/Bitmap.h"
#include "Pixora/IImgIOExpert.h"
#include "Pixora/IRasterImage.h"

namespace Pixora {

// The bitmap record the image owns (a plain value: copying it copies the handle, not the pixels).
using struct_LEAD_Bitmap = Imaging::TBitmap;

class ILTRasterImageImp : public IRasterImage, public virtual Fundal::IStdDataInterfaceImp {
public:
  static const char* const ClassID;    // answers the IRasterImage interface
  static const char* const ImpClassID; // answers this implementation object

  // An empty image. Both constructors add a reference to the expert (null is allowed: SaveToStream then
  // answers kFailed).
  explicit ILTRasterImageImp(IImgIOExpert* expert);
  // Takes over a bitmap just made by Imaging: the record is copied in and owned from now on.
  ILTRasterImageImp(IImgIOExpert* expert, struct_LEAD_Bitmap* bitmap);
  // Releases one lock when locked, frees the bitmap and releases the expert.
  ~ILTRasterImageImp() override;

  void* CastTo(Fundal::ClassIdRef classId) override;

  int32_t GetImageTecnology(uint32_t* out) override;
  int32_t FreeImage() override;
  int32_t GetWidth(uint32_t* out) override;
  int32_t GetHeight(uint32_t* out) override;
  int32_t GetDimensions(uint32_t* width, uint32_t* height) override;
  int32_t GetSizeInBytes(uint32_t* out) override;
  int32_t GetHorzDPI(uint32_t* out) override;
  int32_t GetVertDPI(uint32_t* out) override;
  int32_t SetHorzDPI(uint32_t dpi) override;
  int32_t SetVertDPI(uint32_t dpi) override;
  int32_t GetQualityLevel(uint32_t* out) override;
  int32_t SetQualityLevel(uint32_t level) override;
  int32_t DisplayOnDC(const DisplayOnDCParams* params) override;
  int32_t SaveToStream(uint32_t formatId, Streamel::IFIOOStream* stream, uint32_t* bytesWritten) override;
  int32_t Clone(IBaseImage** out) override;
  int32_t Rotate(int32_t angle, uint32_t fillColour, int32_t flag) override;
  int32_t Crop(const Fundal::T_IRECT2D* rectangle) override;
  int32_t CropEx(uint32_t count, const Fundal::T_IPOINT2D* polygon, uint32_t colour) override;

  int32_t GetBPP(uint32_t* out) override;
  int32_t CreateNew(uint32_t width, uint32_t height, uint32_t bitsPerPixel, const tagRGBQUAD* palette) override;
  int32_t GetPaintPalette(void* deviceContext, void** palette) override;
  int32_t GetPalColor(uint32_t index, tagRGBQUAD* out) override;
  int32_t InitWithColor(uint32_t colour) override;
  int32_t Lock() override;
  int32_t Unlock() override;
  int32_t GetLocks() override;
  int32_t GetPixel(uint32_t x, uint32_t y, uint32_t* colour) override;
  int32_t SetPixel(uint32_t x, uint32_t y, uint32_t colour) override;
  int32_t GetPixelRGB(uint32_t x, uint32_t y, RGBCOLOR* out) override;
  int32_t SetPixelRGB(uint32_t x, uint32_t y, const RGBCOLOR* colour) override;
  int32_t SafeGetPixel(uint32_t x, uint32_t y, uint32_t* colour) override;
  int32_t SafeSetPixel(uint32_t x, uint32_t y, uint32_t colour) override;
  int32_t GetPixelRGBEx(uint32_t mode, double x, double y, const RGBCOLOR* fallback, RGBCOLOR* out) override;
  int32_t GetRowRGB(uint32_t row, RGBCOLOR* out) override;
  int32_t SetRowRGB(uint32_t row, const RGBCOLOR* pixels) override;
  int32_t GetGDIDC(void** deviceContext) override;
  int32_t ReleaseGDIDC(void* deviceContext) override;
  int32_t ConvertToBPP(uint32_t bitsPerPixel, int32_t flag) override;
  int32_t ConvertToBW(uint32_t count, uint32_t* colours, IRasterImage** out) override;
  int32_t ConvertToDIB(void** dib) override;
  int32_t NewFromDIB(void* dib) override;

  // -- Exported helpers ---------------------------------------------------------
  // Copies the bitmap record out (the pixels stay the image's). kInvalidArg for null; kFailed when empty.
  int32_t GetHandle(struct_LEAD_Bitmap* out);
  // Copies a record in without freeing the bitmap held before (the caller has taken it out). Null: kInvalidArg.
  int32_t SetHandle(const struct_LEAD_Bitmap* bitmap);
  // kOk while a bitmap is held, else kFailed.
  int32_t ErrIfNotAllocated();
  // A colour value as red, green, blue; palette index values through the palette (its failure answered,
  // out white).
  int32_t COLORREF2RGBCOLOR(uint32_t colour, RGBCOLOR& out);

  // The bitmap itself, for the resampling loops (empty when no bitmap is held).
  const Imaging::TBitmap& Bitmap() const { return bitmap_; }
  Imaging::TBitmap& Bitmap() { return bitmap_; }
  IImgIOExpert* Expert() const { return expert_.get(); }

private:
  int32_t PixelValue(uint32_t x, uint32_t y, uint32_t& colour);
  int32_t StorePixel(uint32_t x, uint32_t y, uint32_t colour);
  // A new image around a bitmap just made (freed when the image cannot be made).
  int32_t Wrap(Imaging::TBitmap* bitmap, ILTRasterImageImp** out);
  void Paint(const DisplayOnDCParams& p);

  Fundal::TRefPtr<IImgIOExpert> expert_;
  Imaging::TBitmap bitmap_ = Imaging::EmptyBitmap();
  int32_t locks_ = 0;
  uint32_t quality_ = 0;
};

} // namespace Pixora
