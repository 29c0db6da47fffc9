// A project's image whose file is not at the path the project names. The file of that name in the
// project's folder is taken in its place only when it is the same picture: of a picture the project
// keeps only its thumbnail (the picture reduced into 160 x 128 px, its proportions kept), so a file is
// the same picture when its thumbnail, made again (and coded as the project file codes it), has the
// stored one's size and its pixels (see SameThumbnail). Without a stored thumbnail nothing can tell, and the file
// is not taken: a picture that merely shares the name would put the image's lines and points on
// another picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Fundal/TRefPtr.h"

namespace Pixora {
class IBaseImage;
}

namespace Vantor {

enum class TImageFileFound {
  kAtPath,        // the file is where the project names it
  kSamePicture,   // not there; `beside` is the same picture
  kOtherPicture,  // not there; `beside` is there but another picture (or cannot be told one)
  kNowhere,       // neither there nor beside
};

struct TImageFileSearch {
  TImageFileFound found;
  // The file of that name in the project's folder; empty when the project has no folder or the image
  // no file name.
  std::string beside;
};

// Makes the thumbnails the project could hold of the file at a path (as made, and as read back from the
// project file's coding): kOk with `out` holding them.
using TThumbnailMaker =
    std::function<int32_t(const std::string& path, std::vector<Fundal::TRefPtr<Pixora::IBaseImage>>& out)>;

// Where the image whose file the project names `path` and whose stored thumbnail is `stored` lies,
// for the project saved as `projectFile`. A path recorded on Windows (Toolra::IsWindowsPath) is never
// at its path: it is looked for beside the project by its file name. With `stored` null a file beside
// is never the same picture and `makeThumbnail` is not called (it may be empty).
TImageFileSearch FindImageFile(const std::string& path, const std::string& projectFile, Pixora::IBaseImage* stored,
                               const TThumbnailMaker& makeThumbnail);

// Whether `made`, a thumbnail made from a file as `stored` was made (and coded as it was), is of the
// picture `stored` was made from.
bool SameThumbnail(Pixora::IBaseImage& stored, Pixora::IBaseImage& made);

} // namespace Vantor
