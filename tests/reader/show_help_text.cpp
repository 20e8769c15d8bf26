// show-help-text FILE N K: message K as UTF-8 text, through the header from
// C++: the library's length protocol into a std::string of the size asked.
#include <quillix/help.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  qxh_file* help = nullptr;
  if (qxh_open(argv[1], static_cast<unsigned>(std::atoi(argv[2])), &help) != QXH_OK) return 2;
  const unsigned k = static_cast<unsigned>(std::atoi(argv[3]));
  std::size_t needed = 0;
  qxh_status status = qxh_message_text(help, k, nullptr, 0, &needed);
  std::string text(needed + 1, '\0');
  if (status == QXH_ERR_TOO_SMALL) status = qxh_message_text(help, k, &text[0], text.size(), nullptr);
  qxh_close(help);
  if (status != QXH_OK) {
    std::fprintf(stderr, "show-help-text: %s\n", qxh_status_name(status));
    return 1;
  }
  text.resize(needed);
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : 2;
}
