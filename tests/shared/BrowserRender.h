// An SVG file as a real browser shows it: Debian's headless Chromium (installed by scripts/setup)
// renders it to a PNG, ImageMagick turns that into pixels the tests read.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace render {

namespace fs = std::filesystem;

// Runs a program (no shell) with its output appended to the log, and waits for it with a
// deadline; its exit status, or -1 when it could not run, died or was killed at the deadline.
inline int RunProgram(const std::vector<std::string>& args, int deadlineSeconds, const fs::path& log) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return -1;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    // A child gives no other sign of its end that a deadline can be put on.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 8-bit RGB pixels, rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * width + x)]; }
};

// A binary PPM (P6, 8 bits) as ImageMagick writes it.
inline bool ReadPpm(const fs::path& path, Image& out) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> out.width >> out.height >> maxval;
  if (!in || magic != "P6" || maxval != 255 || out.width <= 0 || out.height <= 0) return false;
  in.get();
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  in.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
  return static_cast<size_t>(in.gcount()) == out.rgb.size();
}

// Renders the SVG file into a PNG of width x height CSS pixels at the device scale, and reads
// the picture on white. The browser's output goes to "<png>.log". False with the reason in `why`.
inline bool RenderSvg(const fs::path& svg, const fs::path& png, int width, int height, int scale, Image& image,
                      std::string& why) {
  const fs::path log = png.string() + ".log", ppm = png.string() + ".ppm";
  const fs::path profile = png.parent_path() / (png.stem().string() + "-profile");
  fs::remove(png);
  fs::remove(log);
  fs::remove_all(profile);
  std::vector<std::string> chromium = {"chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                       "--disable-background-networking", "--disable-component-update",
                                       "--disable-sync", "--hide-scrollbars", "--user-data-dir=" + profile.string(),
                                       "--force-device-scale-factor=" + std::to_string(scale),
                                       "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                                       "--screenshot=" + png.string()};
  if (geteuid() == 0) chromium.push_back("--no-sandbox");  // the sandbox refuses to run as root
  chromium.push_back("file://" + fs::absolute(svg).string());
  const int rc = RunProgram(chromium, 120, log);
  fs::remove_all(profile);
  if (rc != 0 || !fs::exists(png))
    return why = "chromium failed (" + std::to_string(rc) + "); see " + log.string(), false;
  if (RunProgram({"convert", png.string(), "-background", "white", "-flatten", "-depth", "8", "ppm:" + ppm.string()},
                 60, log) != 0)
    return why = "convert failed; see " + log.string(), false;
  const bool read = ReadPpm(ppm, image);
  fs::remove(ppm);
  return read ? true : (why = "not a whole PPM: " + ppm.string(), false);
}

}  // namespace render
