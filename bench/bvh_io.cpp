// Load and save throughput of the BVH reader and writer on a long clip:
// 100,000 frames of a 31-joint skeleton (about 70 MB). Each measurement runs
// in a child process of its own, so that its peak memory is its own.
#include "motion/BVHFigure.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

using namespace kestrune;

namespace {
constexpr int kFrames = 100000;
constexpr int kJoints = 31;  // the root and 30 joints below it

// Five chains of six joints under the root, each ending in an End Site.
void writeHierarchy(std::FILE* out) {
    std::fputs("HIERARCHY\nROOT Hips\n{\n\tOFFSET 0.00000 0.00000 0.00000\n"
               "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation\n", out);
    for (int chain = 0; chain < 5; ++chain) {
        for (int level = 1; level <= 6; ++level) {
            const std::string tabs(level, '\t');
            std::fprintf(out, "%sJOINT Chain%dJoint%d\n%s{\n%s\tOFFSET %.5f %.5f 0.00000\n"
                         "%s\tCHANNELS 3 Zrotation Yrotation Xrotation\n",
                         tabs.c_str(), chain, level, tabs.c_str(), tabs.c_str(), 0.5 * chain,
                         -2.0 - level, tabs.c_str());
        }
        std::fprintf(out, "%s\tEnd Site\n%s\t{\n%s\t\tOFFSET 0.00000 -1.00000 0.00000\n%s\t}\n",
                     std::string(6, '\t').c_str(), std::string(6, '\t').c_str(),
                     std::string(6, '\t').c_str(), std::string(6, '\t').c_str());
        for (int level = 6; level >= 1; --level) std::fprintf(out, "%s}\n", std::string(level, '\t').c_str());
    }
    std::fprintf(out, "}\nMOTION\nFrames: %d\nFrame Time: .0083333\n", kFrames);
}

// Values in the style of converted captures: four decimals, a few tens of degrees.
void writeFrames(std::FILE* out) {
    std::string line;
    char text[32];
    const int values = 6 + 3 * (kJoints - 1);
    for (int frame = 0; frame < kFrames; ++frame) {
        line.clear();
        for (int v = 0; v < values; ++v) {
            const double value = 9.0 * std::sin(0.001 * frame * (v + 1) + v);
            const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4).ptr;
            line.append(text, end);
            line += v + 1 < values ? ' ' : '\n';
        }
        std::fwrite(line.data(), 1, line.size(), out);
    }
}

double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
    }
    return 0.0;
}

struct Result {
    double seconds = 0;
    double peakMB = 0;
    int code = -1;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs one measurement in a child with standard output silenced.
template <typename Measure>
Result inChild(Measure measure) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        const Result r = measure();
        std::fflush(stdout);
        if (write(fds[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Result r;
    if (read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r.code = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return r;
}

// Loads a file in a child: the time, peak memory and code of the read.
Result timedLoad(const std::string& path) {
    return inChild([&] {
        const auto start = std::chrono::steady_clock::now();
        BVHFigure figure;
        Result r;
        r.code = figure.readFile(path);
        r.seconds = secondsSince(start);
        r.peakMB = peakMegabytes();
        return r;
    });
}

// Reads a file that is no BVH text (sparseSize NUL bytes, or that many
// spaces without a line end); the read must be refused.
Result refuse(const std::string& path, std::uintmax_t sparseSize, std::size_t spaces) {
    std::ofstream(path, std::ios::binary) << std::string(spaces, ' ');
    if (sparseSize > 0) fs::resize_file(path, sparseSize);
    const Result r = timedLoad(path);
    if (r.code != 20) std::fprintf(stderr, "bvh_io: %s read with code %d\n", path.c_str(), r.code);
    return r;
}

void printFigure(const char* name, double value, const char* unit) {
    std::printf("BENCH|%s|%.1f|%s\n", name, value, unit);
}
}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("kestrune-bench-bvh-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string clip = (dir / "long.bvh").string();
    const std::string saved = (dir / "saved.bvh").string();
    std::FILE* out = std::fopen(clip.c_str(), "wb");
    if (!out) return 1;
    writeHierarchy(out);
    writeFrames(out);
    std::fclose(out);
    const double fileMB = static_cast<double>(fs::file_size(clip)) / 1e6;

    const Result load = timedLoad(clip);
    const Result save = inChild([&] {
        BVHFigure figure;
        Result r;
        r.code = figure.readFile(clip);
        const auto start = std::chrono::steady_clock::now();
        if (r.code == 0) r.code = figure.writeFile(saved);
        r.seconds = secondsSince(start);
        r.peakMB = peakMegabytes();
        return r;
    });
    const double savedMB = fs::exists(saved) ? static_cast<double>(fs::file_size(saved)) / 1e6 : 0.0;
    const Result nulBytes = refuse((dir / "sparse.bvh").string(), std::uintmax_t{1} << 30, 0);
    const Result noLineEnd = refuse((dir / "spaces.bvh").string(), 0, std::size_t{64} << 20);
    if (!std::getenv("KESTRUNE_BENCH_KEEP")) fs::remove_all(dir);
    if (load.code != 0 || save.code != 0) {
        std::fprintf(stderr, "bvh_io: load code %d, save code %d\n", load.code, save.code);
        return 1;
    }
    printFigure("bvh file size", fileMB, "MB");
    printFigure("bvh load throughput", fileMB / load.seconds, "MB/s");
    printFigure("bvh load peak memory", load.peakMB, "MB");
    printFigure("bvh load peak memory / file size", load.peakMB / fileMB, "ratio");
    printFigure("bvh save throughput", savedMB / save.seconds, "MB/s");
    printFigure("bvh save peak memory", save.peakMB, "MB");
    printFigure("refusing a 1 GB file of NUL bytes", 1000 * nulBytes.seconds, "ms");
    printFigure("refusing a 1 GB file of NUL bytes, peak memory", nulBytes.peakMB, "MB");
    printFigure("refusing 64 MB without a line end", 1000 * noLineEnd.seconds, "ms");
    printFigure("refusing 64 MB without a line end, peak memory", noLineEnd.peakMB, "MB");
    return 0;
}
