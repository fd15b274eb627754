// SPDX-License-Identifier: GPL-3.0-or-later
// dbscramble IN OUT [--key KEY]
// Scrambles a plain profile database, or unscrambles a shipped one: the transform is its
// own inverse. The key defaults to the one this build was configured with.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/database_key.h"
#include "core/profile_database.h"

int main(int argc, char** argv) {
  std::string key = quillet::kDatabaseKey;
  if (argc == 5 && std::strcmp(argv[3], "--key") == 0) {
    key = argv[4];
  } else if (argc != 3) {
    std::fprintf(stderr,
                 "usage: %s IN OUT [--key KEY]\n"
                 "Scrambles a plain profile database or unscrambles a scrambled one.\n",
                 argv[0]);
    return 2;
  }
  const quillet::ScrambleResult result = quillet::ScrambleFile(argv[1], key, argv[2]);
  if (result != quillet::ScrambleResult::kDone) {
    std::fputs(quillet::ScrambleFailureText(result), stdout);
    return 1;
  }
  // The database ships with the program: every user who runs it must be able to read it.
  if (::chmod(argv[2], 0644) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
