/*
 * Stores the help texts of the gen command under the keys that its metadata names, then has the
 * pbentity generator register its own texts.
 */
#include "cmd/yx/internal/cmd/gen.h"

#include "util/ytag/ytag.h"

namespace cmd {

void RegisterGenTexts() {
  ytag::Sets({
      {"cGenBrief", "automatically generate go files for dao/do/entity/pb/pbentity"},
      {"cGenDc",
       "\nThe \"gen\" command is designed for multiple generating purposes. \n"
       "It's currently supporting generating go files for ORM models, protobuf and protobuf entity files.\n"
       "Please use \"yx gen dao -h\" for specified type help.\n"},
  });
  RegisterGenPbEntityTexts();
}

}  // namespace cmd
