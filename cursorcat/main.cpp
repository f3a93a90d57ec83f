// cursorcat: prints every row a plug-in cursor yields for a file, the way
// the host application would see them, as CSV or as JSON lines; or their
// number, or the file's facts. Reads the command line, chooses the mode
// and runs it.
#include <string>

#include "exit_codes.h"
#include "info.h"
#include "options.h"
#include "output/sink.h"
#include "report.h"
#include "rows.h"
#include "text/encoding.h"

namespace {

using namespace cursorcat;

// Prints what --list-encodings, --help or --version asks for; the exit code.
int PrintInformation(Mode mode) {
  std::string text = mode == Mode::kListEncodings ? EncodingList()
                     : mode == Mode::kHelp        ? UsageText()
                                                  : "cursorcat " VRIX_VERSION "\n";
  WriteOutput(text.data(), text.size());
  return CloseOutput() ? kExitOk : OutputFailed();
}

}  // namespace

int main(int argc, char **argv) {
  Settings settings;
  int code = ParseCommandLine(argc, argv, &settings);
  if (code != kGoOn) return code;
  if (!OpenOutput()) return OutputFailed();
  switch (settings.mode) {
    case Mode::kListEncodings:
    case Mode::kHelp:
    case Mode::kVersion:
      return PrintInformation(settings.mode);
    default:
      break;
  }
  code = SettleFile(&settings);
  if (code != kGoOn) return code;
  return settings.mode == Mode::kInfo ? RunInfo(settings) : RunRows(settings);
}
