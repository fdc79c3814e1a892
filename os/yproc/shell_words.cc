/*
 * Cuts a command at blanks and joins quoted runs back into single words.
 */
#include "os/yproc/shell_words.h"

#include "internal/utils/text.h"

namespace yproc {

rt::Strings ParseCommand(std::string_view command) {
  rt::Strings out;
  char quote = 0;
  std::string run;
  for (const std::string& word : utils::SplitAndTrim(command, " ")) {
    if (!run.empty()) run += ' ';
    if (quote == 0 && (word[0] == '"' || word[0] == '\'')) {
      run += word.substr(1);
      quote = word[0];
    } else if (quote != 0 && word.back() == quote && (word.size() < 2 || word[word.size() - 2] != '\\')) {
      // With "a b" c, the word "a opens the run, b" closes it here as a b, and c stands alone.
      run += word.substr(0, word.size() - 1);
      out.Append(std::move(run));
      run.clear();
      quote = 0;
    } else if (!run.empty()) {
      run += word;
    } else {
      out.Append(word);
    }
  }
  return out;
}

}  // namespace yproc
