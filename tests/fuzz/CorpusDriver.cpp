// Runs a fuzz target over files instead of under the fuzzer: every file named on the command line,
// and every file below every folder named there, is fed once to LLVMFuzzerTestOneInput. The normal
// build runs each target's seed corpus (and the reproducers of mended faults) this way as a test.
// An input that runs longer than the fuzzer's time-out (scripts/fuzz.sh: -timeout=10) is a finding
// here as well: the run ends at once, failing, and names the input. Here the time counted is the
// processor time the input takes, so that a machine busy with other work (a parallel test run) does
// not make a sound input look slow; a far longer wall-clock bound still ends an input that waits.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <csignal>
#include <sys/time.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

// As libFuzzer's -timeout: seconds of processor time one input may take.
constexpr long kInputTimeoutSeconds = 10;
// Wall-clock seconds an input may take, whatever the load.
constexpr unsigned kInputWallSeconds = 120;

const char* g_current = "";

void timedOut(int)
{
    // Only what may be called in a signal handler.
    const char lead[] = "time-out: an input ran longer than the fuzzer allows: ";
    (void)!::write(2, lead, sizeof lead - 1);
    (void)!::write(2, g_current, std::strlen(g_current));
    (void)!::write(2, "\n", 1);
    ::_exit(1);
}

// Arms both bounds for the next input, or disarms them (seconds 0).
void arm(bool on)
{
    itimerval cpu{};
    cpu.it_value.tv_sec = on ? kInputTimeoutSeconds : 0;
    ::setitimer(ITIMER_PROF, &cpu, nullptr);
    ::alarm(on ? kInputWallSeconds : 0);
}

bool readFile(const std::filesystem::path& path, std::vector<uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE|FOLDER...\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, ec))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(arg, ec)) {
            files.push_back(arg);
        } else {
            std::fprintf(stderr, "no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "no input files\n");
        return 2;
    }
    std::sort(files.begin(), files.end());

    std::signal(SIGALRM, timedOut);
    std::signal(SIGPROF, timedOut);
    arm(true);
    LLVMFuzzerTestOneInput(nullptr, 0);   // the empty input, as the fuzzer starts with
    std::vector<uint8_t> bytes;
    for (const auto& file : files) {
        if (!readFile(file, &bytes)) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 2;
        }
        std::fprintf(stderr, "%s (%zu bytes)\n", file.c_str(), bytes.size());
        g_current = file.c_str();
        arm(true);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        arm(false);
    }
    std::printf("%zu inputs ran\n", files.size());
    return 0;
}
