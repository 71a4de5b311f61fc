// Unpacking the Moon texture and loading it into the scene, against the usual peers for the
// entropy stage: the same transformed bytes (what the pack's stream decodes to) compressed
// with 7-Zip's PPMd (`7z a -m0=PPMd`, read back through libarchive's 7z reader) and with
// `xz -9` (liblzma's preset 9), each decoded in memory here.
//
//   build/native/bin/pack_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "texture_image.h"
#include "texture_pack.h"

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <lzma.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Reads the whole file in 64 KiB chunks. A file that cannot be opened gives an empty vector, which
// inputs() treats as a missing pack.
std::vector<unsigned char> read_file(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char chunk[65536];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

// Every input of the entropy benchmarks, built once; ok is set only when the 7z and xz copies were
// both made.
struct Inputs {
    std::vector<unsigned char> pack;         // the shipped pack
    std::vector<unsigned char> transformed;  // what its stream decodes to
    std::vector<unsigned char> sevenZip;     // those bytes in a 7z archive, PPMd
    std::vector<unsigned char> xz;           // those bytes, xz -9
    bool ok = false;
};

// The lambda runs once, on the first call. It decodes the pack's stream, writes the result to a
// scratch directory, has 7z compress it with PPMd, reads the archive back, then compresses the
// same bytes with liblzma. Any step that fails returns with ok still false.
const Inputs& inputs() {
    static const Inputs in = [] {
        Inputs r;
        r.pack = read_file(std::string(CORVELLE_RESOURCES_DIR) + "/moon_1024x1024.pack");
        // Anything under 64 bytes, an absent file included, counts as no pack.
        if (r.pack.size() < 64) return r;
        // Decodes into 2 MiB of room, then shrinks to the length decode_stream returns. A result
        // of zero or less is taken as failure.
        r.transformed.resize(1u << 21);
        const long n = decode_stream(r.pack.data() + kPackHeaderSize, static_cast<long>(r.pack.size() - kPackHeaderSize),
                                     r.transformed.data(), static_cast<long>(r.transformed.size()), nullptr);
        if (n <= 0) return r;
        r.transformed.resize(static_cast<std::size_t>(n));

        // The directory is relative to the working directory and is emptied first, so nothing from
        // an earlier run gets into the archive.
        const std::string dir = "pack_bench_tmp";
        const std::string raw = dir + "/moon.transformed", archive = dir + "/moon.7z";
        std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
        if (std::FILE* f = std::fopen(raw.c_str(), "wb")) {
            std::fwrite(r.transformed.data(), 1, r.transformed.size(), f);
            std::fclose(f);
        }
        // -bd turns off 7z's progress display and -y answers its prompts. A nonzero exit leaves
        // the 7z input empty.
        const std::string command = std::string(CORVELLE_7Z) + " a -m0=PPMd -bd -y " + archive + " " + raw + " > /dev/null";
        if (std::system(command.c_str()) != 0) return r;
        r.sevenZip = read_file(archive);
        std::system(("rm -rf " + dir).c_str());

        // The buffer starts at liblzma's worst-case bound, and pos, which the encoder advances,
        // becomes the xz size.
        r.xz.resize(lzma_stream_buffer_bound(r.transformed.size()));
        std::size_t pos = 0;
        if (lzma_easy_buffer_encode(9, LZMA_CHECK_CRC64, nullptr, r.transformed.data(), r.transformed.size(),
                                    r.xz.data(), &pos, r.xz.size()) != LZMA_OK)
            return r;
        r.xz.resize(pos);
        r.ok = !r.sevenZip.empty();
        return r;
    }();
    return in;
}

// Resident high-water mark of this process in MB (VmHWM), -1 where it cannot be read.
double resident_peak_mb() {
    // VmHWM is given in kB, so it is divided by 1024 to get MB.
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    double kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
    std::fclose(f);
    return kb / 1024.0;
}

// Runs this program again as "--unpack-peak PACK": a fresh process whose high-water mark
// is that of one unpacking, not of the benchmarks before it.
bool unpack_peak(double& before, double& after) {
    // readlink does not end the path with a NUL, so the string is built from its length n. The
    // paths are put in single quotes for the shell.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    const std::string command = "'" + std::string(self, static_cast<std::size_t>(n)) + "' --unpack-peak '" +
                                std::string(CORVELLE_RESOURCES_DIR) + "/moon_1024x1024.pack'";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    // Succeeds only when the child printed both numbers and exited with status 0.
    const bool read = std::fscanf(p, "%lf %lf", &before, &after) == 2;
    return pclose(p) == 0 && read;
}

// Skips a benchmark, with the message, when inputs() could not build its data.
#define REQUIRE_INPUTS(state)                                                          \
    if (!inputs().ok) {                                                                \
        state.SkipWithError("no pack, or 7z/liblzma failed: run scripts/bootstrap");   \
        return;                                                                        \
    }

// The installer's whole unpacking, in memory: decode, reconstruct, widen.
void BM_UnpackMoonTexture(benchmark::State& state) {
    REQUIRE_INPUTS(state);
    const std::vector<unsigned char>& pack = inputs().pack;
    std::vector<unsigned char> bmp;
    for (auto _ : state) {
        // bmp is reused from one iteration to the next, and its final size gives the
        // bytes-processed figure after the loop.
        if (unpack_texture_bytes(pack.data(), pack.size(), bmp, nullptr) != kPackOk) state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(bmp.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bmp.size()));
    double before = -1, after = -1;
    // Runs after the timing loop, so the child process does not count in the measured time. When
    // it fails, the peak counters are left out.
    if (unpack_peak(before, after)) {
        state.counters["peak_MB"] = after;                // the whole process
        state.counters["unpack_MB"] = after - before;     // what unpacking adds
    }
}
BENCHMARK(BM_UnpackMoonTexture)->Unit(benchmark::kMillisecond);

// The entropy stage alone, ours and the peers', on the same 1 MiB of transformed bytes.
void BM_EntropyCorvelle(benchmark::State& state) {
    REQUIRE_INPUTS(state);
    const Inputs& in = inputs();
    // The output has exactly the transformed length, and decoding must fill all of it.
    std::vector<unsigned char> out(in.transformed.size());
    for (auto _ : state) {
        const long n = decode_stream(in.pack.data() + kPackHeaderSize, static_cast<long>(in.pack.size() - kPackHeaderSize),
                                     out.data(), static_cast<long>(out.size()), nullptr);
        if (n != static_cast<long>(out.size())) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
    // Counts the stream without the pack's header, so its size compares directly with the 7z and
    // xz sizes.
    state.counters["compressed"] = static_cast<double>(in.pack.size() - kPackHeaderSize);
}
BENCHMARK(BM_EntropyCorvelle)->Unit(benchmark::kMillisecond);

void BM_EntropyPpmd7z(benchmark::State& state) {
    REQUIRE_INPUTS(state);
    const Inputs& in = inputs();
    std::vector<unsigned char> out(in.transformed.size());
    for (auto _ : state) {
        // A new reader is opened in each iteration, so parsing the archive is part of the time.
        archive* a = archive_read_new();
        archive_read_support_format_7zip(a);
        archive_entry* entry = nullptr;
        la_ssize_t n = -1;
        if (archive_read_open_memory(a, in.sevenZip.data(), in.sevenZip.size()) == ARCHIVE_OK &&
            archive_read_next_header(a, &entry) == ARCHIVE_OK)
            n = archive_read_data(a, out.data(), out.size());
        archive_read_free(a);
        if (n != static_cast<la_ssize_t>(out.size())) state.SkipWithError("7z read failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Checked after the loop, this compares the last iteration's bytes with the bytes the pack
    // decoded to.
    if (out != in.transformed) state.SkipWithError("7z gave other bytes");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
    state.counters["compressed"] = static_cast<double>(in.sevenZip.size());
}
BENCHMARK(BM_EntropyPpmd7z)->Unit(benchmark::kMillisecond);

void BM_EntropyXz9(benchmark::State& state) {
    REQUIRE_INPUTS(state);
    const Inputs& in = inputs();
    std::vector<unsigned char> out(in.transformed.size());
    for (auto _ : state) {
        // UINT64_MAX sets no memory limit on the decoder, and flags 0 asks for nothing special.
        uint64_t memlimit = UINT64_MAX;
        std::size_t inPos = 0, outPos = 0;
        if (lzma_stream_buffer_decode(&memlimit, 0, nullptr, in.xz.data(), &inPos, in.xz.size(), out.data(), &outPos,
                                      out.size()) != LZMA_OK)
            state.SkipWithError("xz decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    if (out != in.transformed) state.SkipWithError("xz gave other bytes");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
    state.counters["compressed"] = static_cast<double>(in.xz.size());
}
BENCHMARK(BM_EntropyXz9)->Unit(benchmark::kMillisecond);

// The scene's start with the full-screen texture: read 2048 x 1024, halve, mask, RGBA.
void BM_TexturePipeline(benchmark::State& state) {
    TextureImages images;
    for (auto _ : state) {
        build_texture_images(CORVELLE_MOON_TEXTURE, false, images);
        // 1024 x 512 pixels is the 2048 x 1024 texture halved; any other count means the texture
        // was not read.
        if (images.iMoonPixels != 1024 * 512) state.SkipWithError("texture not read");
        benchmark::DoNotOptimize(images.aMoon.data());
    }
}
BENCHMARK(BM_TexturePipeline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Child mode for unpack_peak. The pack is read before the first reading, so "before" already
    // holds its bytes, and the difference is what unpacking adds.
    if (argc == 3 && std::string(argv[1]) == "--unpack-peak") {
        const std::vector<unsigned char> pack = read_file(argv[2]);
        const double before = resident_peak_mb();
        std::vector<unsigned char> bmp;
        if (unpack_texture_bytes(pack.data(), pack.size(), bmp, nullptr) != kPackOk) return 1;
        std::printf("%.3f %.3f\n", before, resident_peak_mb());
        return 0;
    }
    // Otherwise the normal benchmark run. Arguments the library does not recognise end the program
    // with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
