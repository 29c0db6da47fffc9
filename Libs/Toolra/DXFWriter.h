// A minimal writer of DXF text files of AutoCAD release 12 ("AC1009"): a fixed header, entities
// appended one call at a time, then the end of file.
//
// Each group is two lines, the group code right-aligned in three characters and the value, every line
// ended by CR LF. Reals are written with three decimals in fixed notation and "." as decimal point
// whatever the locale; colours are AutoCAD colour indices written as signed decimal integers.
//
// The handle is opaque: DXFCreate stores it (null when the file could not be created) and DXFClose
// frees it. The records go to a temporary file beside the named one, which takes the name at DXFClose
// when every record was written; otherwise an earlier file of that name stays as it was. Records are
// gathered in memory and written in blocks of about 64 KiB, so a failed write shows at the entity call
// whose record filled the block, or at DXFClose; from then on every call answers 0. Every entity call
// with a null handle answers 0. Callers write a polyline as its begin call, its vertices and its end
// call; the writer checks no order and counts nothing.
#pragma once

#include <cstdint>

namespace Toolra {

// Starts the file and its header. 1 on success; 0 when the file cannot be created (for example in a
// missing folder) or memory runs out, with *handle null.
int32_t DXFCreate(const char* fileName, void** handle);
// Writes the end of the entities and of the file and gives the file its name. Nonzero when every
// record was written and the file saved; 0 otherwise (the temporary file is then removed). The handle
// is freed in every case. 0 for a null handle.
int32_t DXFClose(void* handle);

// Each entity call answers nonzero when its whole record was taken and no write has failed so far; 0
// when memory for the record ran out (the record is left out, the file goes on) or a write failed.
int32_t DXFLine(void* handle, double x1, double y1, double z1, double x2, double y2, double z2,
                const char* layer);
int32_t DXFLineC(void* handle, double x1, double y1, double z1, double x2, double y2, double z2,
                 const char* layer, uint32_t color);
// A triangle: the third corner is written again as the fourth.
int32_t DXF3DFace(void* handle, double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                  double y3, double z3, const char* layer, uint32_t color);
int32_t DXFPoint(void* handle, double x, double y, double z, const char* layer);
// Group 40 holds the number of characters of the text, not a height.
int32_t DXFText(void* handle, double x, double y, double z, const char* layer, const char* text);
int32_t DXFCircleCR(void* handle, double x, double y, double z, double radius, const char* layer);
// `unused` is ignored; any nonzero `closed` closes the polyline.
int32_t DXFBeginPoly(void* handle, const char* layer, double unused, int32_t closed, uint32_t color);
int32_t DXFPolyVertex(void* handle, double x, double y, const char* layer, uint32_t color);
int32_t DXFEndPoly(void* handle, const char* layer);
int32_t DXFBeginPoly3D(void* handle, const char* layer, int32_t closed, uint32_t color);
int32_t DXFPolyVertex3D(void* handle, double x, double y, double z, const char* layer, uint32_t color);
int32_t DXFEndPoly3D(void* handle, const char* layer);

} // namespace Toolra
