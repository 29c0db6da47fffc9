// Building and saving the same drawing of 10^6 entities (BenchDrawing.h) as DXF release 2000: ours
// against ezdxf (python3-ezdxf, run by /usr/bin/python3 with ezdxf_drawing.py, which times its own
// builds and saves, so the interpreter's start-up is not counted). Prints the medians of five
// repetitions each and the ratio ours/ezdxf. Arguments: [scratch folder [entity count [repetitions]]].
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Autrel/IACADDocument.h"
#include "BenchDrawing.h"
#include "Fundal/ResultCodes.h"
#include "Fundal/testing/ShellWord.h"
#include "Fundal/testing/TComparison.h"

namespace {

// ezdxf's seconds per repetition, as the script prints them.
std::vector<double> EzdxfSeconds(uint32_t count, const std::string& file, int repetitions) {
  using Fundal::Testing::ShellWord;
  const std::string command = "/usr/bin/python3 " + ShellWord(AUTREL_EZDXF_DRAWING_SCRIPT) + " " +
                              std::to_string(count) + " " + ShellWord(file) + " " + std::to_string(repetitions);
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  std::vector<double> seconds;
  double value = 0;
  while (pipe != nullptr && std::fscanf(pipe.get(), "%lf", &value) == 1) seconds.push_back(value);
  return seconds;
}

} // namespace

int main(int argc, char** argv) {
  OrtivexBench::TBenchFolder folder(argc, argv);
  const uint32_t count = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1000000;
  const int repetitions = argc > 3 ? std::atoi(argv[3]) : 5;
  const std::string ours = folder.File("ours.dxf");
  const std::string theirs = folder.File("ezdxf.dxf");
  // Ours first, then ezdxf's runs in one interpreter (an ezdxf run takes a minute; the medians
  // absorb the load of a shared machine).

  std::vector<double> oursSeconds;
  for (int i = 0; i < repetitions; ++i) {
    int32_t answer = Fundal::kOk;
    oursSeconds.push_back(OrtivexBench::Seconds(
        [&] { answer = Autrel::Bench::SaveBenchDrawing(count, ours.c_str(), Autrel::kACADSaveDXF); }));
    if (answer != Fundal::kOk) {
      std::printf("our save failed: %d\n", answer);
      return 1;
    }
  }
  const std::vector<double> ezdxfSeconds = EzdxfSeconds(count, theirs, repetitions);
  if (static_cast<int>(ezdxfSeconds.size()) != repetitions) {
    std::printf("ezdxf did not finish its %d runs\n", repetitions);
    return 1;
  }
  const double oursMedian = OrtivexBench::Median(oursSeconds);
  const double ezdxfMedian = OrtivexBench::Median(ezdxfSeconds);
  const double ratio = oursMedian / ezdxfMedian;
  std::printf("%-36s ours %10.3f ms   peer %10.3f ms   ours/peer %.4f   (medians of %d)\n",
              ("DXF save of " + std::to_string(count) + " entities").c_str(), oursMedian * 1e3, ezdxfMedian * 1e3,
              ratio, repetitions);
  std::printf("ours/peer: %.4f (target <= 0.02)\n", ratio);
  std::printf("file sizes: ours %.1f MB, ezdxf %.1f MB\n", std::filesystem::file_size(ours) / 1e6,
              std::filesystem::file_size(theirs) / 1e6);
  return 0;
}
