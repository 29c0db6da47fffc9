#include "Fundal/testing/ShellWord.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

using Fundal::Testing::ShellWord;

// The arguments /bin/sh hands printf for the command line `printf '%s|' <words>`, each followed by "|".
std::string ArgumentsSeenBy(const std::string& words) {
  std::string seen;
  FILE* pipe = ::popen(("printf '%s|' " + words).c_str(), "r");
  if (pipe == nullptr) return "(no shell)";
  char buffer[256];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) seen.append(buffer, n);
  ::pclose(pipe);
  return seen;
}

TEST(ShellWord, ReachesTheProgramAsOneArgumentUnchanged) {
  const char* const texts[] = {
      "/work/x/Rilievi e disegni 2026/facciata nord città vecchia/progetto di prova/Ortivex sorgenti più "
      "recenti",
      "",
      "  blanks  at both ends  ",
      "tab\tand\nnewline",
      "it's Mario's",
      "'",
      "''",
      "$HOME `id` $(id) \\ \" * ? [a] ~ ; & | < > # !",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ArgumentsSeenBy(ShellWord(text)), std::string(text) + "|");
  }
  // Two words stay two.
  EXPECT_EQ(ArgumentsSeenBy(ShellWord("a b") + " " + ShellWord("c'd")), "a b|c'd|");
}

}  // namespace
