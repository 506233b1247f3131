// mivra_manpage OUT.1: writes the manual page made from the option table.
// The build runs it on every change of the table, so the manual installed
// beside the program always lists the options that program has.
#include <cstdio>
#include <string>

#include "io/output_stream.h"
#include "util/files.h"
#include "util/option_manpage.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fputs("Usage: mivra_manpage OUT.1\n", stderr);
    return 1;
  }
  const std::string path = argv[1];
  const std::string text = ManPageText();
  FILE *f = io::CreateOutputFile(path);
  WriteStdioFile(f, text.data(), int(text.size()));
  io::CloseOutputFile(f);
  return 0;
}
