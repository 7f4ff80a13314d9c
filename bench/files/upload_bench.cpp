// A 100 MiB upload through the file commands (upload_begin, upload_chunk with its bytes as a body,
// upload_finish: the spool and the PUT reading it as it fills) against a direct libcurl PUT of the
// same file, both to one loopback server in a child process, so that only the host's own memory
// is measured. Prints the times, their ratio and how much the host's resident memory grew. The
// real executable, page and all, is measured by bench_upload_app.py.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "commands/command_table.h"
#include "core/byte_source.h"
#include "files/file_road.h"
#include "startup/host_state.h"

namespace {

using Clock = std::chrono::steady_clock;
using veridex::CommandResult;
using veridex::Json;

// 100 MiB in 4 MiB chunks gives 25 upload_chunk calls per command run, at offsets 0, 4194304 and
// on up to 100663296.
constexpr std::size_t kFileBytes = 100u * 1024 * 1024;
constexpr std::size_t kChunkBytes = 4u * 1024 * 1024;
constexpr int kRuns = 3;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A sink: reads each request's head and Content-Length bytes, answers 201, keeps nothing.
[[noreturn]] void serve(int listener) {
  // This runs in the forked child and never returns. Each accepted connection gets a detached
  // thread that handles its requests one after another until the peer closes or a read fails.
  while (true) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    std::thread([fd] {
      std::vector<char> buffer(1 << 20);
      std::string head;
      while (true) {
        std::size_t end;
        // Reading stops at the blank line that ends the head. The buffer then also holds whatever
        // body bytes arrived with it.
        while ((end = head.find("\r\n\r\n")) == std::string::npos) {
          const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
          if (n <= 0) return (void)::close(fd);
          head.append(buffer.data(), static_cast<std::size_t>(n));
        }
        // Content-Length is used only in this exact spelling and only when found before the end of
        // the head. Without it the body length is 0.
        std::size_t length = 0;
        const auto at = head.find("Content-Length: ");
        if (at != std::string::npos && at < end)
          length = std::strtoull(head.c_str() + at + 16, nullptr, 10);
        // Body bytes already read are counted. If the first read returned 65536 bytes with the
        // head's blank line at offset 200, have is 65536 − 204 = 65332.
        std::size_t have = head.size() - end - 4;
        head.clear();
        while (have < length) {
          // No read asks for more than length − have, so the bytes of a following request stay in
          // the socket.
          const ssize_t n = ::recv(fd, buffer.data(), std::min(buffer.size(), length - have), 0);
          if (n <= 0) return (void)::close(fd);
          have += static_cast<std::size_t>(n);
        }
        static const char kAnswer[] = "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n";
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
        if (::send(fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL) <= 0) return (void)::close(fd);
      }
    }).detach();
  }
}

// Binding port 0 on loopback lets the kernel pick a free port, which getsockname reads back. After
// fork the child serves and the parent keeps only the pid and the port, so the server's threads
// and buffers never count toward the host's resident memory.
std::pair<pid_t, int> startServer() {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::perror("listen");
    std::exit(1);
  }
  const pid_t child = ::fork();
  if (child == 0) serve(listener);
  ::close(listener);
  return {child, ntohs(address.sin_port)};
}

