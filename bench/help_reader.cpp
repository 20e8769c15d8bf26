// Reading a message of a help file: libquillix-help against the reader an
// application's help routine is usually written as, two preads (the entry at
// 4(k - 1), then the text). On an open file, and with the open and close of
// each read counted. Measures only; it checks once that both read the same.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <quillix/help.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr unsigned messages = 64;

// 64 messages of 10 lines of 60 bytes, laid out as quillix lays them out.
std::string help_file_bytes() {
  std::string body;
  std::string table;
  const std::size_t table_size = messages * 4;
  for (unsigned k = 1; k <= messages; ++k) {
    body += "/\r\n";
    const std::size_t offset = table_size + body.size();
    std::string text;
    for (int line = 0; line < 10; ++line) {
      if (line > 0) text += "\r\n";
      text += std::string(60, static_cast<char>('a' + (k + line) % 26));
    }
    body += text + "\r\n";
    for (const std::size_t word : {offset, text.size()}) {
      table += static_cast<char>(word & 0xFF);
      table += static_cast<char>(word >> 8);
    }
  }
  return table + body;
}

// The help file in a temporary file, removed at the end.
class HelpFile {
 public:
  HelpFile() {
    char name[] = "/tmp/qxbenchXXXXXX";
    const int fd = ::mkstemp(name);
    const std::string bytes = help_file_bytes();
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::close(fd) != 0) {
      std::perror("help file");
      std::exit(1);
    }
    path_ = name;
  }
  ~HelpFile() { ::unlink(path_.c_str()); }
  HelpFile(const HelpFile&) = delete;
  HelpFile& operator=(const HelpFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

const HelpFile& help_file() {
  static const HelpFile file;
  return file;
}

// The hand-written reader: message k's bytes into the buffer, their count,
// or -1.
long pread_message(int fd, unsigned k, char* buffer, std::size_t size) {
  unsigned char entry[4];
  if (::pread(fd, entry, sizeof entry, static_cast<off_t>(4 * (k - 1))) != sizeof entry) return -1;
  const unsigned offset = entry[0] | static_cast<unsigned>(entry[1]) << 8;
  const unsigned length = entry[2] | static_cast<unsigned>(entry[3]) << 8;
  if (length > size) return -1;
  return ::pread(fd, buffer, length, offset) == static_cast<ssize_t>(length) ? static_cast<long>(length) : -1;
}

void fail(benchmark::State& state, const char* what) { state.SkipWithError(what); }

void hand_written_pread(benchmark::State& state) {
  const int fd = ::open(help_file().path(), O_RDONLY);
  char buffer[65536];
  unsigned k = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    k = k % messages + 1;
    const long length = pread_message(fd, k, buffer, sizeof buffer);
    if (length < 0) return fail(state, "pread");
    benchmark::DoNotOptimize(buffer);
    bytes += static_cast<std::size_t>(length);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  ::close(fd);
}

// Every message in turn from a handle opened once, read as read(file, k,
// length) reads it; the handle is closed whatever happens.
template <typename Read>
void each_message(benchmark::State& state, const char* what, Read read) {
  qxh_file* file = nullptr;
  if (qxh_open(help_file().path(), messages, &file) != QXH_OK) return fail(state, "qxh_open");
  unsigned k = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    k = k % messages + 1;
    std::size_t length = 0;
    if (read(file, k, length) != QXH_OK) {
      fail(state, what);
      break;
    }
    bytes += length;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  qxh_close(file);
}

void qxh_message_in_place(benchmark::State& state) {
  each_message(state, "qxh_message", [](qxh_file* file, unsigned k, std::size_t& length) {
    const char* text = nullptr;
    const qxh_status status = qxh_message(file, k, &text, &length);
    benchmark::DoNotOptimize(text);
    return status;
  });
}

void qxh_message_copied(benchmark::State& state) {
  static char buffer[65536];
  each_message(state, "qxh_message_copy", [](qxh_file* file, unsigned k, std::size_t& length) {
    const qxh_status status = qxh_message_copy(file, k, buffer, sizeof buffer, &length);
    benchmark::DoNotOptimize(buffer);
    return status;
  });
}

void qxh_message_as_text(benchmark::State& state) {
  static char buffer[4 * 65536];
  each_message(state, "qxh_message_text", [](qxh_file* file, unsigned k, std::size_t& length) {
    const qxh_status status = qxh_message_text(file, k, buffer, sizeof buffer, &length);
    benchmark::DoNotOptimize(buffer);
    return status;
  });
}

// One message from a file not yet open, as a help key pressed once does.
void hand_written_open_pread_close(benchmark::State& state) {
  char buffer[65536];
  unsigned k = 0;
  for (auto _ : state) {
    k = k % messages + 1;
    const int fd = ::open(help_file().path(), O_RDONLY);
    if (fd < 0) return fail(state, "open");
    const long read = pread_message(fd, k, buffer, sizeof buffer);
    ::close(fd);
    if (read < 0) return fail(state, "pread");
    benchmark::DoNotOptimize(buffer);
  }
}

void qxh_open_message_close(benchmark::State& state) {
  char buffer[65536];
  unsigned k = 0;
  for (auto _ : state) {
    k = k % messages + 1;
    qxh_file* file = nullptr;
    if (qxh_open(help_file().path(), messages, &file) != QXH_OK) return fail(state, "qxh_open");
    const qxh_status status = qxh_message_copy(file, k, buffer, sizeof buffer, nullptr);
    qxh_close(file);
    if (status != QXH_OK) return fail(state, "qxh_message_copy");
    benchmark::DoNotOptimize(buffer);
  }
}

// Both readers give every message's same bytes, or nothing is measured.
bool readers_agree() {
  qxh_file* file = nullptr;
  const int fd = ::open(help_file().path(), O_RDONLY);
  if (fd < 0 || qxh_open(help_file().path(), messages, &file) != QXH_OK) return false;
  bool agree = true;
  static char buffer[65536];
  for (unsigned k = 1; k <= messages && agree; ++k) {
    const char* text = nullptr;
    std::size_t length = 0;
    const long read = pread_message(fd, k, buffer, sizeof buffer);
    agree = qxh_message(file, k, &text, &length) == QXH_OK && read == static_cast<long>(length) &&
            std::string(text, length) == std::string(buffer, length) && length > 0;
  }
  qxh_close(file);
  return ::close(fd) == 0 && agree;
}

}  // namespace

BENCHMARK(hand_written_pread);
BENCHMARK(qxh_message_in_place);
BENCHMARK(qxh_message_copied);
BENCHMARK(qxh_message_as_text);
BENCHMARK(hand_written_open_pread_close);
BENCHMARK(qxh_open_message_close);

int main(int argc, char** argv) {
  if (!readers_agree()) {
    std::fprintf(stderr, "help_reader: the two readers do not read the same messages\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
