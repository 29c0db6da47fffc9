// Our JPEG load and save against djpeg and cjpeg, our TIFF load + save against tiffcp -c lzw, our
// load of an uncompressed tiled TIFF (256 x 256 tiles, as scans and orthophotos come) against tifftopnm,
// and our load of a CMYK TIFF of one LZW strip (GraphicsMagick's layout) against tiff2rgba's conversion,
// on one 24-megapixel photo-like image, in one run: medians of alternating runs and the ratio ours/peer.
// The peers run as processes on files, so our side also reads and writes files.
#include "Fundal/testing/TComparison.h"
#include "Imaging/Bitmap.h"
#include "PhotoLike.h"
#include "Imaging/ImageFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace Imaging;

// Runs the tool; its standard output goes to `output` (or stays the bench's own when null).
void Run(std::initializer_list<const char*> arguments, const char* output = nullptr) {
  std::vector<char*> argv;
  for (const char* a : arguments) argv.push_back(const_cast<char*>(a));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr) posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
}

// Loads the file, or ends the program when it cannot.
void LoadOrStop(const std::string& file) {
  TBitmap b;
  if (LoadImageFile(file.c_str(), &b) != 0) {
    std::fprintf(stderr, "cannot load %s\n", file.c_str());
    std::exit(1);
  }
  FreeBitmap(&b);
}

} // namespace

int main(int argc, char** argv) {
  OrtivexBench::TBenchFolder folder(argc, argv);
  const int repetitions = 7;
  TBitmap photo = OrtivexBench::PhotoLike(6000, 4000);
  const std::string ppm = folder.File("photo.ppm"), jpg = folder.File("photo.jpg"), tif = folder.File("photo.tif");
  const std::string tiled = folder.File("tiled.tif"), cmyk = folder.File("cmyk.tif"), strip = folder.File("strip.tif");
  const std::string ours = folder.File("ours.out"), peer = folder.File("peer.out");
  TEncodeOptions options;
  options.jpegQuality = 89; // the level the program saves with, 30
  if (SaveImageFile(ppm.c_str(), photo, TImageFormat::Pnm, options) != 0 ||
      SaveImageFile(jpg.c_str(), photo, TImageFormat::Jpeg, options) != 0 ||
      SaveImageFile(tif.c_str(), photo, TImageFormat::Tiff, options) != 0) {
    std::fprintf(stderr, "cannot write the inputs\n");
    return 1;
  }
  Run({"tiffcp", "-t", "-w", "256", "-l", "256", "-c", "none", tif.c_str(), tiled.c_str()});
  Run({"gm", "convert", tif.c_str(), "-colorspace", "CMYK", cmyk.c_str()});
  Run({"tiffcp", "-c", "lzw", "-r", "4000", cmyk.c_str(), strip.c_str()});
  std::printf("image 6000 x 4000, 24 bits; JPEG quality 89, integer DCT; TIFF LZW; tiles 256 x 256 uncompressed\n");
  double worst = 0;
  worst = std::max(worst, OrtivexBench::Compare("JPEG load vs djpeg", repetitions, [&] {
    TBitmap b;
    LoadImageFile(jpg.c_str(), &b);
    FreeBitmap(&b);
  }, [&] { Run({"djpeg", "-dct", "int", "-outfile", "/dev/null", jpg.c_str()}); }));
  worst = std::max(worst, OrtivexBench::Compare("JPEG save vs cjpeg", repetitions, [&] {
    SaveImageFile((ours + ".jpg").c_str(), photo, TImageFormat::Jpeg, options);
  }, [&] { Run({"cjpeg", "-quality", "89", "-dct", "int", "-outfile", (peer + ".jpg").c_str(), ppm.c_str()}); }));
  worst = std::max(worst, OrtivexBench::Compare("TIFF load + save vs tiffcp -c lzw", repetitions, [&] {
    TBitmap b;
    LoadImageFile(tif.c_str(), &b);
    SaveImageFile((ours + ".tif").c_str(), b, TImageFormat::Tiff, options);
    FreeBitmap(&b);
  }, [&] { Run({"tiffcp", "-c", "lzw", tif.c_str(), (peer + ".tif").c_str()}); }));
  worst = std::max(worst, OrtivexBench::Compare("tiled TIFF load vs tifftopnm", repetitions,
                                                 [&] { LoadOrStop(tiled); },
                                                 [&] { Run({"tifftopnm", tiled.c_str()}, "/dev/null"); }));
  worst = std::max(worst, OrtivexBench::Compare("CMYK one-strip TIFF load vs tiff2rgba", repetitions,
                                                 [&] { LoadOrStop(strip); }, [&] {
    Run({"tiff2rgba", "-n", "-M", "0", "-c", "none", strip.c_str(), (peer + ".tif").c_str()});
  }));
  std::printf("worst ratio %.3f (target 1.1)\n", worst);
  FreeBitmap(&photo);
  return 0;
}