// The line reads like "VmRSS:   123456 kB". strtol skips the spaces after the six-character label
// and returns the KiB figure. The result is 0 if no such line is found.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// The highest resident size seen while it runs.
class PeakSampler {
 public:
  // thread_ is declared last, so stop_ and peak_ are set before sampling starts. Samples are taken
  // every 2 ms until finish().
  PeakSampler()
      : thread_([this] {
          while (!stop_) {
            peak_ = std::max(peak_.load(), residentKiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}
  // One more sample after the join covers growth in the last interval, which can be up to 2 ms
  // long.
  long finish() {
    stop_ = true;
    thread_.join();
    return std::max(peak_.load(), residentKiB());
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> peak_{0};
  std::thread thread_;
};

struct FileReader {
  FILE* file;
};

// This is libcurl's read callback. It returns the bytes read from the file, and 0 at end of file
// ends the upload body.
size_t readFile(char* into, size_t size, size_t count, void* data) {
  return std::fread(into, 1, size * count, static_cast<FileReader*>(data)->file);
}
// Swallowing the response body keeps libcurl from writing it to stdout.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

double directPut(const std::string& url, const std::filesystem::path& file) {
  CURL* easy = curl_easy_init();
  FileReader reader{std::fopen(file.c_str(), "rb")};
  // An empty "Expect:" stops libcurl from sending Expect: 100-continue and waiting before the
  // body. The empty proxy below ignores proxy settings from the environment.
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(kFileBytes));
  curl_easy_setopt(easy, CURLOPT_READFUNCTION, &readFile);
  curl_easy_setopt(easy, CURLOPT_READDATA, &reader);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  // Only curl_easy_perform is timed. A failure is printed, but its time is still returned.
  const auto start = Clock::now();
  const CURLcode result = curl_easy_perform(easy);
  const double took = seconds(Clock::now() - start);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (result != CURLE_OK || status != 201)
    std::fprintf(stderr, "direct PUT failed: %d %ld\n", result, status);
  curl_slist_free_all(headers);
  std::fclose(reader.file);
  curl_easy_cleanup(easy);
  return took;
}

// The calling thread blocks on the promise until the command's callback delivers a result, on
// whatever thread that callback runs.
CommandResult invoke(veridex::commands::CommandTable& table, std::string_view command,
                     const Json& args) {
  std::promise<CommandResult> promise;
  table.invoke("main", command, args,
               [&promise](CommandResult r) { promise.set_value(std::move(r)); });
  return promise.get_future().get();
}

struct CommandRun {
  // total runs from before upload_begin to after upload_finish. grewKiB is the peak resident size
  // minus the size before the run.
  double total = 0;
  double afterLastChunk = 0;  // upload_finish alone: what was left to send
  long grewKiB = 0;
};

// A chunk as the byte road hands it over: read in pieces from memory.
class ChunkBody final : public veridex::ByteSource {
 public:
  // The body holds a view, not a copy, so the bytes must outlive it. Here they are main's buffer,
  // which lives for all runs.
  explicit ChunkBody(std::string_view bytes) : bytes_(bytes) {}
  // Each read copies at most size bytes from the front and drops them from the view. Once the view
  // is empty, it returns 0.
  long read(char* into, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size());
    std::memcpy(into, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<long>(n);
  }

 private:
  std::string_view bytes_;
};

// The chunks are handed over one after another, as the client sends them; the time is the
// host's.
CommandRun throughCommands(veridex::commands::CommandTable& table, const std::string& url,
                           std::string_view bytes) {
  CommandRun run;
  // This is read before the sampler starts, so growth is measured from the host at rest.
  const long before = residentKiB();
  PeakSampler sampler;
  const auto start = Clock::now();
  const Json begin{{"url", url},
                   {"method", "PUT"},
                   {"headers", {{"Content-Type", "application/octet-stream"}}},
                   {"length", bytes.size()}};
  auto began = invoke(table, "upload_begin", begin);
  if (!began) std::fprintf(stderr, "begin: %s\n", began.error().c_str());
  const std::string id = (*began)["uploadId"];

  // Each chunk waits for its answer before the next is sent, carrying its byte offset as a client
  // would.
  for (std::size_t at = 0; at < bytes.size(); at += kChunkBytes) {
    std::promise<CommandResult> promise;
    table.invokeWithBytes("main", "upload_chunk", Json{{"uploadId", id}, {"offset", at}},
                          std::make_unique<ChunkBody>(bytes.substr(at, kChunkBytes)),
                          [&promise](CommandResult r) { promise.set_value(std::move(r)); });
    auto answer = promise.get_future().get();
    if (!answer) std::fprintf(stderr, "chunk: %s\n", answer.error().c_str());
  }

  const auto lastChunk = Clock::now();
  auto finished = invoke(table, "upload_finish", Json{{"uploadId", id}});
  // Any status other than the sink's 201 counts as a failure.
  if (!finished || (*finished)["status"] != 201) std::fprintf(stderr, "finish failed\n");
  run.total = seconds(Clock::now() - start);
  run.afterLastChunk = seconds(Clock::now() - lastChunk);
  run.grewKiB = sampler.finish() - before;
  return run;
}

// A copy is sorted and the upper middle is taken for even sizes. With kRuns of 3 that is the
// second smallest.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  // With SIGPIPE ignored, a write to a closed socket returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const auto [server, port] = startServer();
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  const std::string url = origin + "/demo-storage/bench?upload=1";

  const auto dir =
      std::filesystem::temp_directory_path() / ("vx-bench-files-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string bytes(kFileBytes, '\0');
  // A fixed seed gives the same bytes every run. 100 MiB divides by 8, so every byte is filled.
  std::mt19937_64 random(42);
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    const auto value = random();
    std::memcpy(bytes.data() + i, &value, 8);
  }
  const auto file = dir / "upload.bin";
  // The file feeds the direct PUT, and the command road takes the same bytes from memory.
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  veridex::startup::HostState state;
  state.version = "1.0.0";
  state.platform = "linux";
  veridex::files::FileRoadOptions options;
  // The loopback origin is the only storage target given to the file road.
  options.storageTargets = {origin};
  options.dataDir = dir / "data";
  std::filesystem::create_directories(options.dataDir);
  auto road = veridex::files::FileRoad::create(std::move(options), nullptr, nullptr);
  if (!road) return std::fprintf(stderr, "file road: %s\n", road.error().c_str()), 1;
  veridex::commands::CommandTable table(
      state, nullptr, nullptr, std::shared_ptr<veridex::files::FileRoad>(std::move(*road)));

  std::vector<double> direct, commands, sending;
  long grew = 0;
  directPut(url, file);  // warm the page cache and the connection path
  // Each run does a direct PUT and then a command upload, so drift hits both sides. The memory
  // figure is the largest growth of any run.
  for (int run = 0; run < kRuns; ++run) {
    direct.push_back(directPut(url, file));
    const CommandRun road = throughCommands(table, url, bytes);
    commands.push_back(road.total);
    sending.push_back(road.afterLastChunk);
    grew = std::max(grew, road.grewKiB);
  }

  const double d = median(direct);
  const double c = median(commands);
  std::printf("upload of %zu MiB to a loopback server, median of %d runs\n", kFileBytes >> 20,
              kRuns);
  // MiB/s is 100 divided by the seconds, since the file is exactly 100 MiB.
  std::printf("  direct libcurl PUT from the file:   %7.3f s  (%5.0f MiB/s)\n", d, 100 / d);
  std::printf("  file commands, bytes as bodies:     %7.3f s  (%5.0f MiB/s)  %5.2f x direct\n", c,
              100 / c, c / d);
  std::printf("    of which after the last chunk:    %7.3f s\n", median(sending));
  std::printf("  host resident memory growth during an upload: %.1f MiB (goal: under 64)\n",
              grew / 1024.0);

  ::kill(server, SIGKILL);
  ::waitpid(server, nullptr, 0);
  // This removes the file, the data directory and everything under them.
  std::filesystem::remove_all(dir);
  return 0;
}
