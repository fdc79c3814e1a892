/*
 * Hands both program lookups to yfile unchanged, so the search rules live there.
 */
#include "os/yfile/yfile.h"
#include "os/yproc/yproc.h"

namespace yproc {

std::string SearchBinary(std::string_view name) { return yfile::SearchProgram(name); }

std::string SearchBinaryPath(std::string_view name) { return yfile::SearchProgramInPath(name); }

}  // namespace yproc
